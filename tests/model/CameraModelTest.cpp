/*
 * The tests run a CameraModel against a real engine whose cameras are faked by the rig, with hooks
 * that supply the demand and count losses and reports. The constructor plugs in two cameras before
 * the model exists, and each test calls refreshCameras() to get them listed and one chosen. Device
 * changes pass through the camera's queue and the main thread's events, so their results are
 * awaited with waitFor() rather than read at once.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <memory>

#include "capture/CameraCapture.h"
#include "fakes/MemorySettings.h"
#include "fakes/ModelRig.h"
#include "model/CameraModel.h"
#include "model/PersistedSettings.h"

namespace tavorix::testing {

namespace {

using Demand = CameraModel::Demand;

// The camera choice alone, on the rig's engine and cameras, with hooks that take notes.
class CameraModelTest : public ::testing::Test {
protected:
    // The engine is built from rig_, which works because rig_ is declared before it. The model is
    // made in the body, when the settings and counters its hooks use already exist.
    CameraModelTest() : engine_(std::make_unique<Engine>(rig_.parts().engine)) {
        rig_.plug("/dev/video0", "Front");
        rig_.plug("/dev/video2", "Side");
        CameraModel::Hooks hooks;
        hooks.demand = [this] { return demand_; };
        hooks.lost = [this] { ++losses_; };
        hooks.report = [this](const QString& text) { reports_.push_back(text); };
        cameras_ = std::make_unique<CameraModel>(*engine_, store_, QString(), std::move(hooks));
        // The device watcher is made on the camera's queue: from then on no change is missed.
        camera().queue().sync([] {});
    }
    ~CameraModelTest() override {
        // The model refers to the engine, so it is gone before the engine shuts down.
        cameras_.reset();
        engine_->shutdown();
    }

    CameraCapture& camera() { return engine_->camera(); }
    // Lets the camera's queue and the main thread catch up until `condition` holds.
    bool waitFor(const std::function<bool()>& condition) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            // The condition is tested before the clock, so one that already holds returns without
            // handling any events. After five seconds the wait gives up with false.
            if (elapsed.elapsed() > 5000)
                return false;
            camera().queue().sync([] {});
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return true;
    }
    QString uidOf(const std::string& path) const {
        for (const CaptureDevice& device : cameras_->cameras()) {
            if (device.path == path)
                return QString::fromStdString(device.uid);
        }
        // An unlisted path gives an empty string, which would equal an empty cameraID(). Tests
        // therefore check the list as well.
        return {};
    }

    fakes::ModelRig rig_;
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<fakes::MemorySettings::State> state_ =
        std::make_shared<fakes::MemorySettings::State>();
    fakes::MemorySettings store_{state_};
    Demand demand_ = Demand::run;
    int losses_ = 0;
    std::vector<QString> reports_;
    std::unique_ptr<CameraModel> cameras_;
};

TEST_F(CameraModelTest, TheDemandStartsOrStopsTheChosenCamera) {
    cameras_->refreshCameras();
    ASSERT_EQ(cameras_->cameras().size(), 2u);
    EXPECT_EQ(cameras_->cameraID(), uidOf("/dev/video0"));
    EXPECT_TRUE(cameras_->canRecord());
    ASSERT_TRUE(waitFor([&] { return camera().status().running; }));

    demand_ = Demand::stop;
    // The demand is pulled through the hook, so changing demand_ tells the model nothing until it
    // asks again.
    cameras_->updateCamera();
    EXPECT_TRUE(waitFor([&] { return !camera().status().running; }));
    demand_ = Demand::standby;
    cameras_->updateCamera();
    // In standby the test asks only that a device is held, not that it runs.
    EXPECT_TRUE(waitFor([&] { return camera().status().deviceID.has_value(); }));
}

TEST_F(CameraModelTest, LosingTheChosenCameraSwitchesWithoutStoringAndTellsOnce) {
    cameras_->refreshCameras();
    const QString side = uidOf("/dev/video2");
    cameras_->setCameraID(side);
    EXPECT_EQ(state_->values.at(PersistedSettings::Key::cameraID), side);

    rig_.unplug("/dev/video2");
    ASSERT_TRUE(waitFor([&] { return cameras_->cameras().size() == 1; }));
    EXPECT_EQ(losses_, 1);
    EXPECT_EQ(cameras_->cameraID(), uidOf("/dev/video0"));
    // The switch to the front camera is temporary, so the setting still names the side camera.
    EXPECT_EQ(state_->values.at(PersistedSettings::Key::cameraID), side);
    // The camera may report its own error about the device that went; the loss is not told
    // while another camera takes over.
    const QString gone =
        QString::fromUtf8("A kamera lecsatlakozott. Csatlakoztasd újra, vagy válts loopra.");
    // Counting this exact text lets other reports pass without failing the test.
    EXPECT_EQ(std::count(reports_.begin(), reports_.end(), gone), 0);

    // With no camera left to take over, the second loss is both counted and reported: losses go
    // from 1 to 2, this message from 0 to 1.
    rig_.unplug("/dev/video0");
    ASSERT_TRUE(waitFor([&] { return cameras_->cameras().empty(); }));
    EXPECT_EQ(losses_, 2);
    EXPECT_EQ(std::count(reports_.begin(), reports_.end(), gone), 1);
    EXPECT_FALSE(cameras_->canRecord());
}

}  // namespace

}  // namespace tavorix::testing
