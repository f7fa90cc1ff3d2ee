#include "ModelScene.h"

namespace tavorix::testing {

namespace {

// The setup guide on the real model: the desktop of the rig answers and takes notes.
class SetupGuideTest : public ModelSceneTest {
protected:
    QQuickItem* step(const char* name) { return scene_->item(name); }
    QString stepText(const char* name) {
        return step(name)->findChild<QQuickItem*>("stepText")->property("text").toString();
    }
    bool shown(const char* name) {
        QQuickItem* found = scene_->find(name);
        return found != nullptr && found->isVisible();
    }
    void openGuide() {
        model().output()->setShowSetup(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown("laterButton"); }));
    }
};

TEST_F(SetupGuideTest, WithoutObsTheFirstStepOffersTheDownloadAndTheSecondNoButton) {
    show();
    openGuide();
    EXPECT_EQ(stepText("step1").toStdString(), "Töltsd le és telepítsd az OBS Studiót.");
    EXPECT_FALSE(step("step1")->property("done").toBool());
    EXPECT_EQ(step("step1")->findChild<QQuickItem*>("markerNumber")->property("text").toString(),
              "1");
    EXPECT_TRUE(shown("downloadButton"));
    EXPECT_FALSE(shown("openObsButton"));
    click(scene_->item("downloadButton"));
    EXPECT_EQ(rig.desktop->links, std::vector<QUrl>{QUrl("https://obsproject.com/download")});
}

TEST_F(SetupGuideTest, WithObsTheFirstStepIsTickedAndTheSecondOpensIt) {
    const QString entry = "/usr/share/applications/com.obsproject.Studio.desktop";
    rig.desktop->applications[AppModel::obsDesktopEntry] = entry;
    show();
    openGuide();
    EXPECT_EQ(stepText("step1").toStdString(), "Az OBS Studio telepítve van.");
    EXPECT_TRUE(step("step1")->property("done").toBool());
    EXPECT_FALSE(step("step2")->property("done").toBool());
    EXPECT_FALSE(shown("downloadButton"));
    ASSERT_TRUE(shown("openObsButton"));
    click(scene_->item("openObsButton"));
    EXPECT_EQ(rig.desktop->launched, std::vector<QString>{entry});
}

TEST_F(SetupGuideTest, ItSaysWhoSeesThePipeWireCameraAndHowV4l2ProgramsGetIt) {
    show();
    openGuide();
    const auto note = [&] { return scene_->item("pipeWireNote")->property("text").toString(); };
    EXPECT_EQ(note().toStdString(),
              "Ahol fut a PipeWire, a böngészők és a PipeWire-kamerát használó appok beállítás "
              "nélkül látják a „Tavorix” kamerát. A V4L2 eszközt kérő programok a Tavorix "
              "kamerát kapják (3. lépés), vagy indítsd őket így: pw-v4l2 program");
    // The engine reports the PipeWire camera it publishes; that camera is a target, so the
    // guide closes, and opened again it says so.
    model().output()->updatePipeWire(VirtualCameraTarget{"pipewire", "Tavorix"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("laterButton"); }));
    openGuide();
    EXPECT_TRUE(note().startsWith(
        QString::fromUtf8("A böngészők és a PipeWire-kamerát használó appok már látják a "
                          "„Tavorix” kamerát. A V4L2")));
}

TEST_F(SetupGuideTest, TheInstallStepRunsTheInstallerAndShowsItsMessage) {
    show();
    openGuide();
    EXPECT_FALSE(step("step3")->findChild<QQuickItem*>("stepNote")->isVisible());
    click(scene_->item("installButton"));
    EXPECT_EQ(installer()->property("installs").toInt(), 1);
    QQuickItem* note = step("step3")->findChild<QQuickItem*>("stepNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->property("text").toString().toStdString(), "Telepítés…");
}

TEST_F(SetupGuideTest, LaterAndEscapeCloseTheGuideAndTheModelClosesItWhenACameraTurnsUp) {
    show();
    openGuide();
    click(scene_->item("laterButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("laterButton"); }));
    EXPECT_FALSE(get("showSetup").toBool());

    openGuide();
    QTest::keyClick(scene_->window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("laterButton"); }));
    EXPECT_FALSE(get("showSetup").toBool());

    // The guide keeps looking until the model finds a target and closes it.
    openGuide();
    EXPECT_TRUE(scene_->item("searching")->property("running").toBool());
    model().output()->updateTarget(VirtualCameraTarget{"obs", "OBS Virtual Camera"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown("laterButton"); }));
}

}  // namespace

}  // namespace tavorix::testing
