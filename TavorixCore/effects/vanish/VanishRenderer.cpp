/*
 * Mixes a person frame into a room picture, by a sweeping arm or by a rising burn front. For the
 * burn, `burn` draws the embers and wraps everything in a BurnFragment, while `burnPass` lines the
 * same inputs up as stretched images and a coarse glow for one BurnPass. Both place the burn by
 * `front`, which turns progress into the units of the order picture. The arm, order and turbulence
 * pictures are function-local statics, so they are shared by all calls, and a failed attempt is
 * kept as well.
 */
#include "effects/vanish/VanishRenderer.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "effects/Canvas.h"
#include "effects/vanish/BurnFragment.h"
#include "effects/vanish/BurnNoise.h"
#include "effects/vanish/BurnPass.h"
#include "effects/vanish/VanishPictures.h"
#include "effects/vanish/WiperArm.h"
#include "effects/walkers/Silhouette.h"
#include "imaging/plan/BuiltInRules.h"
#include "imaging/plan/rules/RowPassNode.h"

namespace tavorix {

namespace {

constexpr double pi = std::numbers::pi;
constexpr int emberCount = 46;

std::optional<Image> imageOf(const std::optional<QImage>& bitmap) {
    return bitmap ? std::optional(Image::fromBitmap(*bitmap)) : std::nullopt;
}

// A grey bitmap as a one-channel buffer, whose rows are read one at a time as they are needed.
std::optional<Image> greyImageOf(const std::optional<QImage>& bitmap) {
    if (!bitmap)
        return std::nullopt;
    const auto buffer =
        PixelBuffer::create(bitmap->width(), bitmap->height(), PixelBuffer::Format::OneComponent8);
    if (!buffer)
        return std::nullopt;
    // Copied row by row because the two may pad their rows differently. One byte is taken per
    // pixel, so the bitmap must be 8-bit grey.
    for (int y = 0; y < bitmap->height(); ++y)
        std::memcpy(buffer->row(y), bitmap->constScanLine(y), std::size_t(bitmap->width()));
    return Image::fromPixelBuffer(*buffer);
}

using VanishPictures::ramp;
using VanishPictures::stretched;

// An image at the origin stretched over `extent` as `stretched` does, then moved by `to` and
// cropped to `grid`.
Image spread(const Image& image, const Rect& extent, const AffineTransform& to, const Rect& grid) {
    const Size size = image.extent().size();
    return image.clampedToExtent()
        .transformed(AffineTransform::scale(extent.width / size.width, extent.height / size.height)
                         .then(AffineTransform::translation(extent.x, extent.y))
                         .then(to))
        .cropped(grid);
}

double fraction(double v) {
    // Rounding down keeps negative input in [0, 1) too: -0.25 gives 0.75, where std::fmod would
    // give -0.25. `scatter` relies on this, as its sine is often negative.
    return v - std::floor(v);
}

// A pseudo-random number in [0, 1) of the seed s.
double scatter(double s) {
    return fraction(std::sin(s) * 43758.5453);
}

// The rows of the frame `frame` whose embers, stretched over it, are not black: from the lowest
// lit row of the bitmap to the highest, a row of the bitmap more each side for the bilinear
// reach.
std::pair<int, int> litRows(const QImage& bitmap, const PixelRect& frame) {
    // Opaque black is the bytes 0, 0, 0, 255 in memory; the conversion makes the whole-pixel
    // comparison hold on hosts of either byte order.
    const std::uint32_t black = qToLittleEndian(0xFF000000u);
    int low = bitmap.height(), high = -1;
    for (int i = 0; i < bitmap.height(); ++i) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(bitmap.constScanLine(i));
        if (std::any_of(row, row + bitmap.width(), [&](std::uint32_t v) { return v != black; })) {
            // Bitmap rows count from the top, frame rows from the bottom: in a bitmap of 270 rows,
            // row 0 becomes 269.
            const int j = bitmap.height() - 1 - i;
            low = std::min(low, j);
            high = std::max(high, j);
        }
    }
    // Nothing lit: low and high still have their starting values, and the equal pair stands for an
    // empty range.
    if (high < low)
        return {frame.y, frame.y};
    // Row j has its centre at j + 0.5, so its neighbours' centres are at j - 0.5 and j + 1.5. With
    // 270 rows over a frame of 1080 at y = 0, s is 4, and a single lit row 10 gives floor(37.5) =
    // 37 and ceil(45.5) = 46.
    const double s = double(frame.height) / bitmap.height();
    const int y0 = int(std::floor((low - 0.5) * s + frame.y - 0.5));
    const int y1 = int(std::ceil((high + 1.5) * s + frame.y - 0.5));
    return {std::max(frame.y, y0), std::min(frame.maxY(), y1)};
}

}  // namespace

