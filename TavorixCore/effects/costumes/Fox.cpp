/*
 * Paints the fox in layers, with paired parts given for the right side and mirrored. The ears go
 * first so that the head covers their bases, and the eye holes are cut after the dark eye patches,
 * which would otherwise fill them. The body is a half outline starting on x 0, with chest fur and
 * seams laid on top.
 */
#include "effects/costumes/Fox.h"

#include "effects/costumes/Palette.h"

namespace tavorix::costumes {

using namespace palette;

namespace {

// Darker than the palette's orange, so the seams stand out on the body.
const QColor fur = Canvas::srgb(0.75, 0.33, 0.08);

}  // namespace

void drawFoxHead(Canvas& canvas) {
    canvas.mirrored([&] {
        canvas.polygon({{34, 150}, {126, 92}, {136, 260}}, orange, 16);
        canvas.polygon({{72, 156}, {116, 128}, {122, 226}}, ink, 8);
    });
    canvas.polygon({{-104, 130},
                    {-40, 168},
                    {40, 168},
                    {104, 130},
                    {130, 20},
                    {40, -120},
                    {0, -150},
                    {-40, -120},
                    {-130, 20}},
                   orange, 22);
    canvas.mirrored([&] {
        canvas.polygon({{128, 14}, {84, -8}, {30, -22}, {8, -100}, {40, -116}}, white, 10);
    });
    canvas.polygon({{-26, -40}, {26, -40}, {20, -128}, {0, -142}, {-20, -128}}, white, 12);
    // Nose.
    canvas.ellipse(-24, -78, 48, 36, ink);
    // Starts at the nose's lower edge, y -78.
    canvas.line({0, -78}, {0, -108}, ink, 5);
    // Eyes and whiskers.
    canvas.mirrored([&] {
        canvas.polygon({{16, 22}, {52, 58}, {86, 44}, {56, 14}}, ink, 8);
        canvas.hole(Canvas::ellipsePath(25, 20, 46, 26));
        // Three whiskers fan out from one point; with the mirror, six.
        for (const double y : {-60.0, -76.0, -92.0})
            canvas.line({40, -86}, {126, y}, ink, 3);
    });
}

void drawFoxBody(Canvas& canvas) {
    canvas.mirrored([&] {
        canvas.polygon({{0, -170}, {240, -215}, {420, -320}, {460, -1300}, {0, -1300}}, orange, 16);
        // White chest fur.
        canvas.polygon({{0, -190}, {120, -250}, {150, -420}, {70, -600}, {0, -680}}, white, 16);
        // Fur seams.
        QPainterPath seam(QPointF(260, -330));
        // Zigzags outside the chest fur, which ends at x 150.
        seam.lineTo(300, -380);
        seam.lineTo(270, -430);
        seam.lineTo(320, -480);
        canvas.stroke(seam, fur, 8);
        QPainterPath lower(QPointF(200, -760));
        lower.lineTo(250, -820);
        lower.lineTo(210, -880);
        lower.lineTo(270, -950);
        canvas.stroke(lower, fur, 8);
    });
}

}  // namespace tavorix::costumes
