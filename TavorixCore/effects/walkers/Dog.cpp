/*
 * Describes the dog as an Animal, with its own tail, collar, tongue, snout and ear for
 * `drawAnimal` to call.
 */
#include "effects/walkers/Dog.h"

namespace tavorix::walkers {

namespace {

void tail(Canvas& canvas, const Animal& dog, double wag) {
    // The root stays put inside the body, which is painted later and covers it. Only the tip
    // moves, from (-118, 140) at wag -1 to (-98, 156) at 1.
    QPainterPath path(QPointF(-66, 98));
    path.quadTo(-106, 106, 10 * wag - 108, 8 * wag + 148);
    canvas.stroke(path, dog.main, 15);
}

void collar(Canvas& canvas, const Animal&, const Gait&) {
    // Flat ends stop the band at its end points; round ones would add 5 units at each.
    canvas.line({49, 125}, {92, 104}, Canvas::srgb(0.1, 0.72, 0.62), 10, Qt::FlatCap);
}

// The dog has no back ear; its tongue hangs out behind the head instead.
void tongue(Canvas& canvas, const Animal&, const Gait& gait) {
    // The snout, painted later, covers the tongue from 121 up.
    canvas.roundedRect(118, gait.walking ? 110 : 105, 15, 24, 7, Canvas::srgb(0.93, 0.42, 0.45));
}

void snout(Canvas& canvas, const Animal& dog, const Gait&) {
    canvas.roundedRect(98, 121, 56, 35, 16, dog.light);
    canvas.ellipse(138, 139, 20, 16, Animal::ink);
}

// A dark floppy ear.
void ear(Canvas& canvas, const Animal& dog, double swing) {
    QPainterPath path(QPointF(66, 184));
    // Swing moves only the hanging tip and the curve towards it; the two upper corners stay fixed
    // on the head.
    path.quadTo(34 - swing, 160, 52 - swing, 122);
    path.quadTo(82, 130, 86, 178);
    path.closeSubpath();
    canvas.fill(path, dog.dark);
}

}  // namespace

const Animal& dog() {
    static const Animal animal{
        .main = Canvas::srgb(0.8, 0.52, 0.25),
        .dark = Canvas::srgb(0.6, 0.36, 0.15),
        .light = Canvas::srgb(0.97, 0.89, 0.76),
        .legWidth = 19,
        .swing = 24,
        .footOffset = -10,
        .footWidth = 27,
        .body = {-78, 50, 152, 64},
        .bodyRadius = 32,
        .belly = {-36, 49, 92, 24},
        .neckWidth = 42,
        .head = {52, 118, 78, 72},
        .tail = tail,
        .collar = collar,
        .backEar = tongue,
        .snout = snout,
        .frontEar = ear,
    };
    return animal;
}

}  // namespace tavorix::walkers
