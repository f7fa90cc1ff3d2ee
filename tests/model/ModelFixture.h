#pragma once

#include <gtest/gtest.h>

#include "ModelPrinting.h"
#include "fakes/ModelRig.h"
#include "model/AppModel.h"
#include "model/PersistedSettings.h"

namespace tavorix::testing {

using Key = PersistedSettings::Key;

// A model on fakes with one camera, "Front" at /dev/video0, unless a test plugs others first.
class ModelTest : public ::testing::Test {
protected:
    void startWithCamera() {
        rig.plug("/dev/video0", "Front");
        rig.start();
    }
    AppModel& model() { return rig.model(); }
    QVariant stored(const char* key) const {
        const auto found = rig.settings->values.find(key);
        return found == rig.settings->values.end() ? QVariant() : found->second;
    }
    // The countdown, then the first frames of the recording.
    void startAndCountDown() {
        model().recording()->startRecording();
        rig.advance(3);
        ASSERT_EQ(model().recording()->phase(), Phase::recording());
    }
    // Records until the recorder has `seconds` of frames.
    void recordUntil(double seconds) {
        for (int i = 0; i < 2000 && model().recording()->phase() == Phase::recording() &&
                        model().recording()->elapsed() < seconds - 1e-9;
             ++i)
            rig.advance(fakes::ModelRig::step_s);
        ASSERT_GE(model().recording()->elapsed(), seconds - 1e-9);
    }
    void recordFor(double seconds) {
        startAndCountDown();
        recordUntil(seconds);
    }
    bool waitUntilIdle() {
        return rig.waitFor([this] { return model().recording()->phase() == Phase::idle(); });
    }

    fakes::ModelRig rig;
};

}  // namespace tavorix::testing
