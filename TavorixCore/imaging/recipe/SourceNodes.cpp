#include "imaging/recipe/SourceNodes.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imaging/kernels/PixelConversion.h"
#include "imaging/kernels/RowKernels.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/plan/RuleTable.h"
#include "imaging/recipe/NodeReader.h"

namespace tavorix {

namespace {

// Rows of a stored 8-bit buffer (BGRA or one channel), converted as they are read.
class StoredRows final : public RowSource {
public:
    StoredRows(const PixelBuffer& buffer, const PixelRect& region, int channels)
        : RowSource(region, channels),
          buffer_(buffer),
          row_(ScratchArena::local().allocate(std::size_t(floats()))) {}

    const float* row(int y) override {
        rowInto(y, row_);
        return row_;
    }

    const std::uint8_t* storedBgra(int y) override {
        if (buffer_.format() != PixelBuffer::Format::BGRA8 || channels() != 4)
            return nullptr;
        return buffer_.row(buffer_.height() - 1 - y) + std::size_t(region().x) * 4;
    }

    void rowBgra(int y, std::uint8_t* out) override {
        if (const std::uint8_t* s = storedBgra(y))
            std::memcpy(out, s, std::size_t(region().width) * 4);
        else
            RowSource::rowBgra(y, out);
    }

    void rowInto(int y, float* out) override {
        const bool bgra = buffer_.format() == PixelBuffer::Format::BGRA8;
        const std::uint8_t* s =
            buffer_.row(buffer_.height() - 1 - y) + std::size_t(region().x) * (bgra ? 4 : 1);
        const int n = region().width;
        if (bgra) {
            if (channels() == 4)
                RowKernels::best().bgraToFloat(s, n, out);
            else
                bgraRedToPlane(s, n, out);
        } else {
            if (channels() == 4)
                grayToFloat(s, n, out);
            else
                grayToPlane(s, n, out);
        }
    }

private:
    const PixelBuffer& buffer_;
    float* const row_;
};

class PixelBufferNode final : public ImageNode {
public:
    explicit PixelBufferNode(const PixelBuffer& buffer)
        : ImageNode(Operation::pixelBuffer, {0, 0, double(buffer.width()), double(buffer.height())},
                    {}, Facts::cheap()),
          buffer_(buffer) {}

    PixelRect inputRegion(std::size_t, const PixelRect&) const override { return {}; }

    Tile evaluate(const PixelRect& region, const NodeReader&,
                  const Tile* destination) const override {
        const Tile out = ScratchPixels::output(region, destination);
        const int height = buffer_.height();
        const bool bgra = buffer_.format() == PixelBuffer::Format::BGRA8;
        for (int y = region.y; y < region.maxY(); ++y) {
            const std::uint8_t* s = buffer_.row(height - 1 - y) + region.x * (bgra ? 4 : 1);
            if (bgra) {
                RowKernels::best().bgraToFloat(s, region.width, out.row(y));
            } else {
                grayToFloat(s, region.width, out.row(y));
            }
        }
        return out;
    }

    const PixelBuffer& buffer() const { return buffer_; }

private:
    const PixelBuffer buffer_;
};

class BitmapNode final : public ImageNode {
public:
    explicit BitmapNode(const QImage& bitmap)
        : ImageNode(Operation::bitmap, {0, 0, double(bitmap.width()), double(bitmap.height())}, {},
                    Facts::cheap()),
          bitmap_(bitmap) {}

    PixelRect inputRegion(std::size_t, const PixelRect&) const override { return {}; }

    Tile evaluate(const PixelRect& region, const NodeReader&,
                  const Tile* destination) const override {
        const Tile out = ScratchPixels::output(region, destination);
        const int height = bitmap_.height();
        for (int y = region.y; y < region.maxY(); ++y) {
            rgbaToFloat(bitmap_.constScanLine(height - 1 - y) + region.x * 4, region.width,
                        out.row(y));
        }
        return out;
    }

private:
    const QImage bitmap_;
};

class ConstantNode final : public ImageNode {
public:
    explicit ConstantNode(Color color)
        : ImageNode(Operation::constant, Rect::infinite(), {}, Facts::cheap()), color_(color) {}

    PixelRect inputRegion(std::size_t, const PixelRect&) const override { return {}; }

    Tile evaluate(const PixelRect& region, const NodeReader&,
                  const Tile* destination) const override {
        const Tile out = ScratchPixels::output(region, destination);
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            for (int i = 0; i < region.width; ++i, d += 4) {
                d[0] = color_.r;
                d[1] = color_.g;
                d[2] = color_.b;
                d[3] = color_.a;
            }
        }
        return out;
    }

    const Color& color() const { return color_; }

private:
    const Color color_;
};

class LinearGradientNode final : public ImageNode {
public:
    LinearGradientNode(Point p0, Color c0, Point p1, Color c1)
        : ImageNode(Operation::linearGradient, Rect::infinite(), {}, Facts::cheap()),
          p0_(p0),
          c0_(c0),
          c1_(c1) {
        const double dx = p1.x - p0.x;
        const double dy = p1.y - p0.y;
        const double length2 = dx * dx + dy * dy;
        ux_ = length2 > 0 ? dx / length2 : 0;
        uy_ = length2 > 0 ? dy / length2 : 0;
    }

    PixelRect inputRegion(std::size_t, const PixelRect&) const override { return {}; }

