#include "effects/Shadow.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavorix {

namespace {

// A normalised Gaussian of standard deviation `sigma`, reaching three deviations each side.
std::vector<float> gaussian(double sigma) {
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> weights(std::size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-0.5 * i * i / (sigma * sigma));
        weights[std::size_t(i + radius)] = float(w);
        sum += w;
    }
    for (float& w : weights)
        w = float(w / sum);
    return weights;
}

// out[i] += in[i] × weight for i in [0, count), four at a time.
void addScaled(float* out, const float* in, float weight, int count) {
    const __m128 w = _mm_set1_ps(weight);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        _mm_storeu_ps(out + i,
                      _mm_add_ps(_mm_loadu_ps(out + i), _mm_mul_ps(_mm_loadu_ps(in + i), w)));
    }
    for (; i < count; ++i)
        out[i] += in[i] * weight;
}

}  // namespace

QImage Shadow::of(const QImage& layer) const {
    const int width = layer.width();
    const int height = layer.height();
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    if (shadow.isNull() || layer.format() != QImage::Format_ARGB32_Premultiplied)
        return shadow;
    shadow.fill(Qt::transparent);

    // The layer's alpha, and the box of its drawn pixels: only that box, grown by the blur's
    // reach, can cast a shadow.
    const auto w = std::size_t(width);
    std::vector<float> plane(w * std::size_t(height));
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        float* out = plane.data() + std::size_t(y) * w;
        for (int x = 0; x < width; ++x) {
            const int a = qAlpha(row[x]);
            out[x] = float(a);
            if (a != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return shadow;

    int x0 = left, x1 = right, y0 = top, y1 = bottom;
    if (blur > 0) {
        const std::vector<float> weights = gaussian(blur / 2);
        const int radius = int(weights.size() / 2);
        x0 = std::max(0, left - radius);
        x1 = std::min(width - 1, right + radius);
        y0 = std::max(0, top - radius);
        y1 = std::min(height - 1, bottom + radius);
        // Across: each drawn row through a zero-padded copy, one tap at a time.
        std::vector<float> across(plane.size(), 0.0f);
        std::vector<float> padded(w + 2 * std::size_t(radius), 0.0f);
        for (int y = top; y <= bottom; ++y) {
            const float* in = plane.data() + std::size_t(y) * w;
            std::copy(in, in + width, padded.begin() + radius);
            float* out = across.data() + std::size_t(y) * w;
            for (std::size_t k = 0; k < weights.size(); ++k)
                addScaled(out + x0, padded.data() + k + x0, weights[k], x1 - x0 + 1);
        }
        // Down: each row of the grown box from the drawn rows within reach.
        std::fill(plane.begin(), plane.end(), 0.0f);
        for (int y = y0; y <= y1; ++y) {
            float* out = plane.data() + std::size_t(y) * w;
            for (int j = std::max(top, y - radius); j <= std::min(bottom, y + radius); ++j) {
                addScaled(out + x0, across.data() + std::size_t(j) * w + x0,
                          weights[std::size_t(j - y + radius)], x1 - x0 + 1);
            }
        }
    }

    // The offset is y up; rows count downward.
    const int dx = int(std::lround(offset.x()));
    const int dy = int(std::lround(-offset.y()));
    const auto scale = float(alpha);
    for (int y = std::max(0, y0 + dy); y <= std::min(height - 1, y1 + dy); ++y) {
        const float* in = plane.data() + std::size_t(y - dy) * w;
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = std::max(0, x0 + dx); x <= std::min(width - 1, x1 + dx); ++x) {
            const auto a = unsigned(std::clamp(in[x - dx] * scale, 0.0f, 255.0f) + 0.5f);
            out[x] = a << 24;
        }
    }
    return shadow;
}

}  // namespace tavorix
