#include "capture/CaptureFormat.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "base/OutputSize.h"
#include "capture/VideoDeviceLayer.h"

namespace tavorix {

namespace {

constexpr int fullWidth = outputWidth;
constexpr int fullHeight = outputHeight;
constexpr double fluentRate = 25.0;

bool isThirty(double rate) {
    return std::abs(rate - 30.0) < 0.5;
}

long area(const CaptureFormat& format) {
    return long(format.width) * long(format.height);
}

// Rates of 30 fps and above before slower ones; among the fast ones the slowest (no more
// frames than the output needs), among the slow ones the fastest.
std::tuple<int, double> rateRank(const CaptureFormat& format) {
    const double rate = format.frameRate();
    return rate >= 29.5 ? std::tuple{0, rate} : std::tuple{1, -rate};
}

struct Interval {
    uint32_t numerator;
    uint32_t denominator;
};

bool lessOrEqual(Interval a, Interval b) {
    return uint64_t(a.numerator) * b.denominator <= uint64_t(b.numerator) * a.denominator;
}

std::vector<Interval> intervalsOf(VideoDeviceLayer& layer, int fd, uint32_t pixelFormat, int width,
                                  int height) {
    std::vector<Interval> result;
    v4l2_frmivalenum interval{};
    interval.pixel_format = pixelFormat;
    interval.width = uint32_t(width);
    interval.height = uint32_t(height);
    for (interval.index = 0; layer.ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0;
         ++interval.index) {
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (interval.discrete.numerator && interval.discrete.denominator) {
                result.push_back({interval.discrete.numerator, interval.discrete.denominator});
            }
            continue;
        }
        const Interval fastest{interval.stepwise.min.numerator, interval.stepwise.min.denominator};
        const Interval slowest{interval.stepwise.max.numerator, interval.stepwise.max.denominator};
        const Interval thirty{1, 30};
        if (fastest.numerator && fastest.denominator)
            result.push_back(fastest);
        if (lessOrEqual(fastest, thirty) && lessOrEqual(thirty, slowest))
            result.push_back(thirty);
        if (slowest.numerator && slowest.denominator)
            result.push_back(slowest);
        break;
    }
    if (result.empty())
        result.push_back({0, 0});
    return result;
}

std::vector<std::pair<int, int>> sizesOf(VideoDeviceLayer& layer, int fd, uint32_t pixelFormat) {
    std::vector<std::pair<int, int>> result;
    v4l2_frmsizeenum size{};
    size.pixel_format = pixelFormat;
    for (size.index = 0; layer.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            result.emplace_back(int(size.discrete.width), int(size.discrete.height));
            continue;
        }
        const auto& range = size.stepwise;
        result.emplace_back(int(range.max_width), int(range.max_height));
        const bool fits = fullWidth >= int(range.min_width) && fullWidth <= int(range.max_width) &&
                          fullHeight >= int(range.min_height) &&
                          fullHeight <= int(range.max_height);
        const bool onStep =
            (range.step_width == 0 || (fullWidth - range.min_width) % range.step_width == 0) &&
            (range.step_height == 0 || (fullHeight - range.min_height) % range.step_height == 0);
        if (fits && onStep)
            result.emplace_back(fullWidth, fullHeight);
        break;
    }
    return result;
}

}  // namespace

double CaptureFormat::frameRate() const {
    if (intervalNumerator == 0 || intervalDenominator == 0)
        return 0;
    return double(intervalDenominator) / double(intervalNumerator);
}

bool CaptureFormat::isCompressed() const {
    return pixelFormat == V4L2_PIX_FMT_MJPEG || pixelFormat == V4L2_PIX_FMT_JPEG;
}

std::string CaptureFormat::description() const {
    char code[5] = {char(pixelFormat & 0xff), char((pixelFormat >> 8) & 0xff),
                    char((pixelFormat >> 16) & 0xff), char((pixelFormat >> 24) & 0xff), 0};
    char text[96];
    if (frameRate() > 0) {
        std::snprintf(text, sizeof text, "%s %d×%d %.4g fps", code, width, height, frameRate());
    } else {
        std::snprintf(text, sizeof text, "%s %d×%d", code, width, height);
    }
    return text;
}

bool CaptureFormat::isSupported(uint32_t pixelFormat) {
    return pixelFormat == V4L2_PIX_FMT_MJPEG || pixelFormat == V4L2_PIX_FMT_JPEG ||
           pixelFormat == V4L2_PIX_FMT_YUYV || pixelFormat == V4L2_PIX_FMT_NV12;
}

std::vector<CaptureFormat> CaptureFormat::offered(VideoDeviceLayer& layer, int fd) {
    std::vector<CaptureFormat> result;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (description.index = 0; layer.ioctl(fd, VIDIOC_ENUM_FMT, &description) == 0;
         ++description.index) {
        if (!isSupported(description.pixelformat))
            continue;
        for (auto [width, height] : sizesOf(layer, fd, description.pixelformat)) {
            if (width <= 0 || height <= 0)
                continue;
            for (Interval interval :
                 intervalsOf(layer, fd, description.pixelformat, width, height)) {
                result.push_back({description.pixelformat, width, height, interval.numerator,
                                  interval.denominator});
            }
        }
    }
    return result;
}

std::optional<CaptureFormat> CaptureFormat::choose(const std::vector<CaptureFormat>& formats) {
    auto best = [](const std::vector<CaptureFormat>& candidates) -> std::optional<CaptureFormat> {
        if (candidates.empty())
            return std::nullopt;
        return *std::min_element(candidates.begin(), candidates.end(),
                                 [](const CaptureFormat& a, const CaptureFormat& b) {
                                     return std::tuple{-area(a), rateRank(a), a.isCompressed()} <
                                            std::tuple{-area(b), rateRank(b), b.isCompressed()};
                                 });
    };
    // Full HD at 30 fps; else full HD at any fluent rate, before anything larger (decoding a
    // 4K picture costs a core); else the largest fluent size; else the largest.
    std::vector<CaptureFormat> fullThirty;
    std::vector<CaptureFormat> fullFluent;
    std::vector<CaptureFormat> fluent;
    for (const CaptureFormat& format : formats) {
        const bool full = format.width == fullWidth && format.height == fullHeight;
        if (full && isThirty(format.frameRate()))
            fullThirty.push_back(format);
        if (full && format.frameRate() >= fluentRate)
            fullFluent.push_back(format);
        if (format.frameRate() >= fluentRate)
            fluent.push_back(format);
    }
    using Tier = const std::vector<CaptureFormat>*;
    for (Tier tier : {Tier(&fullThirty), Tier(&fullFluent), Tier(&fluent), Tier(&formats)}) {
        if (auto chosen = best(*tier))
            return chosen;
    }
    return std::nullopt;
}

}  // namespace tavorix
