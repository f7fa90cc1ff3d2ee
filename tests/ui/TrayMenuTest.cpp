#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <memory>

#include "QmlScene.h"

namespace tavorix::testing {

namespace {

// The tray menu over a stand-in for the model.
const QByteArray trayScene = R"(
    import QtQml
    import QtQml.Models
    import Tavorix.Ui
    TrayMenu {
        id: menu
        property int opened: 0
        property int quits: 0
        onOpenRequested: opened += 1
        onQuitRequested: quits += 1
        model: QtObject {
            id: fakeModel
            readonly property QtObject loop: QtObject {
                id: fakeLoop
                property int mode: Mode.Live
                function toggleMode() {
                    fakeLoop.mode = fakeLoop.mode === Mode.Loop ? Mode.Live : Mode.Loop
                }
                function play(id) {
                    fakeModel.played = fakeModel.played.concat([id])
                    fakeLoop.mode = Mode.Loop
                }
            }
            readonly property ListModel clips: ListModel {
                id: fakeClips
                function fill(list) {
                    fakeClips.clear()
                    for (let i = 0; i < list.length; ++i)
                        fakeClips.append(list[i])
                }
            }
            readonly property QtObject output: QtObject {
                property bool broadcasting: true
                property bool outputMissing: false
                property bool showSetup: false
                function toggleBroadcast() { broadcasting = !broadcasting }
            }
            property var played: []
        }
    })";

struct Entry {
    std::string text;
    bool enabled;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
    *out << '"' << entry.text << '"' << (entry.enabled ? "" : " (disabled)");
}

class TrayMenuTest : public ::testing::Test, WithUiApplication {
protected:
    void SetUp() override {
        engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine_);
        component.setData(trayScene, QUrl("qrc:/test/Tray.qml"));
        menu_.reset(component.create());
        ASSERT_TRUE(menu_) << component.errorString().toStdString();
    }
    QObject* model() { return menu_->property("model").value<QObject*>(); }
    QObject* output() { return model()->property("output").value<QObject*>(); }
    QObject* loop() { return model()->property("loop").value<QObject*>(); }
    QObject* entry(const char* name) { return menu_->findChild<QObject*>(name); }

    // The visible entries in order; a submenu by its title, a separator as "-".
    static std::vector<Entry> entries(QObject* menu) {
        std::vector<Entry> list;
        QQmlListReference items(menu, "items");
        for (qsizetype i = 0; i < items.count(); ++i) {
            QObject* item = items.at(i);
            if (!item->property("visible").toBool())
                continue;
            QObject* submenu = item->property("subMenu").value<QObject*>();
            if (item->property("separator").toBool())
                list.push_back({"-", true});
            else if (submenu != nullptr)
                list.push_back({submenu->property("title").toString().toStdString(),
                                item->property("enabled").toBool()});
            else
                list.push_back({item->property("text").toString().toStdString(),
                                item->property("enabled").toBool()});
        }
        return list;
    }
    QVariantList clips(int count) {
        const char* names[] = {"Reggel", "Délután", "Este"};
        QVariantList list;
        for (int i = 0; i < count; ++i)
            list.append(QVariantMap{{"clipID", QString::number(i)}, {"name", names[i]}});
        return list;
    }
    void setClips(const QVariantList& list) {
        QMetaObject::invokeMethod(model()->property("clips").value<QObject*>(), "fill",
                                  Q_ARG(QVariant, QVariant(list)));
    }
    static void trigger(QObject* item) { QMetaObject::invokeMethod(item, "activate"); }

    QQmlEngine engine_;
    std::unique_ptr<QObject> menu_;
};

TEST_F(TrayMenuTest, EntriesFollowTheClipsTheBroadcastAndTheOutput) {
    struct Case {
        const char* name;
        int clips;
        const char* mode;
        bool broadcasting;
        bool outputMissing;
        std::vector<Entry> expected;
    } const cases[] = {
        {"no clips",
         0,
         "live",
         true,
         false,
         {{"Váltás loopra", false},
          {"Adás leállítása", true},
          {"-", true},
          {"Ablak megnyitása", true},
          {"Kilépés", true}}},
        {"clips, looping",
         2,
         "loop",
         true,
         false,
         {{"Váltás élő kamerára", true},
          {"Klip lejátszása", true},
          {"Adás leállítása", true},
          {"-", true},
          {"Ablak megnyitása", true},
          {"Kilépés", true}}},
        {"broadcasting off",
         1,
         "live",
         false,
         false,
         {{"Váltás loopra", true},
          {"Klip lejátszása", true},
          {"Adás indítása", true},
          {"-", true},
          {"Ablak megnyitása", true},
          {"Kilépés", true}}},
        {"output missing",
         0,
         "live",
         true,
         true,
         {{"Váltás loopra", false},
          {"Adás leállítása", true},
          {"Virtuális kamera beállítása…", true},
          {"-", true},
          {"Ablak megnyitása", true},
          {"Kilépés", true}}},
    };
    for (const auto& c : cases) {
        setClips(clips(c.clips));
        loop()->setProperty("mode", modeValue(c.mode));
        output()->setProperty("broadcasting", c.broadcasting);
        output()->setProperty("outputMissing", c.outputMissing);
        EXPECT_EQ(entries(menu_.get()), c.expected) << c.name;
    }
}

TEST_F(TrayMenuTest, TheClipSubmenuListsTheClipsInOrderAndPlaysTheChosenOne) {
    setClips(clips(3));
    QObject* submenu = entry("clipsMenu");
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(entries(submenu),
              (std::vector<Entry>{{"Reggel", true}, {"Délután", true}, {"Este", true}}));
    QQmlListReference items(submenu, "items");
    trigger(items.at(1));
    EXPECT_EQ(model()->property("played").toStringList(), QStringList{"1"});
    EXPECT_EQ(loop()->property("mode").toInt(), modeValue("loop"));
    EXPECT_EQ(entries(menu_.get()).front().text, "Váltás élő kamerára");

    setClips(clips(1));
    EXPECT_EQ(entries(submenu), (std::vector<Entry>{{"Reggel", true}}));
}

TEST_F(TrayMenuTest, EntriesActOnTheModelAndTheProgram) {
    trigger(entry("broadcastItem"));
    EXPECT_FALSE(output()->property("broadcasting").toBool());
    EXPECT_EQ(entry("broadcastItem")->property("text").toString().toStdString(), "Adás indítása");

    output()->setProperty("outputMissing", true);
    trigger(entry("setupItem"));
    EXPECT_EQ(menu_->property("opened").toInt(), 1);
    EXPECT_TRUE(output()->property("showSetup").toBool());
    trigger(entry("openItem"));
    EXPECT_EQ(menu_->property("opened").toInt(), 2);
    trigger(entry("quitItem"));
    EXPECT_EQ(menu_->property("quits").toInt(), 1);
}

}  // namespace

}  // namespace tavorix::testing
