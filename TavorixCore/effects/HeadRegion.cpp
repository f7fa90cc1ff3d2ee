/*
 * Places a square in a frame, cuts it out and converts face positions between the two. `find`
 * derives the square from a person mask and `around` from a known face; both keep it inside the
 * frame, as `of` requires. Squares are in frame pixels with rows counted downward, whereas faces
 * are y up, so each conversion between them flips the vertical axis.
 */
#include "effects/HeadRegion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/values/Size.h"

namespace tavorix {

std::optional<HeadRegion> HeadRegion::find(const PixelBuffer& mask, int frameWidth,
                                           int frameHeight) {
    // Rows are read below as one byte per pixel, which only this format guarantees, and the frame
    // height is used as a divisor.
    if (!mask || mask.format() != PixelBuffer::Format::OneComponent8 || frameWidth <= 0 ||
        frameHeight <= 0) {
        return std::nullopt;
    }
    const int columns = mask.width(), rows = mask.height();
    // Rounded up and at least one: a mask 256 columns wide needs 3 person pixels in a row.
    const int minimum = std::max(1, int(std::ceil(columns * minimumRowFraction)));
    const auto personIn = [&](int y) {
        const uint8_t* row = mask.row(y);
        return int(std::count_if(row, row + columns, [](uint8_t v) { return v >= personLevel; }));
    };
    int highest = 0;
    while (highest < rows && personIn(highest) < minimum)
        ++highest;
    if (highest == rows)
        return std::nullopt;

    // Limiting the side to both frame dimensions keeps the upper bounds of the clamps below from
    // going negative. A 1280 × 720 frame gives 360.
    const int side =
        std::min({frameWidth, frameHeight, int(std::lround(frameHeight * sideFraction))});
    // The mask may have another resolution than the frame, so the band is converted to mask rows:
    // with 180 mask rows for 720 pixels, a side of 360 gives a band of 45 rows.
    const double rowsPerPixel = double(rows) / frameHeight;
    const int bandRows = std::max(1, int(side * bandFraction * rowsPerPixel));
    const int bandEnd = std::min(rows, highest + bandRows);
    std::vector<int> inColumn(std::size_t(columns), 0);
    for (int y = highest; y < bandEnd; ++y) {
        const uint8_t* row = mask.row(y);
        for (int x = 0; x < columns; ++x)
            inColumn[std::size_t(x)] += row[x] >= personLevel;
    }
    // The heaviest run of occupied columns is the head; a raised hand or a narrow thing taken
    // for the person beside it weighs less.
    const int occupied = std::max(1, (bandEnd - highest) / 4);
    // The run is half-open, [runStart, runEnd). A column belongs to a run when the person fills at
    // least a quarter of the band's rows in it.
    int runStart = 0, runEnd = 0;
    long heaviest = 0;
    for (int x = 0; x < columns;) {
        if (inColumn[std::size_t(x)] < occupied) {
            ++x;
            continue;
        }
        const int start = x;
        long weight = 0;
        for (; x < columns && inColumn[std::size_t(x)] >= occupied; ++x)
            weight += inColumn[std::size_t(x)];
        // Strictly greater, so the leftmost of equally heavy runs wins.
        if (weight > heaviest) {
            heaviest = weight;
            runStart = start;
            runEnd = x;
        }
    }
    if (heaviest == 0)
        return std::nullopt;
    // The centre is the mean of the column centres weighted by their person pixels. Columns 10 and
    // 11 with equal counts give 11.0, which is 55 in a frame five times as wide as the mask.
    double sum = 0;
    for (int x = runStart; x < runEnd; ++x)
        sum += (x + 0.5) * inColumn[std::size_t(x)];
    const double centre = sum / double(heaviest) * frameWidth / columns;
    // The head's own top: the first row where its columns hold the person.
    const auto headIn = [&](int y) {
        const uint8_t* row = mask.row(y);
        return std::any_of(row + runStart, row + runEnd,
                           [](uint8_t v) { return v >= personLevel; });
    };
    // A raised hand can make `highest` lie above the head, so the search is repeated within the
    // run's columns alone.
    int headTop = highest;
    while (headTop < bandEnd && !headIn(headTop))
        ++headTop;
    const double silhouetteTop = headTop / rowsPerPixel;
    HeadRegion region;
    region.side = side;
    region.left = std::clamp(int(std::lround(centre - side / 2.0)), 0, frameWidth - side);
    // With a side of 360 and a silhouette starting at row 100, the square starts at row 64, unless
    // the frame's edge stops it.
    region.top =
        std::clamp(int(std::lround(silhouetteTop - side * marginFraction)), 0, frameHeight - side);
    return region;
}

HeadRegion HeadRegion::around(const Face& face, double faceWidths, int frameWidth,
                              int frameHeight) {
    const double perPixelX = frameWidth / outputSize.width;
    const double perPixelY = frameHeight / outputSize.height;
    // At least one pixel, so that a tiny face does not round to an empty square that `of` would
    // refuse.
    const double wanted = std::max(1.0, face.width * faceWidths * perPixelX);
    HeadRegion region;
    region.side = std::min({frameWidth, frameHeight, int(std::lround(wanted))});
    const double centreX = face.center.x * perPixelX;
    // Output pixels count upward and frame rows downward, hence the flip before scaling.
    const double centreY = (outputSize.height - face.center.y) * perPixelY;
    region.left =
        std::clamp(int(std::lround(centreX - region.side / 2.0)), 0, frameWidth - region.side);
    region.top =
        std::clamp(int(std::lround(centreY - region.side / 2.0)), 0, frameHeight - region.side);
    return region;
}

std::optional<PixelBuffer> HeadRegion::of(const PixelBuffer& frame) const {
    if (!frame || side <= 0 || left < 0 || top < 0 || left + side > frame.width() ||
        top + side > frame.height()) {
        return std::nullopt;
    }
    uint8_t* origin = frame.row(top) + std::size_t(left) * frame.bytesPerPixel();
    // The crop keeps the frame's row stride, as its rows lie inside the frame's. The callback
    // holds a copy of `frame` so that the shared pixels outlive the caller's buffer, and drops it
    // on release.
    return PixelBuffer::wrap(side, side, frame.format(), origin, frame.bytesPerRow(),
                             [keep = frame]() mutable { keep = PixelBuffer(); });
}

bool HeadRegion::contains(const DetectedFace& face, int frameWidth, int frameHeight) const {
    const double x = face.box.midX() * frameWidth;
    const double y = (1 - face.box.midY()) * frameHeight;
    // The left and top edges belong to the square, the right and bottom ones do not.
    return x >= left && x < left + side && y >= top && y < top + side;
}

DetectedFace HeadRegion::inFrame(const DetectedFace& face, int frameWidth, int frameHeight) const {
    // The region's bottom edge, in y-up frame pixels.
    const double bottom = frameHeight - (top + side);
    DetectedFace result = face;
    // For a square of side 250 at left 500 in a frame 1000 wide, a box at x 0.2 and 0.4 wide
    // becomes x 0.55 and width 0.1.
    result.box = {(left + face.box.x * side) / frameWidth,
                  (bottom + face.box.y * side) / frameHeight, face.box.width * side / frameWidth,
                  face.box.height * side / frameHeight};
    return result;
}

}  // namespace tavorix
