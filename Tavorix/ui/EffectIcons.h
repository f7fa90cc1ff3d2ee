#pragma once

#include <QImage>
#include <QString>

namespace tavorix {

// The menu pictures of the walkers and costumes: each case's own drawing, trimmed and scaled so
// that its longer side is 20 points, made once per process.
namespace EffectIcons {

// Device pixels a point in the stored pictures, so that they stay sharp on dense screens.
inline constexpr int pixelsPerPoint = 2;

// The picture cut to the smallest rectangle holding every pixel whose coverage is 21 or more
// (of 255); the picture unchanged when none reaches 21.
QImage trimmed(const QImage& picture);

// The picture for "walker/<raw>" or "costume/<raw>"; a null image when the case has none.
QImage picture(const QString& id);

// The address QML shows the picture of `id` by; empty when the case has none.
QString source(const QString& id);

}  // namespace EffectIcons

}  // namespace tavorix
