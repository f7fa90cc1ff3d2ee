#pragma once

#include <QImage>
#include <cstdint>
#include <optional>

namespace tavorix {

// The value noise of the burn: the order in which the picture burns and the flames' turbulence,
// made once at 480 × 270 and scaled up.
namespace BurnNoise {

constexpr int width = 480;
constexpr int height = 270;
// The vertical period of the order's lattice: far beyond the picture, so it never wraps.
constexpr int noWrap = 1 << 20;

// The lattice value (0…1) of integer point (ix, iy) for octave `octave`, the lattice repeating
// every `period` rows; 32-bit unsigned hashing.
double lattice(int ix, int iy, int octave, int period);
// Value noise between the lattice points, with smoothstep weights.
double smooth(double x, double y, int octave, int period);
// The byte of column k, row i (0 at the top) of the picture: five octaves of noise, sharpened,
// then `rise` of it given to a ramp from 1 at the top row to 0 at the bottom one. With
// `flames` the octaves are stretched upward and repeat every 270 rows.
std::uint8_t value(int k, int i, double rise, bool flames);
// The 480 × 270 grey picture of those bytes (rows from the top); none when it cannot be made.
std::optional<QImage> picture(double rise, bool flames);

}  // namespace BurnNoise

}  // namespace tavorix
