#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <memory>

#include "AppTestApplication.h"
#include "app/TavorixApp.h"
#include "app/WindowPlacement.h"
#include "fakes/MemorySettings.h"
#include "fakes/ModelRig.h"
#include "support/QuickItems.h"

namespace tavorix::testing {

namespace {

class TavorixAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureAppTestApplication(); }
    void SetUp() override { rig_.plug("/dev/video0", "Front"); }

    TavorixApp::Parts parts() {
        TavorixApp::Parts parts;
        parts.model = rig_.parts();
        // The rig's desktop takes notes; this one shows its dialogs in the window.
        parts.model.desktop = nullptr;
        return parts;
    }
    static bool visible(TavorixApp& app, const char* name) {
        QQuickItem* item = findItem(app.window()->contentItem(), QString::fromUtf8(name));
        return item != nullptr && item->isVisible();
    }

    fakes::ModelRig rig_;
};

TEST_F(TavorixAppTest, TheWindowShowsThePreviewPlaceholderBeforeTheModelIsMade) {
    TavorixApp app;
    ASSERT_NE(app.window(), nullptr);
    EXPECT_TRUE(app.window()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window()));
    EXPECT_FALSE(app.started());
    EXPECT_TRUE(visible(app, "previewPlaceholder"));
    EXPECT_FALSE(visible(app, "preview"));
    const QSize before = app.window()->size();
    const QImage placeholder = app.window()->grabWindow();
    EXPECT_EQ(placeholder.pixelColor(184, 100), QColor(Qt::black));
    QDir().mkpath(QStringLiteral(TAVORIX_SCREENSHOT_DIR));
    EXPECT_TRUE(
        placeholder.save(QStringLiteral(TAVORIX_SCREENSHOT_DIR "/startup-placeholder.png")));

    bool ran = false;
    app.afterFirstFrame([&] { ran = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }));

    ASSERT_TRUE(app.start(parts()));
    EXPECT_TRUE(app.started());
    EXPECT_TRUE(visible(app, "preview"));
    EXPECT_FALSE(visible(app, "previewPlaceholder"));
    // The placeholder has the content's size: the window does not jump.
    EXPECT_EQ(app.window()->size(), before);
}

TEST_F(TavorixAppTest, ALibraryThatCannotBeOpenedIsAlertedInTheWindow) {
    ASSERT_TRUE(QDir(rig_.clipDirectory()).removeRecursively());
    QFile blocker(rig_.clipDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TavorixApp app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window()));
    QString shown;
    // The alert is modal: it is read and answered from the event loop it runs.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QQuickItem* message = findItem(app.window()->contentItem(), "message");
        if (message != nullptr && message->isVisible() && app.click("answer-0"))
            shown = message->property("text").toString();
    });
    answer.start(20);
    const auto started = app.start(parts());
    answer.stop();
    ASSERT_FALSE(started);
    EXPECT_FALSE(app.started());
    EXPECT_EQ(shown, QString::fromUtf8("A klipkönyvtár nem nyitható meg"));
    EXPECT_TRUE(started.error().details.startsWith(rig_.clipDirectory()));
}

TEST_F(TavorixAppTest, TheWindowComesBackWhereItWasWhenThatIsStillOnAScreen) {
    auto state = std::make_shared<fakes::MemorySettings::State>();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint inside = screen.topLeft() + QPoint(37, 29);
    state->values[WindowPlacement::positionKey] = inside;
    {
        TavorixApp app(std::make_unique<fakes::MemorySettings>(state));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window()));
        EXPECT_EQ(app.window()->position(), inside);
        app.window()->setPosition(inside + QPoint(10, 20));
    }
    EXPECT_EQ(state->values[WindowPlacement::positionKey].toPoint(), inside + QPoint(10, 20));

    const QPoint gone = screen.bottomRight() + QPoint(500, 500);
    state->values[WindowPlacement::positionKey] = gone;
    TavorixApp app(std::make_unique<fakes::MemorySettings>(state));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window()));
    EXPECT_NE(app.window()->position(), gone);
}

TEST(WindowPlacementTest, APlaceIsKeptOnlyWhileTheTopOfTheWindowCanBeGrabbed) {
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 1024)};
    const QSize window(620, 381);
    struct Case {
        const char* name;
        QPoint stored;
        bool kept;
    } const cases[] = {
        {"wholly on the first screen", {100, 100}, true},
        {"on the second screen", {2000, 400}, true},
        {"120 px of its top on the first screen", {1800, 50}, true},
        {"its top above the first screen", {100, -30}, false},
        {"only 60 px of its top on the first screen", {1860, 0}, false},
        {"beside the second screen, above its top", {2000, 0}, false},
        {"far away on a screen that was unplugged", {5000, 3000}, false},
        {"its top at the first screen's bottom edge", {100, 1060}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MemorySettings settings(std::make_shared<fakes::MemorySettings::State>());
        WindowPlacement::save(settings, c.stored);
        const auto restored = WindowPlacement::restored(settings, window, screens);
        EXPECT_EQ(restored.has_value(), c.kept);
        if (restored) {
            EXPECT_EQ(*restored, c.stored);
        }
    }
    fakes::MemorySettings empty(std::make_shared<fakes::MemorySettings::State>());
    EXPECT_FALSE(WindowPlacement::restored(empty, window, screens));
}

}  // namespace

}  // namespace tavorix::testing
