#pragma once

#include "imaging/values/Point.h"

namespace tavorix {

// The tracked face, in output pixels (y up).
struct Face {
    Point center;
    double width = 0;
    double roll = 0;  // radians
};

}  // namespace tavorix
