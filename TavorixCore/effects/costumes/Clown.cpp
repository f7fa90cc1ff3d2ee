/*
 * Paints the clown from back to front: hair, white face, features and hat for the head; suit,
 * dots, ruff and buttons for the body. The eye holes are cut after the white face and the
 * diamonds, since paint laid later would cover them again. Colours that the shared palette lacks
 * are kept local.
 */
#include "effects/costumes/Clown.h"

#include <array>

#include "effects/costumes/Palette.h"

namespace tavorix::costumes {

using namespace palette;

namespace {

const QColor hair = Canvas::srgb(0.96, 0.33, 0.22);
// Local to this drawing: the robot's red and the hero's blue are different shades under the same
// names.
const QColor red = Canvas::srgb(0.93, 0.25, 0.3);
const QColor blue = Canvas::srgb(0.2, 0.55, 0.93);

}  // namespace

void drawClownHead(Canvas& canvas) {
    canvas.mirrored([&] {
        canvas.ellipse(78, 30, 100, 100, hair);
        canvas.ellipse(110, -16, 92, 92, hair);
        canvas.ellipse(100, -60, 80, 80, hair);
        canvas.ellipse(64, 80, 88, 88, hair);
    });
    // Face paint: the white face, the blue diamonds over the eyes and pink cheeks.
    canvas.ellipse(-116, -142, 232, 316, white);
    canvas.mirrored([&] {
        // The eye hole, 50 wide around x 46, later cuts through the 48 wide middle of this
        // diamond, leaving mainly its upper and lower points.
        canvas.polygon({{46, 104}, {70, 34}, {46, -24}, {22, 34}}, blue, 6);
        canvas.ellipse(60, -62, 44, 40, Canvas::srgb(1, 0.66, 0.68));
    });
    // Mouth.
    QPainterPath mouth(QPointF(-76, -52));
    // Both curves share their end points; a curve's middle is (start + 2 * control + end) / 4, so
    // at x 0 the mouth spans y -68 to -109 and the smile, at -91, fits inside.
    mouth.quadTo(0, -84, 76, -52);
    mouth.quadTo(0, -166, -76, -52);
    mouth.closeSubpath();
    canvas.fill(mouth, hair);
    QPainterPath smile(QPointF(-50, -74));
    smile.quadTo(0, -108, 50, -74);
    canvas.stroke(smile, white, 7);
    // Eye holes.
    canvas.mirrored([&] { canvas.hole(Canvas::ellipsePath(21, 17, 50, 30)); });
    // Nose.
    canvas.ellipse(-32, -44, 64, 62, Canvas::srgb(0.9, 0.12, 0.16));
    canvas.ellipse(-14, -2, 16, 12, Canvas::srgb(1, 1, 1, 0.75));
    // Hat.
    canvas.polygon({{-46, 168}, {46, 168}, {10, 300}}, teal, 10);
    canvas.ellipse(-14, 290, 48, 48, yellow);
    canvas.ellipse(-16, 200, 24, 24, yellow);
    canvas.ellipse(6, 236, 18, 18, yellow);
}

void drawClownBody(Canvas& canvas) {
    // The suit.
    canvas.mirrored([&] {
        canvas.polygon({{0, -170}, {250, -210}, {460, -320}, {520, -1300}, {0, -1300}}, white, 16);
    });
    // Dots.
    struct Dot {
        // The dot's centre; half of the size 68 is taken off when drawing because ellipse() wants
        // the corner.
        double x, y;
        const QColor& colour;
    };
    const std::array<Dot, 10> dots{{{-300, -420, red},
                                    {230, -470, blue},
                                    {-170, -620, yellow},
                                    {330, -690, teal},
                                    {-380, -820, blue},
                                    {170, -880, red},
                                    {-150, -1010, teal},
                                    {390, -1040, yellow},
                                    {-330, -1180, red},
                                    {140, -1220, blue}}};
    for (const Dot& dot : dots)
        canvas.ellipse(dot.x - 34, dot.y - 34, 68, 68, dot.colour);
    // The ruff around the neck, from the outside in, so that the middle lies on top.
    for (const double x : {-280.0, 280.0, -210.0, 210.0, -140.0, 140.0, -70.0, 70.0, 0.0}) {
        // A parabola that sags in the middle: y is -196 at x ±280, -233.5 at ±140 and -246 at 0.
        const double y = -196 - 50 * (1 - (x / 280) * (x / 280));
        const QPainterPath puff = Canvas::ellipsePath(x - 58, y - 48, 116, 96);
        canvas.fill(puff, white);
        canvas.stroke(puff, red, 6);
    }
    // Buttons.
    for (const double y : {-372.0, -502.0, -632.0})
        canvas.ellipse(-32, y, 64, 64, red);
}

}  // namespace tavorix::costumes
