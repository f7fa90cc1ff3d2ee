#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "InputMovie.h"
#include "SeenMap.h"
#include "ToolCommand.h"

namespace tavorix::tool {
namespace {

const char* const usage =
    "usage: tavorix-tool room-check OUT.mov ROOM.png SEEN.png [--from S]\n"
    "  OUT.mov: the effects of a walk motion-movie with a vanish; ROOM.png, SEEN.png: its true\n"
    "  room and seen map; S: the first second measured (once the person is gone).\n"
    "  seen: the mean level difference to the room where it was seen before (in-view: the same\n"
    "  where the room is in view at the end, the floor of noise and coding); never-seen: the\n"
    "  largest channel's mean off the room's within 30 px around that part; flat: the share of\n"
    "  the two whose 9 x 9 luma spreads by less than 2 levels (room-flat: the room's own)\n";

// The room around the never-seen part: this far from it, in pixels either way.
constexpr int band_px = 30;
// A revealed pixel is flat when the luma of the 9 × 9 pixels around it spreads by less than
// this many levels (standard deviation): a fill without the room's texture or noise.
constexpr int flatReach_px = 4;
constexpr double flat_levels = 2;

// Where a map is set, one flag a pixel, rows from the top.
struct Area {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> set;

    bool at(int x, int y) const { return set[std::size_t(y) * std::size_t(width) + x] != 0; }
    long count() const { return long(std::count(set.begin(), set.end(), 1)); }
};

Area areaOf(const QImage& map, SeenMap::Part part) {
    Area area{map.width(), map.height(), {}};
    area.set.resize(std::size_t(map.width()) * std::size_t(map.height()));
    for (int y = 0; y < map.height(); ++y) {
        const uchar* level = map.constScanLine(y);
        for (int x = 0; x < map.width(); ++x)
            area.set[std::size_t(y) * std::size_t(map.width()) + x] =
                SeenMap::partOf(level[x]) == part;
    }
    return area;
}

// The flags dilated by `reach` along one direction: set where a flag within `reach` either way
// is; `lines` lines of `length` flags, `step` apart along a line and `lineStep` between lines.
std::vector<uint8_t> dilated(const std::vector<uint8_t>& in, int reach, int lines, int length,
                             std::size_t step, std::size_t lineStep) {
    std::vector<uint8_t> out(in.size());
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int i) { return std::size_t(line) * lineStep + std::size_t(i) * step; };
        int count = 0;  // of the flags set from i − reach to i + reach
        for (int i = -reach; i < length; ++i) {
            if (i + reach < length && in[at(i + reach)])
                ++count;
            if (i - reach - 1 >= 0 && in[at(i - reach - 1)])
                --count;
            if (i >= 0)
                out[at(i)] = count > 0;
        }
    }
    return out;
}

// The pixels within `reach` (either way, in x and in y) of the area, outside it.
Area bandAround(const Area& area, int reach) {
    const std::size_t w = std::size_t(area.width);
    const auto rows = dilated(area.set, reach, area.height, area.width, 1, w);
    auto band = dilated(rows, reach, area.width, area.height, w, 1);
    for (std::size_t i = 0; i < band.size(); ++i)
        band[i] = band[i] && !area.set[i];
    return {area.width, area.height, std::move(band)};
}

using Means = std::array<double, 3>;  // blue, green, red

Means meansOver(const QImage& picture, const Area& area) {
    Means sums{};
    long count = 0;
    for (int y = 0; y < area.height; ++y) {
        const uchar* p = picture.constScanLine(y);
        for (int x = 0; x < area.width; ++x) {
            if (!area.at(x, y))
                continue;
            for (int c = 0; c < 3; ++c)
                sums[std::size_t(c)] += p[4 * x + c];
            ++count;
        }
    }
    for (double& sum : sums)
        sum /= double(std::max(count, 1L));
    return sums;
}

// The luma of a BGRA row pointer's pixel x.
double luma(const uint8_t* row, int x) {
    return 0.114 * row[4 * x] + 0.587 * row[4 * x + 1] + 0.299 * row[4 * x + 2];
}

// How many pixels of the area have a flat neighbourhood in the BGRA picture.
long flatPixels(const uint8_t* pixels, std::size_t bytesPerRow, const Area& area) {
    // Running sums of the luma and its square over the picture, one row and column of zeros
    // in front.
    const std::size_t w = std::size_t(area.width) + 1;
    std::vector<double> sum(w * std::size_t(area.height + 1)), square(sum.size());
    for (int y = 0; y < area.height; ++y) {
        const uint8_t* row = pixels + std::size_t(y) * bytesPerRow;
        double rowSum = 0, rowSquare = 0;
        for (int x = 0; x < area.width; ++x) {
            const double l = luma(row, x);
            rowSum += l;
            rowSquare += l * l;
            const std::size_t i = std::size_t(y + 1) * w + std::size_t(x + 1);
            sum[i] = sum[i - w] + rowSum;
            square[i] = square[i - w] + rowSquare;
        }
    }
    const auto boxed = [w](const std::vector<double>& s, int x0, int y0, int x1, int y1) {
        return s[std::size_t(y1) * w + std::size_t(x1)] - s[std::size_t(y0) * w + std::size_t(x1)] -
               s[std::size_t(y1) * w + std::size_t(x0)] + s[std::size_t(y0) * w + std::size_t(x0)];
    };
    long flat = 0;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            if (!area.at(x, y))
                continue;
            const int x0 = std::max(0, x - flatReach_px),
                      x1 = std::min(area.width, x + flatReach_px + 1);
            const int y0 = std::max(0, y - flatReach_px),
                      y1 = std::min(area.height, y + flatReach_px + 1);
            const double n = double(x1 - x0) * (y1 - y0);
            const double mean = boxed(sum, x0, y0, x1, y1) / n;
            const double variance = boxed(square, x0, y0, x1, y1) / n - mean * mean;
            if (variance < flat_levels * flat_levels)
                ++flat;
        }
    }
    return flat;
}

