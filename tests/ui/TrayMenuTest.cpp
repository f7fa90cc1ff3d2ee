#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <memory>

#include "QmlScene.h"
#include "fakes/FakeSink.h"
#include "fakes/ModelRig.h"
#include "model/AppModel.h"

namespace tavorix::testing {

namespace {

// The tray menu over the real model; it counts the window and quit requests.
const QByteArray trayScene = R"(
    import QtQml
    import Tavorix.Ui
    TrayMenu {
        property int opened: 0
        property int quits: 0
        onOpenRequested: opened += 1
        onQuitRequested: quits += 1
    })";

struct Entry {
    std::string text;
    bool enabled;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
    *out << '"' << entry.text << '"' << (entry.enabled ? "" : " (disabled)");
}

// The tray menu on a model rig with one camera; what the library holds and where the picture
// goes are prepared before `show`.
class TrayMenuTest : public ::testing::Test, WithUiApplication {
protected:
    // A rig afresh: the one before and its menu end first.
    fakes::ModelRig& freshRig() {
        menu_.reset();
        rig_.reset();
        rig_ = std::make_unique<fakes::ModelRig>();
        rig_->plug("/dev/video0", "Front");
        return *rig_;
    }
    void show() {
        rig_->start();
        ASSERT_TRUE(rig_->started());
        engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine_);
        component.setData(trayScene, QUrl("qrc:/test/Tray.qml"));
        menu_.reset(component.createWithInitialProperties(
            {{"model", QVariant::fromValue<QObject*>(&rig_->model())}}));
        ASSERT_TRUE(menu_) << component.errorString().toStdString();
        rig_->settle();
    }
    AppModel& model() { return rig_->model(); }
    QObject* entry(const char* name) { return menu_->findChild<QObject*>(name); }
    // Clips named as in `names`, listed in that order (the newest first).
    void addClips(fakes::ModelRig& rig, int count) {
        for (int i = count - 1; i >= 0; --i)
            rig.addClip(QString::fromUtf8(names[i]));
    }
    // Time passes until the engine has looked for its devices, past the grace after the start.
    void pastTheGrace() { rig_->advance(6); }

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
    void trigger(QObject* item) {
        QMetaObject::invokeMethod(item, "activate");
        rig_->settle();
    }

    static constexpr const char* names[] = {"Reggel", "Délután", "Este"};
    std::unique_ptr<fakes::ModelRig> rig_;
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
        fakes::ModelRig& rig = freshRig();
        addClips(rig, c.clips);
        rig.settings->values["playOnLaunch"] = QByteArray(c.mode) == "loop";
        if (c.outputMissing) {
            rig.loopback = std::make_shared<fakes::FakeSink::State>();
            rig.loopback->deviceExists = false;
        }
        show();
        pastTheGrace();
        if (!c.broadcasting)
            model().output()->toggleBroadcast();
        rig.settle();
        ASSERT_EQ(model().loop()->mode() == SourceMode::loop, QByteArray(c.mode) == "loop")
            << c.name;
        ASSERT_EQ(model().output()->outputMissing(), c.outputMissing) << c.name;
        EXPECT_EQ(entries(menu_.get()), c.expected) << c.name;
    }
}

TEST_F(TrayMenuTest, TheClipSubmenuListsTheClipsInOrderAndPlaysTheChosenOne) {
    addClips(freshRig(), 3);
    rig_->settings->values["playOnLaunch"] = false;
    show();
    QObject* submenu = entry("clipsMenu");
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(entries(submenu),
              (std::vector<Entry>{{"Reggel", true}, {"Délután", true}, {"Este", true}}));
    QQmlListReference items(submenu, "items");
    trigger(items.at(1));
    EXPECT_EQ(model().clips()->selectedClipID(), model().clips()->clips().at(1).id);
    EXPECT_EQ(rig_->clipOpens.back().path,
              model().store().videoPath(model().clips()->clips().at(1)));
    EXPECT_EQ(model().loop()->mode(), SourceMode::loop);
    EXPECT_EQ(entries(menu_.get()).front().text, "Váltás élő kamerára");

    for (int row : {2, 1})
        model().clips()->deleteClip(model().clips()->clips().at(row).idText());
    rig_->settle();
    EXPECT_EQ(entries(submenu), (std::vector<Entry>{{"Reggel", true}}));
}

TEST_F(TrayMenuTest, EntriesActOnTheModelAndTheProgram) {
    freshRig().loopback = std::make_shared<fakes::FakeSink::State>();
    rig_->loopback->deviceExists = false;
    show();
    trigger(entry("broadcastItem"));
    EXPECT_FALSE(model().output()->broadcasting());
    EXPECT_EQ(entry("broadcastItem")->property("text").toString().toStdString(), "Adás indítása");

    trigger(entry("broadcastItem"));
    pastTheGrace();
    ASSERT_TRUE(model().output()->outputMissing());
    // The guide that opened by itself was put off.
    model().output()->setShowSetup(false);
    trigger(entry("setupItem"));
    EXPECT_EQ(menu_->property("opened").toInt(), 1);
    EXPECT_TRUE(model().output()->showSetup());
    trigger(entry("openItem"));
    EXPECT_EQ(menu_->property("opened").toInt(), 2);
    trigger(entry("quitItem"));
    EXPECT_EQ(menu_->property("quits").toInt(), 1);
}

}  // namespace

}  // namespace tavorix::testing
