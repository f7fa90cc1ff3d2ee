#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

namespace tavorix::testing {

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

// The colour of one pixel of a decoded file, or invalid.
QColor pixelOf(const QImage& image, int x, int y);
// True when both colours agree within `tolerance` per channel.
bool near(const QColor& a, const QColor& b, int tolerance = 24);

}  // namespace tavorix::testing
