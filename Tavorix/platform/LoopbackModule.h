#pragma once

#include <QString>
#include <QVersionNumber>
#include <vector>

#include "output/DeviceIo.h"

namespace tavorix {

// What the running system has of the v4l2loopback kernel module: whether a module file for the
// running kernel is installed, whether it is loaded, its version and its devices.
struct LoopbackModule {
    struct Device {
        int number = 0;  // /dev/video<number>
        QString label;
        bool exclusiveCaps = true;  // shows only one side at a time
        friend bool operator==(const Device&, const Device&) = default;
    };

    bool installed = false;
    bool loaded = false;
    QVersionNumber version;  // of the loaded module
    std::vector<Device> devices;

    bool hasDevice(const QString& label) const;
    // Devices can be added while loaded (v4l2loopback-ctl add): from version 0.13.
    bool offersDynamicDevices() const;

    // Looks at the system below `root`: lib/modules/<kernel release>/modules.dep and
    // modules.builtin, sys/module/v4l2loopback, and the device nodes through `io`.
    static LoopbackModule probe(DeviceIo& io, const QString& root = "/");
    static LoopbackModule probe();
};

}  // namespace tavorix
