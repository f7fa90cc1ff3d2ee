/*
 * Draws a walker's picture: the gait values are gathered into one Gait, Canvas sets up a bitmap
 * with its foot point and shadow, and the drawing routine of the chosen walker fills it. The menu
 * icon takes the same path with a fixed pose, so it does not depend on a running animation.
 */
#include "effects/walkers/WalkerDrawing.h"

#include "effects/Canvas.h"
#include "effects/walkers/Bear.h"
#include "effects/walkers/Car.h"
#include "effects/walkers/Dog.h"
#include "effects/walkers/Mouse.h"

namespace tavorix {

namespace {

constexpr QSize pictureSize{400, 280};
constexpr QPointF footPoint{200, 40};
const Shadow walkerShadow{{0, -3}, 7, 0.45};

// The menu picture's pose: mid-stride, eyes open.
constexpr double iconPhase = 0.7;
constexpr double iconTime_s = 1;

// There is no default case: a new walker needs its own line here, or nothing is drawn for it.
void draw(Walker walker, const Gait& gait, Canvas& canvas) {
    switch (walker) {
        case Walker::dog:
            return drawAnimal(canvas, walkers::dog(), gait);
        case Walker::bear:
            return drawAnimal(canvas, walkers::bear(), gait);
        case Walker::mouse:
            return drawAnimal(canvas, walkers::mouse(), gait);
        case Walker::car:
            return walkers::drawCar(canvas, gait.phase, gait.time);
    }
}

}  // namespace

std::optional<QImage> drawWalker(Walker walker, double phase, double time, bool walking) {
    const Gait gait{phase, time, walking};
    return Canvas::bitmap(pictureSize, footPoint, walkerShadow,
                          [&](Canvas& canvas) { draw(walker, gait, canvas); });
}

std::optional<QImage> walkerIcon(Walker walker) {
    return drawWalker(walker, iconPhase, iconTime_s, true);
}

}  // namespace tavorix
