#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <optional>

namespace tavorix {

// The windscreen-wiper arm of the wipe: a 160 × 1560 premultiplied RGBA bitmap of the arm
// pointing up, casting a soft shadow; none when the bitmap cannot be made.
namespace WiperArm {

constexpr QSize size{160, 1560};
// The pivot, from the bitmap's bottom left.
constexpr QPointF pivot{80, 20};

std::optional<QImage> bitmap();

}  // namespace WiperArm

}  // namespace tavorix
