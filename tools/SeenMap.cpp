/*
 * Sorts the pixels of a room into three parts from a run of coverage pictures. Adding a frame
 * updates one flag a pixel and replaces the last picture, so memory does not grow with the number
 * of frames; the map is worked out from these two when asked for.
 */
#include "SeenMap.h"

namespace tavorix::tool {

SeenMap::Part SeenMap::partOf(int level) {
    // The borders lie midway, at 64 and 191: level 63 is never seen, 64 to 190 seen before, 191
    // and up in view.
    if (level < (neverSeen + seenBefore) / 2)
        return Part::neverSeen;
    return level < (seenBefore + inView) / 2 ? Part::seenBefore : Part::inView;
}

SeenMap::SeenMap(QSize size)
    : alwaysHidden_(size, QImage::Format_Grayscale8), last_(size, QImage::Format_Grayscale8) {
    alwaysHidden_.fill(255);
    last_.fill(0);
}

// The coverage must have one byte a pixel and be at least as large as the map, since it is read
// without a check.
void SeenMap::add(const QImage& coverage) {
    for (int y = 0; y < alwaysHidden_.height(); ++y) {
        const uchar* in = coverage.constScanLine(y);
        uchar* always = alwaysHidden_.scanLine(y);
        for (int x = 0; x < alwaysHidden_.width(); ++x) {
            // One frame below the limit clears the flag for good, as nothing sets it again.
            if (in[x] < hidden)
                always[x] = 0;
        }
    }
    last_ = coverage;
}

QImage SeenMap::map() const {
    QImage result(alwaysHidden_.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < result.height(); ++y) {
        const uchar* always = alwaysHidden_.constScanLine(y);
        const uchar* end = last_.constScanLine(y);
        uchar* out = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            out[x] = uchar(end[x] < hidden ? inView : always[x] ? neverSeen : seenBefore);
        }
    }
    return result;
}

}  // namespace tavorix::tool
