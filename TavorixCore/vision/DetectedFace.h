#pragma once

#include "imaging/values/Rect.h"

namespace tavorix {

// One face found in a frame.
struct DetectedFace {
    Rect box;          // normalised to the frame (0…1 both ways), origin at the bottom left
    double roll = 0;   // radians, counter-clockwise in the y-up picture; 0 for an upright face
    double score = 0;  // confidence, 0…1
};

}  // namespace tavorix
