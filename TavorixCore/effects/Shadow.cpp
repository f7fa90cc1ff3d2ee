#include "effects/Shadow.h"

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

}  // namespace

QImage Shadow::of(const QImage& layer) const {
    const int width = layer.width();
    const int height = layer.height();
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    if (shadow.isNull() || layer.format() != QImage::Format_ARGB32_Premultiplied)
        return shadow;
    shadow.fill(Qt::transparent);

    std::vector<float> plane(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        float* out = plane.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = float(qAlpha(row[x]));
    }
    if (blur > 0) {
        const std::vector<float> weights = gaussian(blur / 2);
        const int radius = int(weights.size() / 2);
        std::vector<float> across(plane.size(), 0.0f);
        for (int y = 0; y < height; ++y) {
            const float* in = plane.data() + std::size_t(y) * std::size_t(width);
            float* out = across.data() + std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x) {
                const int from = std::max(0, x - radius);
                const int to = std::min(width - 1, x + radius);
                float sum = 0;
                for (int i = from; i <= to; ++i)
                    sum += in[i] * weights[std::size_t(i - x + radius)];
                out[x] = sum;
            }
        }
        std::fill(plane.begin(), plane.end(), 0.0f);
        for (int y = 0; y < height; ++y) {
            float* out = plane.data() + std::size_t(y) * std::size_t(width);
            const int from = std::max(0, y - radius);
            const int to = std::min(height - 1, y + radius);
            for (int j = from; j <= to; ++j) {
                const float w = weights[std::size_t(j - y + radius)];
                const float* in = across.data() + std::size_t(j) * std::size_t(width);
                for (int x = 0; x < width; ++x)
                    out[x] += in[x] * w;
            }
        }
    }

    // The offset is y up; rows count downward.
    const int dx = int(std::lround(offset.x()));
    const int dy = int(std::lround(-offset.y()));
    for (int y = std::max(0, dy); y < std::min(height, height + dy); ++y) {
        const float* in = plane.data() + std::size_t(y - dy) * std::size_t(width);
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = std::max(0, dx); x < std::min(width, width + dx); ++x) {
            const int a = int(std::lround(std::clamp(in[x - dx] * float(alpha), 0.0f, 255.0f)));
            out[x] = qRgba(0, 0, 0, a);
        }
    }
    return shadow;
}

}  // namespace tavorix