    Tile evaluate(const PixelRect& region, const NodeReader&,
                  const Tile* destination) const override {
        const Tile out = ScratchPixels::output(region, destination);
        const float dr = c1_.r - c0_.r, dg = c1_.g - c0_.g, db = c1_.b - c0_.b, da = c1_.a - c0_.a;
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            const double py = y + 0.5 - p0_.y;
            for (int x = region.x; x < region.maxX(); ++x, d += 4) {
                const float s = at(x, py);
                d[0] = c0_.r + dr * s;
                d[1] = c0_.g + dg * s;
                d[2] = c0_.b + db * s;
                d[3] = c0_.a + da * s;
            }
        }
        return out;
    }

    // The red channel alone over region into out.
    void red(const PixelRect& region, const Plane& out) const {
        const float dr = c1_.r - c0_.r;
        const __m128d half = _mm_set1_pd(0.5), origin = _mm_set1_pd(p0_.x), ux = _mm_set1_pd(ux_),
                      zero = _mm_setzero_pd(), one = _mm_set1_pd(1);
        const __m128 base = _mm_set1_ps(c0_.r), step = _mm_set1_ps(dr);
        // Two columns a lane pair, in the same double steps as `at`.
        const auto along = [&](int x, __m128d across) {
            const __m128d cx = _mm_sub_pd(_mm_add_pd(_mm_set_pd(x + 1, x), half), origin);
            const __m128d t = _mm_add_pd(_mm_mul_pd(cx, ux), across);
            return _mm_cvtpd_ps(_mm_min_pd(_mm_max_pd(t, zero), one));
        };
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            const double py = y + 0.5 - p0_.y;
            const __m128d across = _mm_set1_pd(py * uy_);
            int x = region.x;
            for (; x + 4 <= region.maxX(); x += 4, d += 4) {
                const __m128 s = _mm_movelh_ps(along(x, across), along(x + 2, across));
                _mm_storeu_ps(d, _mm_add_ps(base, _mm_mul_ps(step, s)));
            }
            for (; x < region.maxX(); ++x)
                *d++ = c0_.r + dr * at(x, py);
        }
    }

private:
    // How far along the ramp the centre of column x lies, py above point 0: 0…1.
    float at(int x, double py) const {
        const double t = (x + 0.5 - p0_.x) * ux_ + py * uy_;
        return float(std::clamp(t, 0.0, 1.0));
    }

    const Point p0_;
    const Color c0_, c1_;
    double ux_ = 0, uy_ = 0;
};

const PixelBufferNode& bufferOf(const ImageNode& node) {
    return static_cast<const PixelBufferNode&>(node);
}

bool isPixelBuffer(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::pixelBuffer;
}

Plane storedRed(const ImageNode& node, const PixelRect& region, const NodeReader&,
                const Plane* destination) {
    const PixelBuffer& buffer = bufferOf(node).buffer();
    const Plane out = ScratchPixels::output(region, destination);
    const int height = buffer.height();
    const bool bgra = buffer.format() == PixelBuffer::Format::BGRA8;
    for (int y = region.y; y < region.maxY(); ++y) {
        const std::uint8_t* s = buffer.row(height - 1 - y) + region.x * (bgra ? 4 : 1);
        if (bgra) {
            bgraRedToPlane(s, region.width, out.row(y));
        } else {
            grayToPlane(s, region.width, out.row(y));
        }
    }
    return out;
}

RowSource::Ptr storedRows(const ImageNode& node, const PixelRect& region, int channels,
                          const NodeReader&) {
    return std::make_unique<StoredRows>(bufferOf(node).buffer(), region, channels);
}

bool storedPixels(const ImageNode& node, const PixelRect& region, const RuleTable&,
                  StoredPixels& out) {
    const PixelBuffer& buffer = bufferOf(node).buffer();
    if (!PixelRect{0, 0, buffer.width(), buffer.height()}.contains(region))
        return false;
    out = {buffer, region};
    return true;
}

bool isConstant(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::constant;
}

Plane constantRed(const ImageNode& node, const PixelRect& region, const NodeReader&,
                  const Plane* destination) {
    const Plane out = ScratchPixels::output(region, destination);
    const float r = static_cast<const ConstantNode&>(node).color().r;
    for (int y = region.y; y < region.maxY(); ++y)
        std::fill_n(out.row(y), region.width, r);
    return out;
}

RowSource::Ptr constantRows(const ImageNode& node, const PixelRect& region, int channels,
                            const NodeReader&) {
    const Color& color = static_cast<const ConstantNode&>(node).color();
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    return RowSource::uniform(rgba, region, channels);
}

bool isLinearGradient(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::linearGradient;
}

Plane gradientRed(const ImageNode& node, const PixelRect& region, const NodeReader&,
                  const Plane* destination) {
    const Plane out = ScratchPixels::output(region, destination);
    static_cast<const LinearGradientNode&>(node).red(region, out);
    return out;
}

}  // namespace

const RewriteRule storedSourceRule{
    .name = "stored source",
    .matches = isPixelBuffer,
    .red = storedRed,
    .rows = storedRows,
    .stored = storedPixels,
};

const RewriteRule constantRule{
    .name = "constant",
    .matches = isConstant,
    .red = constantRed,
    .rows = constantRows,
};

const RewriteRule gradientRedRule{
    .name = "gradient red",
    .matches = isLinearGradient,
    .red = gradientRed,
};

ImageNode::Ptr makePixelBufferNode(const PixelBuffer& buffer) {
    return std::make_shared<PixelBufferNode>(buffer);
}

ImageNode::Ptr makeBitmapNode(const QImage& bitmap) {
    return std::make_shared<BitmapNode>(bitmap);
}

ImageNode::Ptr makeConstantNode(Color color) {
    return std::make_shared<ConstantNode>(color);
}

ImageNode::Ptr makeLinearGradientNode(Point point0, Color color0, Point point1, Color color1) {
    return std::make_shared<LinearGradientNode>(point0, color0, point1, color1);
}

}  // namespace tavorix
