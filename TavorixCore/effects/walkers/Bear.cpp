/*
 * Describes the bear as an Animal: its colours, its measures and the four part functions that
 * `drawAnimal` calls through it.
 */
#include "effects/walkers/Bear.h"

namespace tavorix::walkers {

namespace {

// A short round tail that bobs.
void tail(Canvas& canvas, const Animal& bear, double wag) {
    canvas.ellipse(-98, 2 * wag + 88, 30, 28, bear.dark);
}

void backEar(Canvas& canvas, const Animal& bear, const Gait&) {
    // Painted before the head, which hides its lower part.
    canvas.ellipse(104, 174, 30, 30, bear.dark);
}

void snout(Canvas& canvas, const Animal& bear, const Gait&) {
    canvas.roundedRect(104, 121, 48, 35, 16, bear.light);
    canvas.ellipse(134, 139, 20, 16, Animal::ink);
}

// Round ears do not swing.
void frontEar(Canvas& canvas, const Animal& bear, double) {
    // Painted after the head, so the whole ear shows.
    canvas.ellipse(48, 172, 36, 36, bear.main);
    canvas.ellipse(57, 180, 18, 18, bear.light);
}

}  // namespace

const Animal& bear() {
    // Built at the first call and shared afterwards. The initialisers must follow the order of
    // Animal's fields; `collar` is left out and so stays null.
    static const Animal animal{
        .main = Canvas::srgb(0.45, 0.29, 0.18),
        .dark = Canvas::srgb(0.31, 0.19, 0.11),
        .light = Canvas::srgb(0.8, 0.63, 0.45),
        .legWidth = 30,
        .swing = 18,
        .footOffset = -15,
        .footWidth = 36,
        .body = {-90, 46, 172, 88},
        .bodyRadius = 44,
        .belly = {-36, 46, 92, 24},
        .neckWidth = 58,
        .head = {46, 112, 92, 84},
        .tail = tail,
        .backEar = backEar,
        .snout = snout,
        .frontEar = frontEar,
    };
    return animal;
}

}  // namespace tavorix::walkers
