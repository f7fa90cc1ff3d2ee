#include "effects/costumes/Astronaut.h"

#include <numbers>

#include "effects/costumes/Palette.h"

namespace tavorix::costumes {

using namespace palette;

namespace {

constexpr double degreesPerRadian = 180 / std::numbers::pi;

}  // namespace

void drawAstronautHead(Canvas& canvas) {
    // Side knobs.
    canvas.mirrored([&] {
        canvas.roundedRect(172, -44, 40, 112, 16, slate);
        canvas.roundedRect(200, -14, 22, 52, 8, slate);
    });
    // Helmet.
    canvas.ellipse(-190, -184, 380, 400, white);
    // Visor opening: the real face shows through it.
    const QPainterPath opening = Canvas::roundedRectPath(-144, -136, 288, 296, 118);
    canvas.hole(opening);
    canvas.stroke(opening, gold, 10);
    // Visor glass.
    canvas.fill(Canvas::roundedRectPath(-140, -132, 280, 288, 114),
                Canvas::srgb(0.45, 0.75, 1, 0.16));
    // Reflection: counter-clockwise from 1.9 to 2.7 radians in the y-up space (the painter's
    // angles turn the other way once y is flipped).
    const QRectF circle(-10 - 112, 20 - 112, 224, 224);
    QPainterPath reflection;
    reflection.arcMoveTo(circle, -1.9 * degreesPerRadian);
    reflection.arcTo(circle, -1.9 * degreesPerRadian, -(2.7 - 1.9) * degreesPerRadian);
    canvas.stroke(reflection, Canvas::srgb(1, 1, 1, 0.6), 12);
}

void drawAstronautBody(Canvas& canvas) {
    canvas.mirrored([&] {
        // The suit, its arm seam and a mission patch.
        canvas.polygon({{0, -170}, {280, -220}, {460, -330}, {520, -1300}, {0, -1300}}, white, 16);
        QPainterPath seam(QPointF(300, -250));
        seam.quadTo(390, -700, 380, -1300);
        canvas.stroke(seam, slate, 8);
        canvas.line({0, -900}, {470, -900}, slate, 14);
    });
    canvas.ellipse(200, -480, 84, 84, navy);
    canvas.ellipse(214, -466, 56, 56, orange);
    // Neck ring.
    QPainterPath ring(QPointF(-210, -190));
    ring.quadTo(0, -262, 210, -190);
    canvas.stroke(ring, slate, 40);
    // Chest box with its buttons and screen.
    canvas.roundedRect(-130, -540, 260, 190, 22, slate);
    canvas.ellipse(-100, -430, 44, 44, Canvas::srgb(1, 0.35, 0.32));
    canvas.ellipse(-36, -430, 44, 44, teal);
    canvas.roundedRect(28, -432, 80, 46, 8, glow);
}

}  // namespace tavorix::costumes
