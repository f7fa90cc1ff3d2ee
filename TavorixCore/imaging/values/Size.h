#pragma once

#include "base/OutputSize.h"

namespace tavorix {

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The size of every frame the system delivers.
inline constexpr Size outputSize{outputWidth, outputHeight};

}  // namespace tavorix
