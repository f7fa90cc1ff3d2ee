/*
 * Checks when a missing virtual camera is reported and when the setup guide opens. The OutputModel
 * sees time only through the rig's stepped clock, and each updateTarget() call makes it judge the
 * target anew. Tests therefore advance the clock first and then call updateTarget().
 */
#include <gtest/gtest.h>

#include <memory>

#include "fakes/ModelRig.h"
#include "model/OutputModel.h"

namespace tavorix::testing {

namespace {

// The output alone, on the rig's engine and stepped clock.
class OutputModelTest : public ::testing::Test {
protected:
    OutputModelTest() : engine_(std::make_unique<Engine>(rig_.parts().engine)) {}
    ~OutputModelTest() override { engine_->shutdown(); }

    fakes::ModelRig rig_;
    std::unique_ptr<Engine> engine_;
    OutputModel output_{*engine_, *rig_.clock};
};

TEST_F(OutputModelTest, AMissingCameraIsToldAfterTheGraceAndOpensTheGuideOnce) {
    // No time has passed yet, so a missing target is still tolerated.
    output_.updateTarget(std::nullopt);
    EXPECT_FALSE(output_.outputMissing());
    EXPECT_FALSE(output_.showSetup());

    rig_.clock->advance(5);
    output_.updateTarget(std::nullopt);
    EXPECT_TRUE(output_.outputMissing());
    EXPECT_TRUE(output_.showSetup());
    output_.setShowSetup(false);
    // The camera is still missing, but the guide was closed by hand and must not open again.
    output_.updateTarget(std::nullopt);
    EXPECT_FALSE(output_.showSetup());

    output_.updateTarget(VirtualCameraTarget{"obs", "OBS Virtual Camera"});
    EXPECT_FALSE(output_.outputMissing());
    EXPECT_TRUE(output_.hasTarget());
    EXPECT_EQ(output_.targetUid(), "obs");
    EXPECT_EQ(output_.targetName(), "OBS Virtual Camera");
}

TEST_F(OutputModelTest, WhileNotBroadcastingNothingIsMissing) {
    rig_.clock->advance(5);
    output_.updateTarget(std::nullopt);
    ASSERT_TRUE(output_.outputMissing());
    // Stopping the broadcast clears the missing state at once, without another updateTarget().
    output_.toggleBroadcast();
    EXPECT_FALSE(output_.broadcasting());
    EXPECT_FALSE(output_.outputMissing());
    output_.updateTarget(std::nullopt);
    EXPECT_FALSE(output_.outputMissing());
    EXPECT_FALSE(output_.hasTarget());
    EXPECT_TRUE(output_.targetName().isEmpty());
}

}  // namespace

}  // namespace tavorix::testing
