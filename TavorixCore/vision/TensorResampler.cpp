#include "vision/TensorResampler.h"

#include <algorithm>
#include <cmath>

namespace tavorix {

namespace {

// out = Σ weights[k] × rows[k], element by element. Blocks of a fixed length, summed over all
// rows before they are stored, let the compiler vectorise it at -O2 and keep the sums in
// registers.
void weightedSum(float* __restrict out, const uint8_t* const* rows, const float* weights, int count,
                 std::size_t length) {
    constexpr std::size_t block = 16;
    std::size_t i = 0;
    for (; i + block <= length; i += block) {
        float sum[block] = {};
        for (int k = 0; k < count; ++k) {
            const uint8_t* __restrict source = rows[k] + i;
            const float weight = weights[k];
            for (std::size_t j = 0; j < block; ++j)
                sum[j] += weight * float(source[j]);
        }
        for (std::size_t j = 0; j < block; ++j)
            out[i + j] = sum[j];
    }
    for (; i < length; ++i) {
        float sum = 0;
        for (int k = 0; k < count; ++k)
            sum += weights[k] * float(rows[k][i]);
        out[i] = sum;
    }
}

// The same where every row but the first and the last has the same weight (area averaging):
// the inner rows are added as 16-bit integers, exactly, and weighted once.
void evenWeightedSum(float* __restrict out, const uint8_t* const* rows, const float* weights,
                     int count, std::size_t length) {
    constexpr std::size_t block = 16;
    const float first = weights[0], inner = weights[1], last = weights[count - 1];
    std::size_t i = 0;
    for (; i + block <= length; i += block) {
        uint16_t sum[block] = {};
        for (int k = 1; k + 1 < count; ++k) {
            const uint8_t* __restrict source = rows[k] + i;
            for (std::size_t j = 0; j < block; ++j)
                sum[j] = uint16_t(sum[j] + source[j]);
        }
        const uint8_t* __restrict top = rows[0] + i;
        const uint8_t* __restrict bottom = rows[count - 1] + i;
        for (std::size_t j = 0; j < block; ++j) {
            out[i + j] = first * float(top[j]) + inner * float(sum[j]) + last * float(bottom[j]);
        }
    }
    if (i < length) {
        std::vector<const uint8_t*> tail(rows, rows + count);
        for (auto& row : tail)
            row += i;
        weightedSum(out + i, tail.data(), weights, count, length - i);
    }
}

// Whether evenWeightedSum computes this sum.
bool isEven(const float* weights, int count) {
    if (count < 3 || count > 258)
        return false;
    for (int k = 2; k + 1 < count; ++k) {
        if (weights[k] != weights[1])
            return false;
    }
    return true;
}

}  // namespace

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
        const int count = down.offset[y + 1] - down.offset[y];
        rows_.resize(std::size_t(count));
        for (int k = 0; k < count; ++k)
            rows_[std::size_t(k)] = frame.row(down.first[y] + k);
        const float* weights = down.weights.data() + down.offset[y];
        if (isEven(weights, count)) {
            evenWeightedSum(row, rows_.data(), weights, count, rowFloats);
        } else {
            weightedSum(row, rows_.data(), weights, count, rowFloats);
        }
        float* out =
            tensor.data() + (std::size_t(placement.y + y) * tensorWidth_ + placement.x) * 3;
        for (int x = 0; x < placement.width; ++x) {
            // B, G, R, A summed together: four lanes of one vector.
            float sum[4] = {};
            const float* pixel = row + std::size_t(across.first[x]) * 4;
            for (int k = across.offset[x]; k < across.offset[x + 1]; ++k, pixel += 4) {
                const float weight = across.weights[k];
                for (int c = 0; c < 4; ++c)
                    sum[c] += weight * pixel[c];
            }
            out[0] = low_ + sum[2] * scale;
            out[1] = low_ + sum[1] * scale;
            out[2] = low_ + sum[0] * scale;
            out += 3;
        }
    }
    return true;
}

}  // namespace tavorix
