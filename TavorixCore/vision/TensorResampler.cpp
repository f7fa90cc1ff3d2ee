#include "vision/TensorResampler.h"

#include <algorithm>
#include <cmath>

namespace tavorix {

TensorResampler::TensorResampler(int tensorWidth, int tensorHeight, float low, float high)
    : tensorWidth_(tensorWidth), tensorHeight_(tensorHeight), low_(low), high_(high) {}

TensorResampler::Placement TensorResampler::fitted(int frameWidth, int frameHeight) const {
    if (frameWidth <= 0 || frameHeight <= 0)
        return {};
    const double scale =
        std::min(double(tensorWidth_) / frameWidth, double(tensorHeight_) / frameHeight);
    const int width = std::clamp(int(std::lround(frameWidth * scale)), 1, tensorWidth_);
    const int height = std::clamp(int(std::lround(frameHeight * scale)), 1, tensorHeight_);
    return {(tensorWidth_ - width) / 2, (tensorHeight_ - height) / 2, width, height};
}

TensorResampler::Taps TensorResampler::Taps::make(int sourceSize, int outputSize) {
    Taps taps;
    taps.sourceSize = sourceSize;
    taps.outputSize = outputSize;
    const double scale = double(sourceSize) / outputSize;
    for (int j = 0; j < outputSize; ++j) {
        taps.offset.push_back(int(taps.weights.size()));
        if (scale >= 1) {
            // The source interval this output pixel covers, each source pixel weighted by its
            // overlap with it.
            const double begin = j * scale;
            const double end = std::min<double>(sourceSize, (j + 1) * scale);
            const int first = int(std::floor(begin));
            taps.first.push_back(first);
            for (int i = first; i < sourceSize && i < end; ++i) {
                const double overlap = std::min<double>(i + 1, end) - std::max<double>(i, begin);
                taps.weights.push_back(float(overlap / scale));
            }
        } else {
            const double centre = (j + 0.5) * scale - 0.5;
            const int left = std::clamp(int(std::floor(centre)), 0, sourceSize - 1);
            const int right = std::min(left + 1, sourceSize - 1);
            const float fraction = float(std::clamp(centre - left, 0.0, 1.0));
            taps.first.push_back(left);
            if (right == left) {
                taps.weights.push_back(1);
            } else {
                taps.weights.push_back(1 - fraction);
                taps.weights.push_back(fraction);
            }
        }
    }
    taps.offset.push_back(int(taps.weights.size()));
    return taps;
}

const TensorResampler::Taps& TensorResampler::taps(Taps& cache, int sourceSize, int outputSize) {
    if (cache.sourceSize != sourceSize || cache.outputSize != outputSize) {
        cache = Taps::make(sourceSize, outputSize);
    }
    return cache;
}

bool TensorResampler::resample(const PixelBuffer& frame, const Placement& placement,
                               std::span<float> tensor) {
    if (!frame || frame.format() != PixelBuffer::Format::BGRA8 || frame.width() <= 0 ||
        frame.height() <= 0) {
        return false;
    }
    if (tensor.size() < std::size_t(tensorWidth_) * tensorHeight_ * 3 || placement.width <= 0 ||
        placement.height <= 0 || placement.x < 0 || placement.y < 0 ||
        placement.x + placement.width > tensorWidth_ ||
        placement.y + placement.height > tensorHeight_) {
        return false;
    }
    const Taps& across = taps(horizontal_, frame.width(), placement.width);
    const Taps& down = taps(vertical_, frame.height(), placement.height);
    const float scale = (high_ - low_) / 255.0f;
    std::fill(tensor.begin(), tensor.begin() + std::size_t(tensorWidth_) * tensorHeight_ * 3, low_);

    const std::size_t rowFloats = std::size_t(frame.width()) * 4;
    row_.resize(rowFloats);
    float* row = row_.data();
    for (int y = 0; y < placement.height; ++y) {
        std::fill(row_.begin(), row_.end(), 0.0f);
        for (int k = down.offset[y]; k < down.offset[y + 1]; ++k) {
            const uint8_t* source = frame.row(down.first[y] + (k - down.offset[y]));
            const float weight = down.weights[k];
            for (std::size_t x = 0; x < rowFloats; ++x)
                row[x] += weight * float(source[x]);
        }
        float* out =
            tensor.data() + (std::size_t(placement.y + y) * tensorWidth_ + placement.x) * 3;
        for (int x = 0; x < placement.width; ++x) {
            float blue = 0, green = 0, red = 0;
            const float* pixel = row + std::size_t(across.first[x]) * 4;
            for (int k = across.offset[x]; k < across.offset[x + 1]; ++k, pixel += 4) {
                const float weight = across.weights[k];
                blue += weight * pixel[0];
                green += weight * pixel[1];
                red += weight * pixel[2];
            }
            out[0] = low_ + red * scale;
            out[1] = low_ + green * scale;
            out[2] = low_ + blue * scale;
            out += 3;
        }
    }
    return true;
}

}  // namespace tavorix