const std::optional<Image>& VanishRenderer::arm() {
    static const std::optional<Image> picture = imageOf(WiperArm::bitmap());
    return picture;
}

const std::optional<Image>& VanishRenderer::field() {
    static const std::optional<Image> picture = greyImageOf(BurnNoise::picture(0.62, false));
    return picture;
}

const std::optional<Image>& VanishRenderer::turbulence() {
    static const std::optional<Image> picture = greyImageOf(BurnNoise::picture(0, true));
    return picture;
}

Image VanishRenderer::wipe(const Image& r, const Image& q, double p) {
    const Rect e = r.extent();
    // The cosine eases a from 0 to -1, so the arm starts and stops gently. Theta runs from 1.04π,
    // just below level on the left, through π/2 (upright) at p = 0.5 to -0.04π, just below level
    // on the right.
    const double a = -(1 - std::cos(pi * p)) / 2;
    const double theta = (1.08 * a + 1.04) * pi;
    const Point pivot{e.midX(), e.minY() - 70};
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    // A soft edge 10 units wide across the arm's line. With the arm upright, white lies left of
    // the pivot and black right of it, so q shows on the side already swept.
    const Image swept = Image::linearGradient({pivot.x + 5 * s, pivot.y - 5 * c}, Color::black(),
                                              {pivot.x - 5 * s, pivot.y + 5 * c}, Color::white())
                            .cropped(e);
    const Image wiped = q.blendedWithRedMask(r, swept);
    const auto& picture = arm();
    if (!picture)
        return wiped;
    // The order matters: the bitmap's pivot goes to the origin first, so that the rotation turns
    // about it, and only then to its place below the frame. The picture already points up, at π/2,
    // hence the subtraction.
    const AffineTransform placed =
        AffineTransform::translation(-WiperArm::pivot.x(), -WiperArm::pivot.y())
            .then(AffineTransform::rotation(theta - pi / 2))
            .then(AffineTransform::translation(pivot.x, pivot.y));
    return picture->transformed(placed).composited(wiped).cropped(e);
}

double VanishRenderer::front(double p) {
    // Runs from -0.12 at p = 0 to 0.98 at p = 1, and passes 0 at p ≈ 0.11; `emberBitmap` gives
    // nothing before that.
    return 1.1 * p - 0.12;
}

Image VanishRenderer::burn(const Image& r, const Image& q, const PixelBuffer& mask, double p,
                           double time) {
    // The static's initialiser registers the rule exactly once per process, even with several
    // threads, and before the first node is made here.
    static const bool ruled = (registerRule(burnRule), true);
    (void)ruled;
    // `burnPass` dereferences both pictures without a test, so no node may be made unless both
    // exist.
    if (!field() || !turbulence())
        return p < 0.5 ? r : q;
    return Image(std::make_shared<const BurnFragment>(r, q, mask, p, time,
                                                      emberBitmap(front(p), mask, time)));
}

