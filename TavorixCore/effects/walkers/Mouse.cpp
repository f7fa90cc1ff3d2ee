/*
 * Describes the mouse as an Animal, with its own tail, ears and snout for `drawAnimal` to call.
 */
#include "effects/walkers/Mouse.h"

namespace tavorix::walkers {

namespace {

// A long thin tail.
void tail(Canvas& canvas, const Animal& mouse, double wag) {
    QPainterPath path(QPointF(-66, 80));
    // The second control point moves against the tip, which bends the tail like a whip: wag 1 puts
    // them at 138 and 142, wag -1 at 158 and 114.
    path.cubicTo(-112, 46, -134, 148 - 10 * wag, -172, 14 * wag + 128);
    canvas.stroke(path, mouse.light, 7);
}

void backEar(Canvas& canvas, const Animal& mouse, const Gait&) {
    canvas.ellipse(84, 158, 72, 78, mouse.dark);
    canvas.ellipse(94, 168, 52, 58, mouse.light);
}

// A pointed snout with whiskers and a pink nose.
void snout(Canvas& canvas, const Animal& mouse, const Gait&) {
    // The triangle's base lies inside the head and has its colour, so no seam shows.
    canvas.fill(Canvas::polygonPath({{92, 176}, {160, 138}, {92, 120}}), mouse.main);
    for (const double y : {116.0, 128.0, 140.0})
        canvas.line({134, 138}, {168, y}, Animal::ink, 2);
    canvas.ellipse(150, 130, 17, 16, mouse.light);
}

// The big front ear swings back and forth while walking.
void frontEar(Canvas& canvas, const Animal& mouse, double swing) {
    // Both ellipses shift by the same amount, at most 2.4 for a swing of 6, which keeps the rim 11
    // wide.
    canvas.ellipse(20 - 0.4 * swing, 154, 82, 88, mouse.main);
    canvas.ellipse(31 - 0.4 * swing, 165, 60, 66, mouse.light);
}

}  // namespace

const Animal& mouse() {
    // Apart from `legWidth` the measures equal the dog's, but they are separate copies.
    static const Animal animal{
        .main = Canvas::srgb(0.62, 0.65, 0.72),
        .dark = Canvas::srgb(0.45, 0.48, 0.56),
        .light = Canvas::srgb(0.96, 0.74, 0.78),
        .legWidth = 13,
        .swing = 24,
        .footOffset = -10,
        .footWidth = 27,
        .body = {-78, 50, 152, 64},
        .bodyRadius = 32,
        .belly = {-36, 49, 92, 24},
        .neckWidth = 42,
        .head = {52, 118, 78, 72},
        .tail = tail,
        .backEar = backEar,
        .snout = snout,
        .frontEar = frontEar,
    };
    return animal;
}

}  // namespace tavorix::walkers
