/*
 * Builds the recipe graph behind Image. Each method checks its arguments and then returns this
 * same image, the empty image, or a new Image around a node that takes the existing nodes as
 * inputs. An empty image holds a null node: geometry and filters return early on it, while
 * compositing and colour methods pass it through nodeOf, so the node factories are handed a real
 * node. Pixels are touched here only when a bitmap is decoded or converted.
 */
#include "imaging/recipe/Image.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "imaging/recipe/CompositeNodes.h"
#include "imaging/recipe/FilterNodes.h"
#include "imaging/recipe/GeometryNodes.h"
#include "imaging/recipe/SourceNodes.h"

namespace tavorix {

namespace {

// A transparent constant cut to an empty rectangle, built on first use and then shared by every
// null image; initialisation of a local static is thread-safe.
const ImageNode::Ptr& emptyNode() {
    static const ImageNode::Ptr node = makeCropNode(makeConstantNode(Color::clear()), Rect{});
    return node;
}

ImageNode::Ptr nodeOf(const Image& image) {
    return image.node() ? image.node() : emptyNode();
}

bool isFinite(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

// NaN fails the comparison with its own floor. Infinity equals its floor, so the bound is what
// rejects it, and it also keeps the int conversions in bilinearTransformed in range.
bool isWhole(double v) {
    return v == std::floor(v) && std::abs(v) < PixelRect::limit;
}

// The transform without resampling through a low-pass filter.
Image bilinearTransformed(const Image& image, const AffineTransform& t) {
    if (t.isIdentity())
        return image;
    // A shift by whole pixels lands on pixel centres again, so it needs no interpolation: (3, -2)
    // becomes a translate node, (3.5, -2) a sampled transform.
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && isWhole(t.tx) && isWhole(t.ty)) {
        return Image(makeTranslateNode(image.node(), int(t.tx), int(t.ty)));
    }
    return Image(makeTransformNode(image.node(), t));
}

}  // namespace

Image::Image() = default;

Image Image::fromPixelBuffer(const PixelBuffer& buffer) {
    if (!buffer || buffer.width() <= 0 || buffer.height() <= 0)
        return Image();
    return Image(makePixelBufferNode(buffer));
}

Image Image::fromBitmap(const QImage& bitmap) {
    if (bitmap.isNull())
        return Image();
    return Image(makeBitmapNode(bitmap.convertToFormat(QImage::Format_RGBA8888_Premultiplied)));
}

std::optional<Image> Image::fromFile(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage bitmap = reader.read();
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return std::nullopt;
    return fromBitmap(bitmap);
}

Image Image::constant(Color color) {
    return Image(makeConstantNode(color));
}

Image Image::linearGradient(Point point0, Color color0, Point point1, Color color1) {
    return Image(makeLinearGradientNode(point0, color0, point1, color1));
}

Rect Image::extent() const {
    return node_ ? node_->extent() : Rect{};
}

Image Image::transformed(const AffineTransform& t, bool highQualityDownsample) const {
    if (!node_ || extent().isEmpty() || t.isIdentity())
        return *this;
    // A zero determinant flattens the image to a line or a point. It has no inverse, which the
    // transform nodes require, so the result is empty.
    if (!isFinite(t) || t.a * t.d - t.b * t.c == 0)
        return Image();
    // Lengths of the image's unit steps along x and y after t. A half-size quarter turn (a = 0, b
    // = 0.5, c = -0.5, d = 0) gives 0.5 for both, though a and d are 0.
    const double sx = std::hypot(t.a, t.b);
    const double sy = std::hypot(t.c, t.d);
    // Bilinear sampling is enough only when neither axis shrinks; one factor below 1 is reason to
    // filter.
    if (!highQualityDownsample || (sx >= 1 && sy >= 1))
        return bilinearTransformed(*this, t);
    if (t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0 && t.a <= 1 && t.d <= 1) {
        return Image(makeAreaScaleNode(node_, t.a, t.tx, t.d, t.ty));
    }
    // Shrink along the image's own axes by area averaging, then the rest of the transform.
    const double fx = std::min(1.0, sx);
    // The cap at 1 keeps an enlarged axis out of the averaging, whose factors may not exceed 1.
    // With a = -0.5 and d = 2, fx is 0.5 and fy 1; the remaining transform is then -1 by 2, so the
    // size is not reduced twice.
    const double fy = std::min(1.0, sy);
    const Image shrunk(makeAreaScaleNode(node_, fx, 0, fy, 0));
    return bilinearTransformed(shrunk, AffineTransform::scale(1 / fx, 1 / fy).then(t));
}

Image Image::cropped(const Rect& rect) const {
    if (!node_)
        return *this;
    const Rect e = extent();
    // A rectangle that holds the whole finite extent cuts nothing, so no node is added.
    if (!e.isInfinite() && rect.intersected(e) == e)
        return *this;
    if (rect.intersected(e).isEmpty())
        return Image();
    return Image(makeCropNode(node_, rect));
}

Image Image::clampedToExtent() const {
    const Rect e = extent();
    if (!node_ || e.isEmpty() || e.isInfinite())
        return *this;
    return Image(makeClampNode(node_));
}

Image Image::composited(const Image& background) const {
    return Image(makeBlendNode(BlendMode::sourceOver, nodeOf(*this), nodeOf(background)));
}

Image Image::blendedWithRedMask(const Image& background, const Image& mask) const {
    return Image(makeRedMaskBlendNode(nodeOf(*this), nodeOf(background), nodeOf(mask)));
}

Image Image::multiplyComposited(const Image& background) const {
    return Image(makeBlendNode(BlendMode::multiply, nodeOf(*this), nodeOf(background)));
}

Image Image::additionComposited(const Image& background) const {
    return Image(makeBlendNode(BlendMode::addition, nodeOf(*this), nodeOf(background)));
}

Image Image::screenBlended(const Image& background) const {
    return Image(makeBlendNode(BlendMode::screen, nodeOf(*this), nodeOf(background)));
}

Image Image::colorMatrix(Vec4 r, Vec4 g, Vec4 b, Vec4 a, Vec4 bias) const {
    return Image(makeColorMatrixNode(nodeOf(*this), r, g, b, a, bias));
}

Image Image::colorClamped(Vec4 min, Vec4 max) const {
    return Image(makeColorClampNode(nodeOf(*this), min, max));
}

Image Image::gaussianBlurred(double sigma) const {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!node_ || extent().isEmpty() || !(sigma > 0) || !std::isfinite(sigma))
        return *this;
    return Image(makeGaussianNode(node_, sigma));
}

