#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

#include "base/PixelBuffer.h"
#include "imaging/values/AffineTransform.h"
#include "imaging/values/Color.h"
#include "imaging/values/Rect.h"
#include "imaging/values/Size.h"
#include "imaging/values/Vec4.h"

namespace tavorix {

class ImageNode;

// An image recipe: an immutable, cheaply copied handle to a node of a lazily evaluated graph.
// Nothing is computed until a recipe is rendered (RenderContext, FrameRenderer).
//
// Coordinates are pixels with y growing upward. Pixel (i, j) of a source covers the square
// [i, i+1] × [j, j+1]; its value belongs to the centre (i + 0.5, j + 0.5). Values are
// premultiplied RGBA on the stored 8-bit scale (255 = 1); no operation converts colour spaces.
// Outside its extent every image is transparent (0, 0, 0, 0).
class Image {
public:
    // The empty image: empty extent, transparent everywhere.
    Image();

    // --- Sources ---
    // A pixel buffer with its top row at the top of the extent (0, 0, width, height). BGRA
    // gives its stored premultiplied values; a one-channel buffer gives (v, v, v, 1).
    static Image fromPixelBuffer(const PixelBuffer& buffer);
    // A decoded bitmap (converted to premultiplied RGBA once, here), extent (0, 0, w, h).
    static Image fromBitmap(const QImage& bitmap);
    // A still file (JPEG, PNG, …) decoded with its orientation tag applied; none when it cannot
    // be decoded or is empty.
    static std::optional<Image> fromFile(const QString& path);
    // A constant colour of infinite extent.
    static Image constant(Color color);
    // An infinite ramp from color0 at point0 to color1 at point1, constant beyond both points.
    static Image linearGradient(Point point0, Color color0, Point point1, Color color1);

    Rect extent() const;
    bool isSameAs(const Image& other) const { return node_ == other.node_; }

    // --- Geometry ---
    // Every point p of the image moves to transform.apply(p). Sampling is bilinear; with
    // highQualityDownsample, a shrinking transform is resampled through a proper low-pass
    // filter (area averaging) so that no detail aliases.
    Image transformed(const AffineTransform& transform, bool highQualityDownsample = false) const;
    Image cropped(const Rect& rect) const;
    // Infinite extent; the edge pixels repeat outward.
    Image clampedToExtent() const;

    // --- Compositing (this image is the input, `background` the background) ---
    Image composited(const Image& background) const;  // source-over
    // background + (this − background) · mask.r
    Image blendedWithRedMask(const Image& background, const Image& mask) const;
    Image multiplyComposited(const Image& background) const;
    Image additionComposited(const Image& background) const;
    Image screenBlended(const Image& background) const;

    // --- Colour ---
    // On un-premultiplied colour: out = r·R + g·G + b·B + a·A + bias per output channel, where
    // vectors hold the weights of (R, G, B, A) for that channel; the result is premultiplied
    // again by its own alpha (clamped to 0…1).
    Image colorMatrix(Vec4 r, Vec4 g, Vec4 b, Vec4 a, Vec4 bias) const;
    // Each un-premultiplied channel clamped between the components of min and max.
    Image colorClamped(Vec4 min = {0, 0, 0, 0}, Vec4 max = {1, 1, 1, 1}) const;

    // --- Filters ---
    // Gaussian of standard deviation sigma pixels; the extent grows by the kernel's reach (3σ).
    Image gaussianBlurred(double sigma) const;
    // The same computed on a grid twice as coarse from a sigma half as large (6 pixels on):
    // within two levels of it even for noise, for pictures without fine detail (already shrunk
    // through a low-pass filter) or soon enlarged.
    Image gaussianBlurredCoarsely(double sigma) const;
    // Maximum over a disc of `radius` pixels (dilation); the extent grows by the radius.
    Image morphologyMaximum(double radius) const;
    // Average along the direction `angle` (radians) over `radius` pixels each side.
    Image motionBlurred(double radius, double angle) const;
    // The image repeated endlessly: the tile is the image's extent mapped by `transform`.
    Image affineTiled(const AffineTransform& transform) const;

    // --- Frame geometry ---
    // Scaled uniformly to cover size (W × H), centred, overflow cut; an image that already is
    // exactly W × H comes back only moved to the origin.
    Image aspectFill(Size size) const;
    // Enlarged by factor about (midX, minY + 0.62 · height), cropped to the extent it had;
    // factor ≤ 1 returns this very image.
    Image zoomed(double factor) const;
    // this + (target − this) · progress, with progress clamped to [0, 1]: at 0 this very image,
    // at 1 the target itself.
    Image dissolve(const Image& target, double progress) const;
    // Quarter-size high-quality downsample, clamp, Gaussian σ = min(1, amount) × 15, ×4 back up,
    // cropped to this image's extent.
    Image softened(double amount) const;

    const std::shared_ptr<const ImageNode>& node() const { return node_; }
    explicit Image(std::shared_ptr<const ImageNode> node) : node_(std::move(node)) {}

private:
    std::shared_ptr<const ImageNode> node_;
};

}  // namespace tavorix
