/*
 * Paints the wiper arm as five overlapping shapes, measured from the pivot with y up.
 */
#include "effects/vanish/WiperArm.h"

#include "effects/Canvas.h"

namespace tavorix {

std::optional<QImage> WiperArm::bitmap() {
    const Shadow shadow{{6, -4}, 14, 0.5};
    return Canvas::bitmap(size, pivot, shadow, [](Canvas& c) {
        c.polygon({{-16, 0}, {16, 0}, {9, 900}, {-9, 900}}, Canvas::srgb(0.2, 0.22, 0.26), 4);
        c.roundedRect(-5, 10, 5, 880, 2, Canvas::srgb(0.32, 0.35, 0.4));
        // Ends 260 + 1260 = 1520 above the pivot, row 1540 of 1560; a longer one needs a taller
        // `size`.
        c.roundedRect(-14, 260, 28, 1260, 10, Canvas::srgb(0.13, 0.14, 0.17));
        c.roundedRect(12, 264, 12, 1252, 5, Canvas::srgb(0.04, 0.04, 0.05));
        c.roundedRect(-24, 850, 48, 80, 12, Canvas::srgb(0.45, 0.48, 0.54));
    });
}

}  // namespace tavorix
