#pragma once

#include "effects/Canvas.h"

namespace tavorix::walkers {

// The car, side view facing right, its tyres on the ground line y = 0 at the origin: the body
// bounces at effect time `time` (seconds) and the wheels roll clockwise with the gait angle
// `phase` (radians).
void drawCar(Canvas& canvas, double phase, double time);

}  // namespace tavorix::walkers
