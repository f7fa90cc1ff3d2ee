// tavorix-tool vcam-list: the loopback devices found, their labels and the target each matches.
#include <cstdio>

#include "ToolCommand.h"
#include "output/SystemDeviceIo.h"
#include "output/VirtualCameraOutput.h"

namespace tavorix::tool {
namespace {

// Compares the whole label with each uid, so a label that merely contains one still gets "-".
const char* targetOf(const std::string& label) {
    if (label == VirtualCameraOutput::own.uid)
        return "own";
    if (label == VirtualCameraOutput::obs.uid)
        return "obs";
    return "-";
}

int listVirtualCameras(const std::vector<std::string>&) {
    if (VirtualCameraOutput::simulateMissing()) {
        std::printf("TAVORIX_SIMULATE_NO_CAMERA=1: minden virtuális kamera hiányzónak számít.\n");
    }
    // An empty list is reported but isn't a failure: the loop prints nothing and the command still
    // returns 0.
    const auto devices = VirtualCameraOutput::devices(*SystemDeviceIo::shared());
    if (devices.empty()) {
        std::printf("Nem található v4l2loopback eszköz (be van töltve a v4l2loopback modul?).\n");
    }
    for (const auto& device : devices) {
        // The quotes are joined to the label before padding, so they count towards the 34 columns.
        // The temporary string lives until printf returns, which keeps its c_str() valid.
        std::printf("%-14s %-34s target: %-3s  %s%s\n", device.path.c_str(),
                    ("\"" + device.label + "\"").c_str(), targetOf(device.label),
                    device.outputs ? "takes frames" : "held by another producer",
                    device.captures ? ", shows a camera" : "");
    }
    // Asked separately from the list above, so "none" can follow printed devices.
    const auto preferred = VirtualCameraOutput::available();
    std::printf("preferred: %s\n", preferred ? preferred->name.c_str() : "none");
    return 0;
}

const ToolCommand::Registration registration("vcam-list", "", listVirtualCameras);

}  // namespace
}  // namespace tavorix::tool
