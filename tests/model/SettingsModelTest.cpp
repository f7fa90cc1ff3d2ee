/*
 * Tests the settings model on its own by writing through its setters and comparing three effects:
 * the value in the store, the change signal and the hooks called. Store and fixture share one
 * state object, so stored() sees what was written without asking the model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "fakes/MemorySettings.h"
#include "fakes/ModelRig.h"
#include "model/SettingsModel.h"

namespace tavorix::testing {

namespace {

using Key = PersistedSettings::Key;

// The settings alone, on memory settings, the rig's engine and hooks that count.
class SettingsModelTest : public ::testing::Test {
protected:
    SettingsModelTest() : engine_(std::make_unique<Engine>(rig_.parts().engine)) {
        SettingsModel::Hooks hooks;
        hooks.reloadClip = [this] { ++reloads_; };
        hooks.updateCamera = [this] { ++cameraUpdates_; };
        hooks.blurStrengthChanged = [this](double strength) { blurs_.push_back(strength); };
        hooks.imageBlurSet = [this] { ++imageBlurs_; };
        // Nothing has been stored yet, so the model starts from its defaults, among them 30
        // seconds, zoom 1 and a blur strength of 0.45, on which the tests rely.
        model_ = std::make_unique<SettingsModel>(store_, PersistedSettings::read(store_), *engine_,
                                                 std::move(hooks));
    }
    ~SettingsModelTest() override { engine_->shutdown(); }

    // A key that was never written gives an invalid QVariant, which can be told apart from a
    // stored 0 or false.
    QVariant stored(const char* key) const {
        const auto found = state_->values.find(key);
        return found == state_->values.end() ? QVariant() : found->second;
    }

    // The order of these members matters: the engine is made from the rig's parts, and the store
    // from the shared state.
    fakes::ModelRig rig_;
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<fakes::MemorySettings::State> state_ =
        std::make_shared<fakes::MemorySettings::State>();
    fakes::MemorySettings store_{state_};
    int reloads_ = 0;
    int cameraUpdates_ = 0;
    std::vector<double> blurs_;
    int imageBlurs_ = 0;
    std::unique_ptr<SettingsModel> model_;
};

TEST_F(SettingsModelTest, EveryWriteIsStoredButOnlyAChangeIsPublished) {
    int seconds = 0;
    QObject::connect(model_.get(), &SettingsModel::secondsChanged, [&] { ++seconds; });
    // 30 is already the value, so it is stored without a signal; 12 differs and brings both.
    model_->setSeconds(30);
    EXPECT_EQ(stored(Key::seconds), 30.0);
    EXPECT_EQ(seconds, 0);
    model_->setSeconds(12);
    EXPECT_EQ(stored(Key::seconds), 12.0);
    EXPECT_EQ(seconds, 1);

    int mirror = 0;
    QObject::connect(model_.get(), &SettingsModel::mirrorPreviewChanged, [&] { ++mirror; });
    model_->setMirrorPreview(false);
    EXPECT_EQ(stored(Key::mirrorPreview), false);
    EXPECT_FALSE(model_->mirrorPreview());
    EXPECT_EQ(mirror, 1);
}

TEST_F(SettingsModelTest, ANumberThatIsNotFiniteIsRefusedBeforeItIsStored) {
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        model_->setZoom(bad);
        model_->setImageBlur(bad);
        model_->setBlurStrength(bad);
    }
    // The model still holds its defaults, and the hooks stayed silent as well.
    EXPECT_EQ(model_->zoom(), 1);
    EXPECT_EQ(model_->imageBlur(), 0);
    EXPECT_EQ(model_->blurStrength(), 0.45);
    EXPECT_FALSE(stored(Key::zoom).isValid());
    EXPECT_FALSE(stored(Key::imageBlur).isValid());
    EXPECT_EQ(imageBlurs_, 0);
    EXPECT_TRUE(blurs_.empty());
}

TEST_F(SettingsModelTest, WritesReachWhatDependsOnThem) {
    // The loop's fade is fixed when its player is made, so even the same value reloads.
    model_->setSmoothLoop(true);
    EXPECT_EQ(reloads_, 1);
    model_->setCameraStandby(false);
    EXPECT_EQ(cameraUpdates_, 1);
    // 0.45 equals the current strength and does not reach the hook, so only 0.8 is noted.
    model_->setBlurStrength(0.45);
    model_->setBlurStrength(0.8);
    EXPECT_EQ(blurs_, std::vector<double>{0.8});
    // This hook works differently: it runs for each accepted write, even for the 0 that is already
    // set, hence the count of 2.
    model_->setImageBlur(0);
    model_->setImageBlur(0.3);
    EXPECT_EQ(imageBlurs_, 2);
}

}  // namespace

}  // namespace tavorix::testing
