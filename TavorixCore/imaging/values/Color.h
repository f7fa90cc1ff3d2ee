#pragma once

namespace tavorix {

// A premultiplied RGBA value in the 0…1 range of the stored 8-bit values (255 = 1). The
// pipeline does no colour conversion: these numbers are the stored values.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    // An sRGB colour given straight (not premultiplied); it is stored premultiplied.
    static Color srgb(float r, float g, float b, float a = 1) { return {r * a, g * a, b * a, a}; }

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace tavorix
