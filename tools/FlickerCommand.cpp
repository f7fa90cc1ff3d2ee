#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "InputMovie.h"
#include "ToolCommand.h"

namespace tavorix::tool {
namespace {

const char* const usage = "usage: tavorix-tool flicker IN.mov\n";

// A pixel changes when one of its colour channels moves by more than this many levels; a
// frame pair flickers when more than 1 % of its pixels change.
constexpr int changeLevels = 8;
constexpr double flickerShare = 0.01;

// How many pixels of `b` differ from `a` by more than changeLevels in a colour channel.
long changedPixels(const PixelBuffer& a, const PixelBuffer& b) {
    long changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uint8_t* p = a.row(y);
        const uint8_t* q = b.row(y);
        for (int x = 0; x < a.width(); ++x, p += 4, q += 4) {
            if (std::abs(p[0] - q[0]) > changeLevels || std::abs(p[1] - q[1]) > changeLevels ||
                std::abs(p[2] - q[2]) > changeLevels)
                ++changed;
        }
    }
    return changed;
}

// How much a movie shimmers: of its pairs of successive frames, those in which more than 1 %
// of the pixels change by more than 8 levels in a colour channel.
int runFlicker(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    if (files.size() != 1 || files.size() != arguments.size()) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const auto reader = openInputMovie(files[0]);
    if (!reader)
        return 1;
    std::optional<PixelBuffer> previous;
    std::vector<double> shares;  // of the pixels changed, one a pair
    long flickering = 0;
    while (const auto frame = reader->next()) {
        if (previous) {
            if (previous->width() != frame->pixels.width() ||
                previous->height() != frame->pixels.height()) {
                std::fprintf(stderr, "A(z) %s képkockái nem egyforma méretűek.\n",
                             files[0].c_str());
                return 1;
            }
            const double pixels = double(frame->pixels.width()) * frame->pixels.height();
            shares.push_back(double(changedPixels(*previous, frame->pixels)) / pixels);
            if (shares.back() > flickerShare)
                ++flickering;
        }
        previous = frame->pixels;
    }
    if (!previous) {
        const auto failure = reader->failure();
        std::fprintf(stderr, "A(z) %s egyetlen képkockája sem használható%s%s\n", files[0].c_str(),
                     failure ? ": " : "", failure ? failure->description.toUtf8().constData() : "");
        return 1;
    }
    double median = 0;
    if (!shares.empty()) {
        const auto middle = shares.begin() + std::ptrdiff_t(shares.size() / 2);
        std::nth_element(shares.begin(), middle, shares.end());
        median = *middle;
    }
    std::printf(
        "flickering=%ld pairs=%zu median=%.2f%% (frame pairs with more than 1 %% of the "
        "pixels changed by more than %d levels; the median share changed)\n",
        flickering, shares.size(), 100 * median, changeLevels);
    return 0;
}

const ToolCommand::Registration registration(
    "flicker",
    "IN.mov  how many successive frame pairs change more than 1 % of the pixels by more than "
    "8 levels",
    runFlicker);

}  // namespace
}  // namespace tavorix::tool
