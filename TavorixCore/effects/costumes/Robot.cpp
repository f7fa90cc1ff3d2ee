/*
 * Paints the robot from plain boxes, circles and lines, back to front. No hole is cut, so the head
 * box covers the face. The antenna and ear pieces come first because the box hides their inner
 * ends: the antenna starts at y 180, while the box top is at 188.
 */
#include "effects/costumes/Robot.h"

#include "effects/costumes/Palette.h"

namespace tavorix::costumes {

using namespace palette;

namespace {

const QColor red = Canvas::srgb(1, 0.35, 0.32);

}  // namespace

void drawRobotHead(Canvas& canvas) {
    // Antenna.
    canvas.line({0, 180}, {0, 248}, slate, 9);
    canvas.ellipse(-18, 240, 36, 36, red);
    // Ear pieces.
    canvas.mirrored([&] {
        canvas.roundedRect(118, -34, 38, 96, 12, slate);
        canvas.roundedRect(140, -14, 10, 56, 5, teal);
    });
    // Head box with its band.
    canvas.roundedRect(-130, -148, 260, 336, 40, steel);
    canvas.roundedRect(-112, 150, 224, 14, 7, white);
    // Visor and eyes.
    canvas.roundedRect(-106, -18, 212, 104, 34, ink);
    canvas.mirrored([&] {
        // Both circles centre on (56, 34), halfway up the visor.
        canvas.ellipse(24, 2, 64, 64, teal);
        canvas.ellipse(37, 15, 38, 38, glow);
    });
    // Mouth with its teeth.
    canvas.roundedRect(-72, -106, 144, 52, 12, ink);
    // The teeth start at -62 and step by 27, so the fifth ends at 62 and the row is centred.
    for (int i = 0; i < 5; ++i)
        canvas.roundedRect(-62 + 27 * i, -96, 16, 32, 4, glow);
    // Rivets.
    for (const QPointF corner :
         {QPointF(-116, 116), QPointF(100, 116), QPointF(-116, -134), QPointF(100, -134)})
        canvas.ellipse(corner.x(), corner.y(), 16, 16, slate);
}

void drawRobotBody(Canvas& canvas) {
    canvas.mirrored([&] {
        // Torso and its seams.
        canvas.polygon({{0, -170}, {280, -220}, {440, -320}, {480, -1300}, {0, -1300}}, steel, 16);
        canvas.line({250, -420}, {280, -1300}, ink, 5);
        // Shoulder bolts.
        canvas.ellipse(300, -330, 110, 110, slate);
        canvas.ellipse(326, -304, 58, 58, white);
    });
    // 456 is the torso's half width at this height.
    canvas.line({-456, -720}, {456, -720}, ink, 5);
    // Collar.
    canvas.roundedRect(-100, -196, 200, 70, 14, slate);
    // Chest panel with its level bars and a red light.
    canvas.roundedRect(-190, -520, 380, 270, 26, ink);
    // Heights from a common base at -490; the tallest, 200, ends at -290, below the panel's top at
    // -250.
    const double bars[] = {120, 190, 90, 200, 140};
    for (int i = 0; i < 5; ++i)
        canvas.roundedRect(-150 + 64 * i, -490, 44, bars[i], 6, i % 2 == 0 ? yellow : teal);
    canvas.ellipse(130, -300, 30, 30, red);
}

}  // namespace tavorix::costumes
