#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

#include "base/PixelBuffer.h"

namespace tavorix::fakes {

// Pictures for tests, benchmarks and the demo. Buffers are addressed as stored: row 0 at the top,
// colours premultiplied BGRA; colours are given and returned as QColor (red, green, blue).

// A BGRA buffer of one colour.
PixelBuffer solidBuffer(int width, int height, QColor colour);
// A one-channel mask: 255 inside the rectangle [x0, x1) × [y0, y1), 0 elsewhere.
PixelBuffer rectangleMask(int width, int height, int x0, int y0, int x1, int y1);
// A BGRA buffer holding a bitmap.
PixelBuffer bufferOf(const QImage& bitmap);
// A frame whose left half is `left` and right half `right`.
PixelBuffer halves(int width, int height, QColor left, QColor right);
// The stored colour of one pixel of a BGRA buffer, or invalid outside it.
QColor colourAt(const PixelBuffer& buffer, int x, int y);

// A picture of horizontal bands, top to bottom, each a fraction of the height.
struct Band {
    double fraction;
    QColor color;
};
QImage bandedPicture(int width, int height, const std::vector<Band>& bands);

// Saves a bitmap as JPEG; `quarterTurns` clockwise turns are recorded in its orientation tag
// (the stored pixels are turned back, so a viewer that honours the tag shows `upright`).
bool writeJpeg(const QImage& upright, const QString& path, int quarterTurns = 0);

// A valid baseline greyscale JPEG of any size, mid-grey everywhere, written without ever
// holding the picture: its entropy-coded data is a run of zero bytes.
bool writeHugeGreyJpeg(const QString& path, int width, int height);

// The colour of one pixel of a bitmap, or invalid outside it.
QColor colourAt(const QImage& image, int x, int y);
// True when both colours agree within `tolerance` per channel.
bool near(const QColor& a, const QColor& b, int tolerance = 24);

}  // namespace tavorix::fakes
