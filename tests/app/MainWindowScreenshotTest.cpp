#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "AppTestApplication.h"
#include "app/TavorixApp.h"
#include "fakes/DemoSetup.h"
#include "fakes/TestPictures.h"
#include "support/QuickItems.h"
#include "ui/PreviewFeed.h"

Q_IMPORT_QML_PLUGIN(Tavorix_UiPlugin)

namespace tavorix::testing {

namespace {

const QColor base = QColor::fromRgbF(0.067f, 0.078f, 0.094f);

// The demo program in this process: its window, as a user would see it.
class MainWindowScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        ensureAppTestApplication();
        auto made = fakes::DemoSetup::make();
        ASSERT_TRUE(made) << made.error();
        demo_ = std::move(made).value();
        TavorixApp::Parts parts;
        parts.model = demo_->modelParts();
        parts.installer = demo_->installer();
        app_ = std::make_unique<TavorixApp>();
        ASSERT_TRUE(app_->start(std::move(parts)));
        ASSERT_NE(app_->window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app_->window()));
    }
    void TearDown() override {
        app_.reset();
        demo_.reset();
    }

    QQuickItem* item(const char* name) {
        QQuickItem* found = findItem(app_->window()->contentItem(), QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QRectF sceneRect(const char* name) {
        QQuickItem* found = item(name);
        return found ? found->mapRectToScene(QRectF(QPointF(), found->size())) : QRectF();
    }
    QString badge() { return item("badge")->property("text").toString(); }
    bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 10000);
    }

    // Saves the window under `name` in the build folder's screenshots and checks the layout:
    // the preview at the top left showing a picture, the control column beside it, the strips
    // row below them.
    void checkLayoutAndSave(const char* name) {
        // Let a few frames reach the preview.
        QTest::qWait(300);
        EXPECT_EQ(app_->window()->width(), 620);
        EXPECT_EQ(sceneRect("preview"), QRectF(0, 0, 368, 207));
        const QRectF column = sceneRect("controlColumn");
        EXPECT_EQ(column.topLeft(), QPointF(384, 16));
        EXPECT_NEAR(column.right(), 604, 0.5);
        EXPECT_EQ(sceneRect("stripsRow").topLeft(), QPointF(16, 223));
        EXPECT_NEAR(sceneRect("backgroundStrip").width(), 318, 0.5);

        // The engine makes the preview's frames at the view's own size.
        auto* feed = item("previewView")->property("feed").value<PreviewFeed*>();
        ASSERT_NE(feed, nullptr);
        EXPECT_TRUE(waitFor([&] {
            const PixelBuffer shown = feed->latest().pixels;
            return shown.width() == 368 && shown.height() == 207;
        }));

        const QImage shot = app_->window()->grabWindow();
        ASSERT_EQ(shot.size(), app_->window()->size());
        EXPECT_FALSE(fakes::near(fakes::colourAt(shot, 184, 60), base, 6)) << "no picture";
        EXPECT_TRUE(fakes::near(fakes::colourAt(shot, 376, 100), base, 2));
        EXPECT_TRUE(fakes::near(fakes::colourAt(shot, 367, 206), base, 10)) << "square corner";
        save(shot, name);
    }
    // Saves the window as it is drawn now, a menu or sheet over it, under `name`.
    void save(const char* name) {
        QTest::qWait(100);
        save(app_->window()->grabWindow(), name);
    }
    static void save(const QImage& shot, const char* name) {
        const QString folder = QStringLiteral(TAVORIX_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + "/" + name));
    }

    std::unique_ptr<fakes::DemoSetup> demo_;
    std::unique_ptr<TavorixApp> app_;
};

