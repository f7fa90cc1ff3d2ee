#pragma once

#include <optional>
#include <string>

#include "capture/CaptureFormat.h"

namespace tavorix {

// A camera as the device list shows it.
struct CaptureDevice {
    std::string uid;   // the stable /dev/v4l/by-id name, else the driver's bus info
    std::string name;  // the card label
    std::string path;  // the device node, /dev/videoN
    std::optional<CaptureFormat> format;  // what the camera side will use; none when denied
    bool accessDenied = false;            // the node refuses this user (EACCES)

    friend bool operator==(const CaptureDevice&, const CaptureDevice&) = default;
};

}  // namespace tavorix
