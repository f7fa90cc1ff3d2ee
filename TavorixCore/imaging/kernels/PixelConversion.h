#pragma once

#include <cstdint>

namespace tavorix {

// Row conversions between stored 8-bit pixels and float RGBA (1 = 255). Writing clamps to
// 0…1 and rounds to the nearest value (halves up).
void bgraToFloat(const std::uint8_t* bgra, int count, float* rgba);
void rgbaToFloat(const std::uint8_t* rgba, int count, float* out);
void grayToFloat(const std::uint8_t* gray, int count, float* rgba);
void grayToPlane(const std::uint8_t* gray, int count, float* plane);
void bgraRedToPlane(const std::uint8_t* bgra, int count, float* plane);
// Red, green and blue of BGRA pixels into three planes.
void bgraToPlanes(const std::uint8_t* bgra, int count, float* red, float* green, float* blue);

void floatToBgra(const float* rgba, int count, std::uint8_t* bgra);
void floatToRgba(const float* rgba, int count, std::uint8_t* out);
void floatToRgbx(const float* rgba, int count, std::uint8_t* out);
void floatRedToGray(const float* rgba, int count, std::uint8_t* gray);

}  // namespace tavorix
