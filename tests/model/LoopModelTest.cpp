/*
 * Checks how the source switches between live and loop, and how clip loads that finish later are
 * handled. The fixture wires LoopModel to a real engine, clip store, clip list and settings, while
 * hooks count camera updates and collect reports. A load goes out through the rig's clip opener,
 * and its result arrives only after the event loop has run, so tests call settle() before looking
 * at it. With holdOpens set, a test decides itself when and how each open ends.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "fakes/MemorySettings.h"
#include "fakes/ModelRig.h"
#include "library/Trash.h"
#include "model/LoopModel.h"

namespace tavorix::testing {

namespace {

// The source and the clip loads alone: the rig's engine, clip opens and library, with settings
// in memory and hooks that take notes.
class LoopModelTest : public ::testing::Test {
protected:
    // Can be called again within a test: it closes the earlier models first, then builds new ones
    // over the same clip folder and memory_, so a clip added in between is found.
    void open() {
        close();
        AppModel::Parts parts = rig_.parts();
        engine_ = std::make_unique<Engine>(std::move(parts.engine));
        desktop_ = std::move(parts.desktop);
        auto store = ClipStore::open(rig_.clipDirectory(), Trash::inFolder(rig_.trashDirectory()));
        ASSERT_TRUE(store);
        store_ = std::move(store).value();
        settings_ = std::make_unique<SettingsModel>(memory_, PersistedSettings::read(memory_),
                                                    *engine_, SettingsModel::Hooks{});
        ClipListModel::Hooks clipHooks;
        // Looks up loop_ when it is called, not now: loop_ is built last because it needs the clip
        // list, so nothing may ask for a load before that.
        clipHooks.loadClip = [this] { loop_->loadClip(); };
        clipHooks.selectedDeleted = [] {};
        clipHooks.report = [](const QString&) {};
        clips_ = std::make_unique<ClipListModel>(*store_, memory_, *desktop_, std::nullopt,
                                                 std::move(clipHooks));
        LoopModel::Hooks hooks;
        hooks.updateCamera = [this] { ++cameraUpdates_; };
        hooks.backgrounds = [] { return QStringList(); };
        hooks.framing = [](const QString&) { return Framing(); };
        hooks.prepared = [](const Image& image, const QString&) { return image; };
        hooks.report = [this](const QString& text) { reports_.push_back(text); };
        loop_ = std::make_unique<LoopModel>(*engine_, *store_, *clips_, *settings_,
                                            std::move(parts.openClip), std::move(hooks));
    }
    void TearDown() override { close(); }
    // Takes the models down in reverse order of building, as each holds references to those built
    // before it, and shuts the engine down last. The engine is null on the first open(), hence the
    // check.
    void close() {
        loop_.reset();
        clips_.reset();
        settings_.reset();
        if (engine_)
            engine_->shutdown();
        engine_.reset();
    }
    // Runs the event loop a few times, as a finished load may need more than one pass to reach the
    // model.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    fakes::ModelRig rig_;
    std::shared_ptr<fakes::MemorySettings::State> state_ =
        std::make_shared<fakes::MemorySettings::State>();
    fakes::MemorySettings memory_{state_};
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<Desktop> desktop_;
    std::unique_ptr<ClipStore> store_;
    std::unique_ptr<SettingsModel> settings_;
    std::unique_ptr<ClipListModel> clips_;
    std::unique_ptr<LoopModel> loop_;
    int cameraUpdates_ = 0;
    std::vector<QString> reports_;
};

TEST_F(LoopModelTest, LoopNeedsAChosenClipAndPlayAlwaysEndsInLoop) {
    open();
    // With an empty library the request is refused: the mode stays live and the camera is not
    // touched.
    loop_->setMode(SourceMode::loop);
    EXPECT_EQ(loop_->mode(), SourceMode::live);
    EXPECT_EQ(cameraUpdates_, 0);

    rig_.addClip("Reggel");
    open();
    // Clears the selection so that play() has to choose the clip itself.
    clips_->select(std::nullopt);
    const QString id = clips_->clips().front().idText();
    loop_->play(id);
    settle();
    EXPECT_EQ(loop_->mode(), SourceMode::loop);
    EXPECT_EQ(clips_->selectedClipID(), clips_->clips().front().id);
    EXPECT_EQ(loop_->loadedClipID(), clips_->clips().front().id);
    ASSERT_FALSE(rig_.clipOpens.empty());
    EXPECT_DOUBLE_EQ(rig_.clipOpens.back().fade, 0.5);
    EXPECT_GE(cameraUpdates_, 1);
}

TEST_F(LoopModelTest, AClipThatCannotBePlayedFallsBackToLiveWithItsError) {
    rig_.addClip("Reggel");
    rig_.holdOpens = true;
    open();
    loop_->play(clips_->clips().front().idText());
    // The mode is already loop while the open is still pending; only the failure below takes it
    // back to live.
    EXPECT_EQ(loop_->mode(), SourceMode::loop);
    ASSERT_EQ(rig_.clipOpens.size(), 1u);
    rig_.finishClip(0, false);
    settle();
    EXPECT_EQ(loop_->mode(), SourceMode::live);
    EXPECT_FALSE(loop_->loadedClipID());
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_TRUE(reports_[0].startsWith(QString::fromUtf8("A klip nem játszható le: ")));
}

TEST_F(LoopModelTest, OnlyTheNewestLoadReachesTheEngine) {
    rig_.addClip("Reggel");
    rig_.holdOpens = true;
    open();
    loop_->loadClip();
    loop_->loadClip();
    ASSERT_EQ(rig_.clipOpens.size(), 2u);
    // The first open succeeds, but a second load has been started since, so its clip must not
    // become the loaded one.
    rig_.finishClip(0);
    settle();
    EXPECT_FALSE(loop_->loadedClipID());
    rig_.finishClip(1);
    settle();
    EXPECT_EQ(loop_->loadedClipID(), clips_->clips().front().id);
}

}  // namespace

}  // namespace tavorix::testing