TEST_F(MainWindowScreenshots, LoopLiveCountdownAndRecording) {
    AppModel& model = app_->model();
    // The demo library has clips, so the program starts in loop mode.
    ASSERT_TRUE(waitFor([&] { return model.loop()->mode() == SourceMode::loop; }));
    EXPECT_EQ(badge().toStdString(), "Loop");
    checkLayoutAndSave("main-loop.png");

    model.loop()->setMode(SourceMode::live);
    ASSERT_TRUE(waitFor([&] { return badge() == QStringLiteral("Élő"); }));
    EXPECT_TRUE(item("idleControls")->isVisible());
    EXPECT_TRUE(item("recordButton")->isEnabled());
    checkLayoutAndSave("main-live.png");

    model.recording()->startRecording();
    ASSERT_TRUE(waitFor([&] { return model.recording()->phase().is(Phase::Kind::Countdown); }));
    EXPECT_EQ(badge().toStdString(), "Felkészülés");
    EXPECT_TRUE(item("countdown")->isVisible());
    EXPECT_TRUE(item("recordingControls")->isVisible());
    checkLayoutAndSave("main-countdown.png");

    ASSERT_TRUE(waitFor([&] {
        return model.recording()->phase().is(Phase::Kind::Recording) &&
               model.recording()->elapsed() >= 1;
    }));
    EXPECT_TRUE(badge().endsWith(QStringLiteral(" / 0:30"))) << badge().toStdString();
    EXPECT_FALSE(item("countdown")->isVisible());
    EXPECT_FALSE(item("saveButton")->isEnabled());
    checkLayoutAndSave("main-recording.png");
    model.recording()->discardRecording();
}

TEST_F(MainWindowScreenshots, StripsMenusAndTheSetupGuide) {
    AppModel& model = app_->model();
    ASSERT_TRUE(waitFor([&] { return model.loop()->mode() == SourceMode::loop; }));
    // The demo's two clips and two backgrounds are on their strips, with their pictures.
    ASSERT_TRUE(waitFor([&] { return item("clipTile-1") != nullptr; }));
    EXPECT_TRUE(
        item("clipTile-0")->findChild<QQuickItem*>("thumbnail")->property("hasPicture").toBool());
    ASSERT_EQ(model.backgrounds()->backgrounds().size(), 2);
    checkLayoutAndSave("strips.png");

    struct Menu {
        const char* button;
        const char* entry;
        const char* file;
    } const menus[] = {
        {"vanishMenu", "vanish-wiper", "menu-vanish.png"},
        {"bodyMenu", "look-neon", "menu-body.png"},
        {"figureMenu", "walker-dog", "menu-figure.png"},
        {"costumeMenu", "costume-fox", "menu-costume.png"},
        {"settingsMenu", "broadcastItem", "menu-settings.png"},
    };
    for (const auto& menu : menus) {
        ASSERT_TRUE(app_->click(menu.button)) << menu.button;
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* entry = findItem(app_->window()->contentItem(), menu.entry);
            return entry != nullptr && entry->isVisible() && entry->width() > 0;
        })) << menu.entry;
        save(menu.file);
        QTest::keyClick(app_->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* entry = findItem(app_->window()->contentItem(), menu.entry);
            return entry == nullptr || !entry->isVisible();
        }));
    }

    model.output()->setShowSetup(true);
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* later = findItem(app_->window()->contentItem(), "laterButton");
        return later != nullptr && later->isVisible();
    }));
    save("setup-guide.png");
    EXPECT_TRUE(app_->click("laterButton"));
    EXPECT_TRUE(waitFor([&] { return !model.output()->showSetup(); }));
}

TEST_F(MainWindowScreenshots, TheDemoDeletesIntoItsOwnTrash) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    AppModel& model = app_->model();
    ASSERT_TRUE(waitFor([&] { return model.clips()->clips().size() == 2; }));
    const QString id = model.clips()->clips().back().idText();
    model.clips()->deleteClip(id);
    model.backgrounds()->deleteBackground(model.backgrounds()->backgrounds().front());
    EXPECT_TRUE(model.error().isEmpty()) << model.error().toStdString();
    const QDir trash(QDir(demo_->folder()).filePath("Trash/files"));
    EXPECT_TRUE(trash.exists(id + ".mov"));
    EXPECT_EQ(trash.entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(home.filePath("Trash")));
    qunsetenv("XDG_DATA_HOME");
}

}  // namespace

}  // namespace tavorix::testing
