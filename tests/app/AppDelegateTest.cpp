#include <gtest/gtest.h>

#include "AppTestApplication.h"
#include "app/AppDelegate.h"
#include "fakes/ModelRig.h"

namespace tavorix::testing {

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureAppTestApplication(); }
    void SetUp() override {
        rig_.plug("/dev/video0", "Front");
        rig_.start();
        delegate_ = std::make_unique<AppDelegate>(rig_.model(), [this] { ++quits_; });
    }
    AppModel& model() { return rig_.model(); }
    // Records through the countdown until the recorder has `seconds` of frames.
    void recordFor(double seconds) {
        model().recording()->startRecording();
        rig_.advance(3);
        for (int i = 0; i < 200 && model().recording()->elapsed() < seconds; ++i)
            rig_.advance(fakes::ModelRig::step_s);
        ASSERT_GE(model().recording()->elapsed(), seconds);
    }

    fakes::ModelRig rig_;
    std::unique_ptr<AppDelegate> delegate_;
    int quits_ = 0;
};

TEST_F(AppDelegateTest, QuitsAtOnceWhenIdle) {
    delegate_->requestQuit();
    EXPECT_EQ(quits_, 1);
}

TEST_F(AppDelegateTest, StaysWhenTheUserCancelsTheQuestion) {
    recordFor(3);
    rig_.desktop->answers.push_back(1);  // "Mégse"
    delegate_->requestQuit();
    EXPECT_EQ(quits_, 0);
    EXPECT_EQ(rig_.desktop->questions.size(), 1u);
    EXPECT_EQ(model().recording()->phase(), Phase::recording());
}

TEST_F(AppDelegateTest, SaveAndQuitQuitsOnceTheClipIsStored) {
    recordFor(6);
    rig_.desktop->answers.push_back(0);  // "Mentés és kilépés"
    delegate_->requestQuit();
    EXPECT_EQ(quits_, 0);
    ASSERT_TRUE(rig_.waitFor([this] { return quits_ > 0; }));
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(model().clips()->clips().size(), 1u);
}

TEST_F(AppDelegateTest, TheSessionsEndKeepsARecordingOfFiveSecondsAndQuitsWithoutAsking) {
    recordFor(6);
    delegate_->endSession();
    EXPECT_TRUE(rig_.desktop->questions.empty());
    ASSERT_TRUE(rig_.waitFor([this] { return quits_ > 0; }));
    EXPECT_EQ(quits_, 1);
    ASSERT_EQ(model().clips()->clips().size(), 1u);
    EXPECT_GE(model().clips()->clips()[0].duration, 6 - 1e-9);
}

TEST_F(AppDelegateTest, TheSessionsEndDiscardsAShorterRecordingAndQuitsAtOnce) {
    recordFor(3);
    delegate_->endSession();
    EXPECT_EQ(quits_, 1);
    EXPECT_TRUE(rig_.desktop->questions.empty());
    EXPECT_EQ(model().recording()->phase(), Phase::idle());
    rig_.settle();
    EXPECT_TRUE(model().clips()->clips().empty());
}

TEST_F(AppDelegateTest, TheSessionsEndDuringTheCountdownOrIdleQuitsAtOnce) {
    delegate_->endSession();
    EXPECT_EQ(quits_, 1);
    model().recording()->startRecording();
    rig_.advance(1);
    ASSERT_TRUE(model().recording()->phase().is(Phase::Kind::Countdown));
    delegate_->endSession();
    EXPECT_EQ(quits_, 2);
    EXPECT_EQ(model().recording()->phase(), Phase::idle());
}

}  // namespace

}  // namespace tavorix::testing
