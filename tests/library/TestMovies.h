#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>

#include "base/PixelBuffer.h"

namespace tavorix::testing {

// A small H.264 QuickTime movie made by the tests: `frames` frames at `fps` from time 0, the
// track ending one frame after the last, each frame drawn by `draw` (in stored orientation),
// with `rotation` clockwise degrees written as the display rotation.
struct TestMovie {
    int width = 320;
    int height = 180;
    double fps = 30;
    int frames = 30;
    int rotation = 0;
    std::function<PixelBuffer(int index)> draw;

    bool write(const QString& path) const;
};

// A BGRA buffer holding a bitmap.
PixelBuffer bufferOf(const QImage& bitmap);
// A frame whose left half is `left` and right half `right`.
PixelBuffer halves(int width, int height, QColor left, QColor right);
// The colour of one pixel of a BGRA buffer.
QColor colourAt(const PixelBuffer& buffer, int x, int y);

}  // namespace tavorix::testing
