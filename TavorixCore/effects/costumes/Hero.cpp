/*
 * Paints the superhero: a mask with ringed eye openings, and a body layered as cape, suit, belt
 * and emblem. The face below the mask stays uncovered.
 */
#include "effects/costumes/Hero.h"

#include "effects/costumes/Palette.h"

namespace tavorix::costumes {

using namespace palette;

namespace {

const QColor blue = Canvas::srgb(0.18, 0.42, 0.9);

}  // namespace

void drawHeroHead(Canvas& canvas) {
    QPainterPath mask(QPointF(0, 70));
    // The outline is written out for both sides, the left retracing the right with x negated;
    // change them together.
    mask.cubicTo(44, 92, 92, 88, 134, 96);
    mask.cubicTo(126, -22, 44, -42, 0, -6);
    mask.cubicTo(-44, -42, -126, -22, -134, 96);
    mask.cubicTo(-92, 88, -44, 92, 0, 70);
    mask.closeSubpath();
    canvas.fill(mask, blue);
    // The ring's line reaches 2.5 units inwards, just short of the hole, which lies 3 units
    // inside.
    canvas.mirrored([&] { canvas.stroke(Canvas::ellipsePath(16, 12, 62, 40), yellow, 5); });
    canvas.mirrored([&] { canvas.hole(Canvas::ellipsePath(19, 15, 56, 34)); });
}

void drawHeroBody(Canvas& canvas) {
    canvas.mirrored([&] {
        // The cape behind the shoulders, then the suit.
        canvas.polygon({{160, -200}, {470, -290}, {640, -1300}, {300, -1300}}, crimson, 16);
        canvas.polygon({{0, -170}, {260, -215}, {430, -320}, {470, -1300}, {0, -1300}}, blue, 16);
    });
    // Belt.
    canvas.roundedRect(-462, -940, 924, 46, 10, yellow);
    // Emblem.
    canvas.polygon({{156, -310}, {0, -666}, {-156, -310}}, yellow, 10);
    canvas.polygon({{120, -330}, {0, -620}, {-120, -330}}, navy, 10);
}

}  // namespace tavorix::costumes
