#pragma once

#include <QImage>
#include <QString>

#include "base/PixelBuffer.h"
#include "imaging/plan/RuleTable.h"
#include "imaging/recipe/Image.h"
#include "imaging/values/Rect.h"

namespace tavorix {

// Evaluates image recipes into pixels. Colour management is off: values are written as the
// recipe holds them (clamped to 0…1, rounded to 8 bits). Work is split across all cores; only
// the region asked for is computed, and a node shared by several consumers is evaluated once.
// A render runs with the rewrite rules given: unless told otherwise, the built-in ones as they
// stand when the render starts (after the recipe is made, which may register rules); with
// RuleTable::none() every node runs by its reference evaluation.
// Stateless: callable from any thread.
class RenderContext {
public:
    // Renders `bounds` (whole pixels) into target, whose size must equal the bounds' size:
    // BGRA gets premultiplied B, G, R, A; a one-channel buffer gets the red channel. The top row
    // of the buffer is the top of the bounds. False if the sizes do not match.
    static bool render(const Image& image, const Rect& bounds, const PixelBuffer& target);
    static bool render(const Image& image, const Rect& bounds, const PixelBuffer& target,
                       const RuleTable& rules);
    // An RGBA 8-bit premultiplied bitmap of the bounds.
    static QImage renderBitmap(const Image& image, const Rect& bounds);
    static QImage renderBitmap(const Image& image, const Rect& bounds, const RuleTable& rules);
    // JPEG of the bounds at quality 0…1 (sRGB, opaque); false when the file cannot be written.
    static bool writeJPEG(const Image& image, const Rect& bounds, const QString& path,
                          double quality);
};

}  // namespace tavorix