QImage readPicture(const std::string& path, QImage::Format format) {
    const QImage picture(QString::fromStdString(path));
    if (picture.isNull())
        std::fprintf(stderr, "Nem sikerült beolvasni a képet: %s\n", path.c_str());
    return picture.isNull() ? picture : picture.convertToFormat(format);
}

// What a vanish shows where the person of a walk movie stood, against the true room: where the
// room was seen before, the mean level difference (and, for comparison, where it is in view); where
// it never was, how far the mean of what is shown lies from the room around it; over all of it, how
// much is flat.
int runRoomCheck(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    const auto from = numberOption(arguments, "from", 0);
    if (files.size() != 3 || !from) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const QImage room = readPicture(files[1], QImage::Format_ARGB32);
    const QImage map = readPicture(files[2], QImage::Format_Grayscale8);
    if (room.isNull() || map.isNull())
        return 1;
    if (room.size() != map.size()) {
        std::fprintf(stderr, "A szoba képe és a látott részek térképe nem egyforma méretű.\n");
        return 1;
    }
    const Area seen = areaOf(map, SeenMap::Part::seenBefore);
    const Area never = areaOf(map, SeenMap::Part::neverSeen);
    const Area inView = areaOf(map, SeenMap::Part::inView);
    Area revealed = seen;
    for (std::size_t i = 0; i < revealed.set.size(); ++i)
        revealed.set[i] = seen.set[i] || never.set[i];
    const Means around = meansOver(room, bandAround(never, band_px));
    const auto reader = openInputMovie(files[0]);
    if (!reader)
        return 1;
    long frames = 0, flat = 0;
    double seenDifference = 0, inViewDifference = 0;
    Means neverSums{};
    while (const auto frame = reader->next()) {
        if (frame->time < *from - 1e-6)
            continue;
        const PixelBuffer& pixels = frame->pixels;
        if (pixels.width() != room.width() || pixels.height() != room.height()) {
            std::fprintf(stderr, "A(z) %s képkockái nem akkorák, mint a szoba képe.\n",
                         files[0].c_str());
            return 1;
        }
        for (int y = 0; y < room.height(); ++y) {
            const uint8_t* p = pixels.row(y);
            const uchar* r = room.constScanLine(y);
            for (int x = 0; x < room.width(); ++x) {
                if (seen.at(x, y) || inView.at(x, y)) {
                    double& difference = seen.at(x, y) ? seenDifference : inViewDifference;
                    for (int c = 0; c < 3; ++c)
                        difference += std::abs(int(p[4 * x + c]) - int(r[4 * x + c]));
                } else if (never.at(x, y)) {
                    for (int c = 0; c < 3; ++c)
                        neverSums[std::size_t(c)] += p[4 * x + c];
                }
            }
        }
        flat += flatPixels(pixels.data(), pixels.bytesPerRow(), revealed);
        ++frames;
    }
    if (frames == 0) {
        std::fprintf(stderr, "A(z) %s filmnek nincs képkockája a(z) %g. másodperctől.\n",
                     files[0].c_str(), *from);
        return 1;
    }
    const long seenCount = seen.count(), neverCount = never.count(), inViewCount = inView.count(),
               revealedCount = revealed.count();
    std::printf("frames=%ld", frames);
    if (seenCount > 0)
        std::printf(" seen=%.2f", seenDifference / (3.0 * double(seenCount) * double(frames)));
    if (inViewCount > 0)
        std::printf(" in-view=%.2f",
                    inViewDifference / (3.0 * double(inViewCount) * double(frames)));
    if (neverCount > 0) {
        double off = 0;
        for (std::size_t c = 0; c < 3; ++c)
            off = std::max(
                off, std::abs(neverSums[c] / (double(neverCount) * double(frames)) - around[c]));
        std::printf(" never-seen=%.2f", off);
    }
    if (revealedCount > 0) {
        const long roomFlat =
            flatPixels(room.constBits(), std::size_t(room.bytesPerLine()), revealed);
        std::printf(" flat=%.2f%% room-flat=%.2f%%",
                    100.0 * double(flat) / (double(revealedCount) * double(frames)),
                    100.0 * double(roomFlat) / double(revealedCount));
    }
    std::printf(" (seen before %ld px, never seen %ld px)\n", seenCount, neverCount);
    return 0;
}

const ToolCommand::Registration registration(
    "room-check",
    "OUT.mov ROOM.png SEEN.png [--from S]  what a vanish shows where a walk movie's person "
    "stood: off the true room where it was seen, off the room around it where not, how flat",
    runRoomCheck);

}  // namespace
}  // namespace tavorix::tool
