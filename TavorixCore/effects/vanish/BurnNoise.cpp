/*
 * Computes grey noise from coordinates alone, so equal arguments give equal bytes. Each byte sums
 * five octaves, and each octave blends four hashed lattice points.
 */
#include "effects/vanish/BurnNoise.h"

#include <algorithm>
#include <cmath>

namespace tavorix {

double BurnNoise::lattice(int ix, int iy, int octave, int period) {
    // The remainder of a negative number is negative in C++, so the period is added: row −1 of 6
    // gives 5.
    const auto row = std::uint32_t(((iy % period) + period) % period);
    std::uint32_t n =
        std::uint32_t(ix) * 374761393u + std::uint32_t(octave) * 1274126177u + row * 668265263u;
    n = (n ^ (n >> 13)) * 1274126177u;
    return double((n & 65535u) ^ (n >> 16)) / 65535;
}

double BurnNoise::smooth(double x, double y, int octave, int period) {
    const double fx0 = std::floor(x);
    const double fy0 = std::floor(y);
    const int ix = int(fx0);
    const int iy = int(fy0);
    const double fx = x - fx0;
    const double fy = y - fy0;
    // Smoothstep has zero slope at both ends, which hides creases at the lattice lines; 0.25
    // becomes 0.15625.
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const int up = (iy + 1) % period;
    const double a = lattice(ix, iy, octave, period);
    const double b = lattice(ix + 1, iy, octave, period);
    const double c = lattice(ix, up, octave, period);
    const double d = lattice(ix + 1, up, octave, period);
    const double bottom = a + (b - a) * sx;
    const double top = c + (d - c) * sx;
    return bottom + (top - bottom) * sy;
}

std::uint8_t BurnNoise::value(int k, int i, double rise, bool flames) {
    double sum = 0;
    double weight = 0.5;
    for (int o = 0; o < 5; ++o, weight /= 2) {
        // Frequency and period double together: 270 / 45 is 6 lattice rows in octave 0 and 12 in
        // octave 1, so every octave of the flames repeats at row 270.
        const double scale = double(1 << o);
        if (flames)
            sum += weight * smooth(k * scale / 15, i * scale / 45, o, 6 * (1 << o));
        else
            sum += weight * smooth(k * scale / 60, i * scale / 60, o, noWrap);
    }
    // The weights add up to 0.96875, hence 0.97; the gain then spreads values about 0.5, so 0.8
    // becomes 1.01 and is clamped.
    const double n = (sum / 0.97 - 0.5) * 1.7 + 0.5;
    const double v = std::clamp(n, 0.0, 1.0) * (1 - rise) + (1 - i / 269.0) * rise;
    return std::uint8_t(std::clamp(v, 0.0, 1.0) * 255);
}

std::optional<QImage> BurnNoise::picture(double rise, bool flames) {
    QImage grey(width, height, QImage::Format_Grayscale8);
    if (grey.isNull())
        return std::nullopt;
    for (int i = 0; i < height; ++i) {
        std::uint8_t* row = grey.scanLine(i);
        for (int k = 0; k < width; ++k)
            row[k] = value(k, i, rise, flames);
    }
    return grey;
}

}  // namespace tavorix
