/*
 * Paints a four-legged walker from the measures in its Animal and the pose in its Gait, keeping
 * nothing between frames. Painting goes from back to front: far legs, tail, body, near legs, then
 * the head with its parts. The animal's own functions are called in between, so what each one
 * covers depends on its place in that order.
 */
#include "effects/walkers/Animal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavorix {

namespace {

constexpr double pi = std::numbers::pi;
// How high a foot lifts at most.
constexpr double lift = 15;
// The eye shuts for this long at the start of every blink period.
constexpr double blinkPeriod_s = 3.1;
constexpr double blink_s = 0.12;

void drawLeg(Canvas& canvas, const Animal& animal, const Gait& gait, double x, double angle,
             const QColor& colour) {
    // The foot is lifted while it swings forward and is on the ground while it moves back: angle 0
    // gives d = 0 and h = 15, π/2 gives d = swing and h = 0, π gives d = 0 and h = 0.
    const double d = gait.walking ? std::sin(angle) * animal.swing : 0;
    const double h = gait.walking ? std::max(std::cos(angle), 0.0) * lift : 0;
    QPainterPath leg(QPointF(x, 66));
    leg.quadTo(x + 0.2 * d - 5, 38 + h, x + d, 14 + h);
    canvas.stroke(leg, colour, animal.legWidth);
    canvas.ellipse(x + d + animal.footOffset, h, animal.footWidth, Animal::footHeight,
                   animal.light);
}

void drawEye(Canvas& canvas, double time) {
    if (std::fmod(time, blinkPeriod_s) < blink_s) {
        canvas.painter().fillRect(QRectF(100, 161, 12, 3), Animal::ink);
        return;
    }
    canvas.ellipse(100, 156, 12, 14, Animal::ink);
    canvas.ellipse(106, 163, 4, 4, Qt::white);
}

}  // namespace

void drawAnimal(Canvas& canvas, const Animal& animal, const Gait& gait) {
    const double bob = gait.walking ? std::abs(std::sin(gait.phase)) * 4 : 0;
    canvas.raised(bob, [&] {
        // Each far leg shares its phase with the near leg at the other end, so diagonal pairs step
        // together, half a cycle apart.
        drawLeg(canvas, animal, gait, -46, gait.phase + pi, animal.dark);
        drawLeg(canvas, animal, gait, 50, gait.phase, animal.dark);

        const double wag = std::sin((gait.walking ? 11 : 17) * gait.time);
        animal.tail(canvas, animal, wag);

        canvas.roundedRect(animal.body.x(), animal.body.y(), animal.body.width(),
                           animal.body.height(), animal.bodyRadius, animal.main);
        canvas.ellipse(animal.belly.x(), animal.belly.y(), animal.belly.width(),
                       animal.belly.height(), animal.light);
        canvas.line({52, 90}, {78, 132}, animal.main, animal.neckWidth);

        drawLeg(canvas, animal, gait, -58, gait.phase, animal.main);
        drawLeg(canvas, animal, gait, 40, gait.phase + pi, animal.main);
        // Only the collar may be null; the other parts are called without a test.
        if (animal.collar)
            animal.collar(canvas, animal, gait);

        // Walking, the head nods twice per gait cycle, once for each diagonal pair; this comes on
        // top of the body's bob.
        const double nod =
            gait.walking ? 3 * std::sin(2 * gait.phase) : 2 * std::sin(3 * gait.time);
        const double ears = gait.walking ? 6 * std::sin(2 * gait.phase + 1) : 0;
        canvas.raised(nod, [&] {
            animal.backEar(canvas, animal, gait);
            canvas.ellipse(animal.head.x(), animal.head.y(), animal.head.width(),
                           animal.head.height(), animal.main);
            animal.snout(canvas, animal, gait);
            drawEye(canvas, gait.time);
            animal.frontEar(canvas, animal, ears);
        });
    });
}

}  // namespace tavorix
