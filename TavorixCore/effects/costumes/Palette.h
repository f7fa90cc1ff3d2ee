/*
 * Holds the colours that the costume drawings take in with a using directive. They are inline, so
 * the whole program shares one object of each, and a reference to one, such as the clown's dots
 * keep, stays valid throughout the drawing.
 */
#pragma once

#include <QColor>

#include "effects/Canvas.h"

// The colours every costume drawing shares (opaque sRGB), each made once.
namespace tavorix::palette {

inline const QColor gold = Canvas::srgb(0.95, 0.74, 0.3);
inline const QColor crimson = Canvas::srgb(0.66, 0.1, 0.13);
inline const QColor maroon = Canvas::srgb(0.42, 0.05, 0.09);
inline const QColor steel = Canvas::srgb(0.66, 0.71, 0.77);
inline const QColor slate = Canvas::srgb(0.36, 0.41, 0.48);
inline const QColor ink = Canvas::srgb(0.09, 0.11, 0.15);
inline const QColor glow = Canvas::srgb(0.62, 0.97, 1);
inline const QColor white = Canvas::srgb(0.95, 0.96, 0.98);
inline const QColor orange = Canvas::srgb(0.93, 0.47, 0.14);
inline const QColor navy = Canvas::srgb(0.09, 0.22, 0.48);
inline const QColor teal = Canvas::srgb(0.08, 0.66, 0.62);
inline const QColor yellow = Canvas::srgb(1, 0.82, 0.25);

}  // namespace tavorix::palette