Image Image::gaussianBlurredCoarsely(double sigma) const {
    if (!node_ || extent().isEmpty() || !(sigma > 0) || !std::isfinite(sigma))
        return *this;
    return Image(makeGaussianNode(node_, sigma, true));
}

Image Image::morphologyMaximum(double radius) const {
    if (!node_ || extent().isEmpty() || !(radius >= 1) || !std::isfinite(radius))
        return *this;
    return Image(makeMorphologyMaximumNode(node_, radius));
}

Image Image::motionBlurred(double radius, double angle) const {
    if (!node_ || extent().isEmpty() || !(radius > 0) || !std::isfinite(radius) ||
        !std::isfinite(angle)) {
        return *this;
    }
    return Image(makeMotionBlurNode(node_, radius, angle));
}

Image Image::affineTiled(const AffineTransform& t) const {
    const Rect e = extent();
    if (!node_ || e.isEmpty() || !isFinite(t) || t.a * t.d - t.b * t.c == 0)
        return Image();
    // An infinite image has no tile to repeat, so it is only transformed.
    if (e.isInfinite())
        return transformed(t);
    return Image(makeAffineTileNode(node_, t));
}

Image Image::aspectFill(Size size) const {
    const Rect e = extent();
    if (!node_ || e.isEmpty() || e.isInfinite())
        return *this;
    const double w = e.width, h = e.height;
    const double W = size.width, H = size.height;
    const Image moved = transformed(AffineTransform::translation(-e.minX(), -e.minY()));
    // The larger of the two ratios, so both sides are covered. For 400 × 300 into 200 × 200 the
    // ratios are 0.5 and 0.667; 0.667 gives a width of 266.7, and 33.3 is cut on the left and
    // right.
    const double s = W / w <= H / h ? H / h : W / w;
    if (s == 1 && w == W && h == H)
        return moved;
    // The edge pixels repeat outward so that the scaled frame's border stays opaque.
    const AffineTransform fit = AffineTransform::scale(s, s).then(
        AffineTransform::translation((W - w * s) / 2, (H - h * s) / 2));
    // Clamping makes the extent infinite, so the final crop is what gives the frame its size.
    return moved.clampedToExtent().transformed(fit, true).cropped({0, 0, W, H});
}

Image Image::zoomed(double factor) const {
    if (!(factor > 1) || !std::isfinite(factor) || !node_)
        return *this;
    const Rect e = extent();
    if (e.isEmpty() || e.isInfinite())
        return *this;
    const double ax = e.midX();
    const double ay = e.minY() + 0.62 * e.height;
    // Moves the anchor to the origin, scales, and moves it back, so the anchor stays put. For a
    // 100 × 100 image at factor 2 the anchor is (50, 62), and x 25 to 75, y 31 to 81 fill the
    // frame.
    const AffineTransform zoom = AffineTransform::translation(-ax, -ay)
                                     .then(AffineTransform::scale(factor, factor))
                                     .then(AffineTransform::translation(ax, ay));
    return transformed(zoom).cropped(e);
}

Image Image::dissolve(const Image& target, double progress) const {
    // NaN also ends here and leaves this image unchanged.
    if (!(progress > 0))
        return *this;
    if (progress >= 1)
        return target;
    return Image(makeDissolveNode(nodeOf(*this), nodeOf(target), float(progress)));
}

Image Image::softened(double amount) const {
    const Rect e = extent();
    if (!node_ || e.isEmpty())
        return *this;
    // Sigma counts quarter-size pixels, so the full 15 equals 60 pixels of this image. NaN is
    // tested first because std::clamp would pass it on. At 0 the blur is skipped, yet the image
    // still goes down and up in size.
    const double sigma = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0) * 15;
    return transformed(AffineTransform::scale(0.25, 0.25), true)
        .clampedToExtent()
        .gaussianBlurred(sigma)
        .transformed(AffineTransform::scale(4, 4))
        .cropped(e);
}

}  // namespace tavorix
