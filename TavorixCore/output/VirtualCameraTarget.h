#pragma once

#include <string>

namespace tavorix {

// An identified virtual camera device, compared by value.
struct VirtualCameraTarget {
    std::string uid;
    std::string name;
    friend bool operator==(const VirtualCameraTarget&, const VirtualCameraTarget&) = default;
};

}  // namespace tavorix
