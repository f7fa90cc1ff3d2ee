/*
 * Paints the car from fixed shapes, with time shaking the body and the gait angle turning the
 * wheels. The wheels are drawn after the body and outside its raised block, so they overlap it and
 * stay on the ground while it bounces.
 */
#include "effects/walkers/Car.h"

#include <cmath>
#include <numbers>

namespace tavorix::walkers {

namespace {

const QColor body = Canvas::srgb(0.93, 0.27, 0.24);
const QColor trim = Canvas::srgb(0.68, 0.14, 0.15);
const QColor windows = Canvas::srgb(0.67, 0.9, 0.97);
const QColor tyres = Canvas::srgb(0.12, 0.13, 0.16);
const QColor hubs = Canvas::srgb(0.8, 0.83, 0.87);
const QColor headlight = Canvas::srgb(1, 0.93, 0.55);
const QColor tailLight = Canvas::srgb(1, 0.65, 0.2);

// How far each spoke reaches from the hub's centre.
constexpr double spoke = 14;
// Wheel turn per radian of gait; negative: clockwise while driving right.
constexpr double roll = -0.42;

}  // namespace

void drawCar(Canvas& canvas, double phase, double time) {
    // 22 radians a second make about 3.5 bounces a second, of 1.5 units each way.
    canvas.raised(1.5 * std::sin(22 * time), [&] {
        canvas.polygon({{-74, 84}, {-50, 140}, {36, 140}, {74, 84}}, body, 14);
        canvas.polygon({{-56, 88}, {-40, 128}, {-8, 128}, {-8, 88}}, windows, 4);
        canvas.polygon({{4, 88}, {4, 128}, {30, 128}, {56, 88}}, windows, 4);
        canvas.roundedRect(-122, 34, 244, 58, 24, body);
        canvas.roundedRect(-118, 34, 236, 16, 8, trim);
        canvas.roundedRect(-112, 62, 222, 6, 3, Canvas::srgb(1, 1, 1, 0.9));
        canvas.ellipse(100, 62, 22, 22, headlight);
        canvas.roundedRect(-122, 66, 12, 16, 4, tailLight);
    });
    // Tyres, hubs and spokes share the centres (-68, 30) and (68, 30), as in -98 + 30 = -68 and
    // -84 + 16 = -68; to move a wheel, change all three.
    canvas.ellipse(-98, 0, 60, 60, tyres);
    canvas.ellipse(38, 0, 60, 60, tyres);
    canvas.ellipse(-84, 14, 32, 32, hubs);
    canvas.ellipse(52, 14, 32, 32, hubs);
    const double g = roll * phase;
    for (const QPointF hub : {QPointF(-68, 30), QPointF(68, 30)}) {
        for (int i = 0; i < 3; ++i) {
            // Three lines through the centre, 60° apart, look like six spokes.
            const double angle = g + i * std::numbers::pi / 3;
            const QPointF reach(spoke * std::cos(angle), spoke * std::sin(angle));
            canvas.line(hub - reach, hub + reach, tyres, 4);
        }
    }
}

}  // namespace tavorix::walkers
