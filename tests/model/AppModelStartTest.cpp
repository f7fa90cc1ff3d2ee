#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

#include "ModelFixture.h"

namespace tavorix::testing {
namespace {

TEST_F(ModelTest, StartsOnTheStoredSettingsClamped) {
    rig.settings->values = {{Key::seconds, 2.0},
                            {Key::zoom, 3.0},
                            {Key::imageBlur, -1.0},
                            {Key::playOnLaunch, false},
                            {Key::mirrorPreview, false}};
    startWithCamera();
    EXPECT_EQ(model().seconds(), 5);
    EXPECT_EQ(model().zoom(), 2);
    EXPECT_EQ(model().imageBlur(), 0);
    EXPECT_FALSE(model().playOnLaunch());
    EXPECT_FALSE(model().mirrorPreview());
    EXPECT_EQ(model().blurStrength(), 0.45);
    // Reading clamps; nothing is written back.
    EXPECT_EQ(stored(Key::seconds), 2.0);
}

TEST_F(ModelTest, SettingsAreWrittenWhenSetAndReadBackOnTheNextStart) {
    startWithCamera();
    model().setSeconds(45);
    model().setZoom(1.5);
    model().setBlurStrength(0.8);
    model().setSmoothLoop(false);
    rig.stop();
    rig.start();
    EXPECT_EQ(model().seconds(), 45);
    EXPECT_EQ(model().zoom(), 1.5);
    EXPECT_EQ(model().blurStrength(), 0.8);
    EXPECT_FALSE(model().smoothLoop());
}

TEST_F(ModelTest, NumbersThatAreNotFiniteAreRefusedBeforeTheyAreStored) {
    startWithCamera();
    model().setSeconds(45);
    model().setZoom(1.5);
    model().setBlurStrength(0.8);
    model().setImageBlur(0.3);
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        model().setSeconds(bad);
        model().setZoom(bad);
        model().setBlurStrength(bad);
        model().setImageBlur(-bad);
    }
    EXPECT_EQ(model().seconds(), 45);
    EXPECT_EQ(model().zoom(), 1.5);
    EXPECT_EQ(model().blurStrength(), 0.8);
    EXPECT_EQ(model().imageBlur(), 0.3);
    EXPECT_EQ(stored(Key::seconds), 45.0);
    EXPECT_EQ(stored(Key::zoom), 1.5);
    EXPECT_EQ(stored(Key::blurStrength), 0.8);
    EXPECT_EQ(stored(Key::imageBlur), 0.3);
}

TEST_F(ModelTest, MissingLibraryFoldersAreCreated) {
    ASSERT_TRUE(QDir(rig.clipDirectory()).removeRecursively());
    ASSERT_TRUE(QDir(rig.backgroundDirectory()).removeRecursively());
    startWithCamera();
    EXPECT_TRUE(QDir(rig.clipDirectory()).exists());
    EXPECT_TRUE(QDir(rig.backgroundDirectory()).exists());
    EXPECT_TRUE(model().clips().empty());
}

TEST_F(ModelTest, StoredSelectionOfADeletedClipSelectsTheNewestClip) {
    rig.addClip("régi");
    const Clip newest = rig.addClip("új");
    rig.settings->values[Key::selectedClip] =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    startWithCamera();
    EXPECT_EQ(model().selectedClipID(), newest.id);
    // playOnLaunch is on by default: the start is in the loop, with the selected clip loaded.
    EXPECT_EQ(model().mode(), SourceMode::loop);
    EXPECT_EQ(model().loadedClipID(), newest.id);
}

TEST_F(ModelTest, StoredSelectionOfAnExistingClipIsKept) {
    const Clip older = rig.addClip("régi");
    rig.addClip("új");
    rig.settings->values[Key::selectedClip] = older.idText();
    startWithCamera();
    EXPECT_EQ(model().selectedClipID(), older.id);
}

TEST_F(ModelTest, WithoutClipsNothingIsSelectedAndTheStartIsLiveDespitePlayOnLaunch) {
    startWithCamera();
    EXPECT_FALSE(model().selectedClipID());
    EXPECT_EQ(model().mode(), SourceMode::live);
    EXPECT_TRUE(rig.clipOpens.empty());
}

TEST_F(ModelTest, StoredBackgroundNamingADeletedFileStartsWithBlurAndIsRewritten) {
    rig.settings->values[Key::background] = QString("1234.jpg");
    startWithCamera();
    EXPECT_EQ(model().backgroundID(), "blur");
    EXPECT_EQ(stored(Key::background), QString("blur"));
}

TEST_F(ModelTest, StoredStillBackgroundIsChosenAgain) {
    const QString still = rig.addStill(Qt::darkGreen);
    rig.settings->values[Key::background] = still;
    startWithCamera();
    EXPECT_EQ(model().backgroundID(), still);
    EXPECT_EQ(model().editableBackground(), still);
}

TEST_F(ModelTest, MissingVirtualCameraIsReportedOnlyAfterTheGraceAndTheGuideOpensOnce) {
    startWithCamera();
    model().updateTarget(std::nullopt);
    EXPECT_FALSE(model().outputMissing());
    EXPECT_FALSE(model().showSetup());
    rig.clock->advance(4.5);
    model().updateTarget(std::nullopt);
    EXPECT_TRUE(model().outputMissing());
    EXPECT_TRUE(model().showSetup());
    model().setShowSetup(false);
    model().updateTarget(std::nullopt);
    EXPECT_FALSE(model().showSetup());
    model().toggleBroadcast();
    EXPECT_FALSE(model().outputMissing());
}

TEST_F(ModelTest, FoundVirtualCameraClearsTheWarningAndClosesTheGuide) {
    startWithCamera();
    rig.clock->advance(5);
    model().updateTarget(std::nullopt);
    ASSERT_TRUE(model().showSetup());
    // The engine's ticks connect the counting camera and report it.
    rig.advance(0.5);
    ASSERT_TRUE(model().target());
    EXPECT_EQ(model().target()->uid, "counter");
    EXPECT_FALSE(model().outputMissing());
    EXPECT_FALSE(model().showSetup());
}

TEST_F(ModelTest, ObsIsFoundThroughTheDesktopByItsDesktopEntry) {
    startWithCamera();
    EXPECT_TRUE(model().obsAppURL().isEmpty());
    rig.desktop->applications[AppModel::obsDesktopEntry] = "/usr/share/applications/obs.desktop";
    EXPECT_EQ(model().obsAppURL(), "/usr/share/applications/obs.desktop");
}

using ModelDeathTest = ModelTest;

TEST_F(ModelDeathTest, UnopenableLibraryEndsTheProcessAfterSayingWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A file where the library's folder should be.
    ASSERT_TRUE(QDir(rig.clipDirectory()).removeRecursively());
    QFile blocker(rig.clipDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EXIT(rig.start(), ::testing::ExitedWithCode(1), "A klipkönyvtár nem nyitható meg");
}

}  // namespace
}  // namespace tavorix::testing