Image VanishRenderer::burnPass(const Image& r, const Image& q, const PixelBuffer& mask, double p,
                               double time, const std::optional<QImage>& sparks) {
    const auto& order = field();
    const auto& swirl = turbulence();
    const Rect e = r.extent();
    const PixelRect frame = PixelRect::covering(e);
    const double b = front(p);
    const Image person = Image::fromPixelBuffer(mask);

    // The glow: the front's band blurred with sigma 34, worked out on a grid of 4 × 4 pixel
    // blocks (a block's band taken at its centre) that reaches a block past the frame on every
    // side, and spread back over the frame bilinearly.
    const Rect grid{0, 0, std::ceil(frame.width / 4.0) + 2, std::ceil(frame.height / 4.0) + 2};
    // Grid cell 1 starts at the frame's corner and cell 0 a block before it. A frame 1920 wide at
    // x = 0 gets 480 + 2 cells, covering -4 to 1924.
    const AffineTransform toFrame =
        AffineTransform::scale(4, 4).then(AffineTransform::translation(frame.x - 4, frame.y - 4));
    const AffineTransform toGrid = toFrame.inverted();
    const Image coarseOrder = spread(*order, e, toGrid, grid);
    const Image coarseMask = spread(person, e, toGrid, grid);
    // The product of a falling and a rising ramp is a band around the front, kept to the person by
    // the mask. For b = 0.5 it is above 0 for orders between 0.48 and 0.56, and full from about
    // 0.513 to 0.527.
    const Image coarseEdge = ramp(coarseOrder, b + 0.06, -30)
                                 .multiplyComposited(ramp(coarseOrder, b - 0.02, 30))
                                 .multiplyComposited(coarseMask);
    // Variances add, so the spread that the blocks (15/12) and the bilinear enlargement (16/6)
    // bring by themselves is taken off 34² first. That leaves about 33.94 pixels, or 8.49 blocks.
    const double coarseSigma = std::sqrt(34.0 * 34 - 15 / 12.0 - 16 / 6.0) / 4;
    // Edges are repeated before the blur so that the glow does not fade towards the border; the
    // crop makes the picture finite again.
    const Image glow = coarseEdge.clampedToExtent()
                           .gaussianBlurred(coarseSigma)
                           .cropped(grid)
                           .transformed(toFrame)
                           .cropped(e);

    // The optional sparks go last, so the other six inputs keep their places with or without them.
    std::vector<Image> inputs{
        r, q, stretched(*order, e), stretched(person, e), stretched(*swirl, e), glow};
    std::pair<int, int> lit{frame.y, frame.y};
    if (sparks) {
        inputs.push_back(stretched(Image::fromBitmap(*sparks), e));
        lit = litRows(*sparks, frame);
    }
    // The turbulence climbs 520 units a second and wraps at the frame's height, which does not
    // show because the picture is seamless vertically. At height 1080, 3 seconds give 1560 mod
    // 1080 = 480.
    const double scroll = std::fmod(520 * time, e.height);
    return rowPassImage(std::make_shared<BurnPass>(frame, b, scroll, lit.first, lit.second), e,
                        std::move(inputs));
}

std::optional<Image> VanishRenderer::embers(double front, const PixelBuffer& mask, double time) {
    return imageOf(emberBitmap(front, mask, time));
}

std::optional<QImage> VanishRenderer::emberBitmap(double front, const PixelBuffer& mask,
                                                  double time) {
    // Put as a negation so that a NaN front is refused as well.
    if (!(front > 0 && front < 1))
        return std::nullopt;
    const Size size{BurnNoise::width, BurnNoise::height};
    // A fresh outline has no earlier points to blend with, so the result depends on this mask
    // alone. A successful update also guarantees points for the search below.
    Silhouette outline;
    if (!outline.update(mask, size, nullptr))
        return std::nullopt;
    const auto [least, most] =
        std::minmax_element(outline.points().begin(), outline.points().end(),
                            [](const Point& a, const Point& b) { return a.x < b.x; });
    // The outline's ends can lie outside the picture, so the span is limited to it.
    const double x0 = std::max(0.0, least->x);
    const double x1 = std::min(size.width, most->x);
    const auto bitmap = Canvas::bitmap(
        QSize(BurnNoise::width, BurnNoise::height), {0, 0}, std::nullopt, [&](Canvas& canvas) {
            canvas.painter().fillRect(QRectF(0, 0, size.width, size.height), Qt::black);
            for (int j = 0; j < emberCount; ++j) {
                // All randomness comes from the ember's index, so the same front, mask and time
                // draw the same sparks, in whatever order frames are asked for.
                const double s = 12.9898 * j;
                const double a = scatter(s + 78.233);
                // Each ember lives its life over and over, 0.6 to 1.3 times a second, with age
                // going from 0 to 1.
                const double age = fraction(scatter(s + 156.466) + (0.6 + 0.7 * a) * time);
                const double x =
                    x0 + scatter(s + 234.699) * (x1 - x0) + 5 * age * std::sin(j + 5 * time);
                // An ember starts a little below or above the front and climbs 120 rows. At front
                // 0.5 the start lies between 243 · 0.45 ≈ 109 and 243 · 0.57 ≈ 139.
                const double y = 243 * (front - 0.05 + 0.12 * scatter(s + 312.932)) + 120 * age;
                const double d = (1 - 0.6 * age) * (1 + 1.6 * scatter(s + 391.165));
                // Fading to black hides the jump back to the start when age wraps.
                const double glow = 1 - age;
                canvas.ellipse(x, y, d, d, Canvas::srgb(glow, 0.62 * glow, 0.18 * glow));
            }
        });
    return bitmap;
}

}  // namespace tavorix
