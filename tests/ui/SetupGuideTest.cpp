#include "ContentScene.h"

namespace tavorix::testing {

namespace {

class SetupGuideTest : public ContentSceneTest {
protected:
    QQuickItem* step(const char* name) { return scene_.item(name); }
    QString stepText(const char* name) {
        return step(name)->findChild<QQuickItem*>("stepText")->property("text").toString();
    }
    bool shown(const char* name) {
        QQuickItem* found = scene_.find(name);
        return found != nullptr && found->isVisible();
    }
    void openGuide() {
        set("showSetup", true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown("laterButton"); }));
    }
};

TEST_F(SetupGuideTest, WithoutObsTheFirstStepOffersTheDownloadAndTheSecondNoButton) {
    openGuide();
    EXPECT_EQ(stepText("step1").toStdString(), "Töltsd le és telepítsd az OBS Studiót.");
    EXPECT_FALSE(step("step1")->property("done").toBool());
    EXPECT_EQ(step("step1")->findChild<QQuickItem*>("markerNumber")->property("text").toString(),
              "1");
    EXPECT_TRUE(shown("downloadButton"));
    EXPECT_FALSE(shown("openObsButton"));
    click(scene_.item("downloadButton"));
    EXPECT_EQ(calls(), QStringList{"link https://obsproject.com/download"});
}

TEST_F(SetupGuideTest, WithObsTheFirstStepIsTickedAndTheSecondOpensIt) {
    set("obsApp", "/usr/share/applications/com.obsproject.Studio.desktop");
    openGuide();
    EXPECT_EQ(stepText("step1").toStdString(), "Az OBS Studio telepítve van.");
    EXPECT_TRUE(step("step1")->property("done").toBool());
    EXPECT_FALSE(step("step2")->property("done").toBool());
    EXPECT_FALSE(shown("downloadButton"));
    ASSERT_TRUE(shown("openObsButton"));
    click(scene_.item("openObsButton"));
    EXPECT_EQ(get("obsLaunches").toInt(), 1);
}

TEST_F(SetupGuideTest, ItSaysWhoSeesThePipeWireCameraAndHowV4l2ProgramsGetIt) {
    openGuide();
    const auto note = [&] { return scene_.item("pipeWireNote")->property("text").toString(); };
    EXPECT_EQ(note().toStdString(),
              "Ahol fut a PipeWire, a böngészők és a PipeWire-kamerát használó appok beállítás "
              "nélkül látják a „Tavorix” kamerát. A V4L2 eszközt kérő programok a Tavorix "
              "kamerát kapják (3. lépés), vagy indítsd őket így: pw-v4l2 program");
    set("pipeWirePublished", true);
    EXPECT_TRUE(note().startsWith(
        QString::fromUtf8("A böngészők és a PipeWire-kamerát használó appok már látják a "
                          "„Tavorix” kamerát. A V4L2")));
}

TEST_F(SetupGuideTest, TheInstallStepRunsTheInstallerAndShowsItsMessage) {
    openGuide();
    EXPECT_FALSE(step("step3")->findChild<QQuickItem*>("stepNote")->isVisible());
    click(scene_.item("installButton"));
    EXPECT_EQ(installer()->property("installs").toInt(), 1);
    QQuickItem* note = step("step3")->findChild<QQuickItem*>("stepNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->property("text").toString().toStdString(), "Telepítés…");
}

TEST_F(SetupGuideTest, LaterAndEscapeCloseTheGuideAndTheModelClosesItWhenACameraTurnsUp) {
    openGuide();
    click(scene_.item("laterButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("laterButton"); }));
    EXPECT_FALSE(get("showSetup").toBool());

    openGuide();
    QTest::keyClick(scene_.window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("laterButton"); }));
    EXPECT_FALSE(get("showSetup").toBool());

    // The guide keeps looking until the model finds a target and closes it.
    openGuide();
    EXPECT_TRUE(scene_.item("searching")->property("running").toBool());
    set("showSetup", false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown("laterButton"); }));
}

}  // namespace

}  // namespace tavorix::testing
