#pragma once

#include <QColor>
#include <QRectF>

#include "effects/Canvas.h"

namespace tavorix {

// One frame of a walker's motion: the gait angle (radians), the effect time (seconds) and
// whether it walks or stands still.
struct Gait {
    double phase = 0;
    double time = 0;
    bool walking = false;
};

// A four-legged walker seen from the side, facing right, its feet on the ground line y = 0 at
// the origin: its colours and measures, and the parts in which the animals differ. Rectangles
// are lower-left corner, width and height (y up).
struct Animal {
    // A part of the drawing in which the animals differ, drawn in the animal's own colours.
    using Part = void (*)(Canvas& canvas, const Animal& animal, const Gait& gait);
    // A part that moves by `swing`: the tail's wag (−1…1), the front ear's swing (units).
    using SwingingPart = void (*)(Canvas& canvas, const Animal& animal, double swing);

    // Eyes and noses.
    static inline const QColor ink = Canvas::srgb(0.16, 0.1, 0.07);
    static constexpr double footHeight = 17;

    QColor main;
    QColor dark;   // the far legs and far-side parts
    QColor light;  // belly, feet, muzzle
    double legWidth = 0;
    double swing = 0;  // how far a foot swings forward and back
    double footOffset = 0;
    double footWidth = 0;
    QRectF body;
    double bodyRadius = 0;
    QRectF belly;
    double neckWidth = 0;  // of the neck line from (52, 90) to (78, 132)
    QRectF head;

    SwingingPart tail = nullptr;
    Part collar = nullptr;  // optional
    Part backEar = nullptr;
    Part snout = nullptr;
    SwingingPart frontEar = nullptr;
};

// Draws `animal` in the pose of `gait`: the legs swing and lift with the phase, the body and
// head bob while walking, the head bobs gently while standing, the tail always wags and the eye
// blinks every 3.1 seconds.
void drawAnimal(Canvas& canvas, const Animal& animal, const Gait& gait);

}  // namespace tavorix
