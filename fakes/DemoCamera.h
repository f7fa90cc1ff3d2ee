#pragma once

#include <QImage>
#include <atomic>
#include <string>
#include <thread>

#include "fakes/FakeVideoDeviceLayer.h"

namespace tavorix::fakes {

// The demo's camera: a 1920 × 1080 YUYV camera plugged into a fake device layer and fed 30
// frames a second from its own thread with a person swaying in front of a room, so that the
// segmentation has someone to cut out.
class DemoCamera {
public:
    static constexpr const char* path = "/dev/video0";

    explicit DemoCamera(FakeVideoDeviceLayer& devices);
    ~DemoCamera();

    void start();
    void stop();

    // Frame n of the scene: the room and the person, as the camera sees it.
    static QImage scene(long n);

private:
    void run();

    FakeVideoDeviceLayer& devices_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace tavorix::fakes
