#pragma once

namespace tavorix {

// Four components, for colour-matrix vectors and kernel arguments.
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const Vec4&, const Vec4&) = default;
};

}  // namespace tavorix
