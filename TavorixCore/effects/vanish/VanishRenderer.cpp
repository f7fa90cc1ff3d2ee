#include "effects/vanish/VanishRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/Canvas.h"
#include "effects/vanish/BurnNoise.h"
#include "effects/vanish/WiperArm.h"
#include "effects/walkers/Silhouette.h"

namespace tavorix {

namespace {

constexpr double pi = std::numbers::pi;
constexpr int emberCount = 46;

std::optional<Image> imageOf(const std::optional<QImage>& bitmap) {
    return bitmap ? std::optional(Image::fromBitmap(*bitmap)) : std::nullopt;
}

// An image at the origin, edges repeated, stretched over `extent` and cropped to it.
Image stretched(const Image& image, const Rect& extent) {
    const Size size = image.extent().size();
    return image.clampedToExtent()
        .transformed(AffineTransform::scale(extent.width / size.width, extent.height / size.height)
                         .then(AffineTransform::translation(extent.x, extent.y)))
        .cropped(extent);
}

// Red, green and blue clamp(gain · (v − from), 0, 1) of the red value v; alpha kept.
Image ramp(const Image& image, double from, double gain) {
    const Vec4 row{float(gain), 0, 0, 0};
    const auto bias = float(-from * gain);
    return image.colorMatrix(row, row, row, {0, 0, 0, 1}, {bias, bias, bias, 0}).colorClamped();
}

// (r·v, g·v, b·v) of the red value v, clamped; alpha kept.
Image tinted(const Image& image, double r, double g, double b) {
    return image
        .colorMatrix({float(r), 0, 0, 0}, {float(g), 0, 0, 0}, {float(b), 0, 0, 0}, {0, 0, 0, 1},
                     {})
        .colorClamped();
}

// x where m is 1, y where m is 0.
Image blend(const Image& x, const Image& y, const Image& m) {
    return x.blendedWithRedMask(y, m);
}

double fraction(double v) {
    return v - std::floor(v);
}

// A pseudo-random number in [0, 1) of the seed s.
double scatter(double s) {
    return fraction(std::sin(s) * 43758.5453);
}

}  // namespace

const std::optional<Image>& VanishRenderer::arm() {
    static const std::optional<Image> picture = imageOf(WiperArm::bitmap());
    return picture;
}

const std::optional<Image>& VanishRenderer::field() {
    static const std::optional<Image> picture = imageOf(BurnNoise::picture(0.62, false));
    return picture;
}

const std::optional<Image>& VanishRenderer::turbulence() {
    static const std::optional<Image> picture = imageOf(BurnNoise::picture(0, true));
    return picture;
}

Image VanishRenderer::wipe(const Image& r, const Image& q, double p) {
    const Rect e = r.extent();
    const double a = -(1 - std::cos(pi * p)) / 2;
    const double theta = (1.08 * a + 1.04) * pi;
    const Point pivot{e.midX(), e.minY() - 70};
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const Image swept = Image::linearGradient({pivot.x + 5 * s, pivot.y - 5 * c}, Color::black(),
                                              {pivot.x - 5 * s, pivot.y + 5 * c}, Color::white())
                            .cropped(e);
    const Image wiped = q.blendedWithRedMask(r, swept);
    const auto& picture = arm();
    if (!picture)
        return wiped;
    const AffineTransform placed =
        AffineTransform::translation(-WiperArm::pivot.x(), -WiperArm::pivot.y())
            .then(AffineTransform::rotation(theta - pi / 2))
            .then(AffineTransform::translation(pivot.x, pivot.y));
    return picture->transformed(placed).composited(wiped).cropped(e);
}

Image VanishRenderer::burn(const Image& r, const Image& q, const PixelBuffer& mask, double p,
                           double time) {
    const auto& order = field();
    const auto& swirl = turbulence();
    if (!order || !swirl)
        return p < 0.5 ? r : q;
    const Rect e = r.extent();
    const double b = 1.1 * p - 0.12;
    const Image f = stretched(*order, e);
    const Image m = stretched(Image::fromPixelBuffer(mask), e);

    const Image keep = ramp(f, b, 45);
    const Image charred =
        r.colorMatrix({0.22f, 0, 0, 0}, {0, 0.13f, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, 0, 1}, {});
    const Image orange = Image::constant(Color::srgb(1, 0.36f, 0.04f)).cropped(e);
    const Image yellow = Image::constant(Color::srgb(1, 0.9f, 0.45f)).cropped(e);
    Image bands = blend(r, charred, ramp(f, b + 0.045, 14));
    bands = blend(bands, orange, ramp(f, b + 0.03, 60));
    bands = blend(bands, yellow, ramp(f, b + 0.014, 90));
    const Image burning = blend(bands, q, keep);
    const Image cut = blend(r, q, keep);
    const Image mixed = blend(burning, cut, m);

    const Image edge =
        ramp(f, b + 0.06, -30).multiplyComposited(ramp(f, b - 0.02, 30)).multiplyComposited(m);
    const double scroll = std::fmod(520 * time, e.height);
    const Image swirling =
        stretched(*swirl, e).affineTiled(AffineTransform::translation(0, scroll)).cropped(e);
    const Image tongues = ramp(swirling, 0.38, 4);
    // One clamped edge for both blurs: it is made once.
    const Image held = edge.clampedToExtent();
    const Image flames = held.motionBlurred(46, pi / 2)
                             .transformed(AffineTransform::translation(0, 44))
                             .cropped(e)
                             .multiplyComposited(tongues);
    const Image glow = held.gaussianBlurred(34).cropped(e);
    const Image light =
        tinted(flames, 2.5, 0.95, 0.18).additionComposited(tinted(glow, 1.1, 0.35, 0.05));
    Image out = light.screenBlended(mixed);
    if (const auto sparks = embers(b, mask, time))
        out = stretched(*sparks, e).screenBlended(out);
    return out.cropped(e);
}

std::optional<Image> VanishRenderer::embers(double front, const PixelBuffer& mask, double time) {
    if (!(front > 0 && front < 1))
        return std::nullopt;
    const Size size{BurnNoise::width, BurnNoise::height};
    Silhouette outline;
    if (!outline.update(mask, size, nullptr))
        return std::nullopt;
    const auto [least, most] =
        std::minmax_element(outline.points().begin(), outline.points().end(),
                            [](const Point& a, const Point& b) { return a.x < b.x; });
    const double x0 = std::max(0.0, least->x);
    const double x1 = std::min(size.width, most->x);
    const auto bitmap = Canvas::bitmap(
        QSize(BurnNoise::width, BurnNoise::height), {0, 0}, std::nullopt, [&](Canvas& canvas) {
            canvas.painter().fillRect(QRectF(0, 0, size.width, size.height), Qt::black);
            for (int j = 0; j < emberCount; ++j) {
                const double s = 12.9898 * j;
                const double a = scatter(s + 78.233);
                const double age = fraction(scatter(s + 156.466) + (0.6 + 0.7 * a) * time);
                const double x =
                    x0 + scatter(s + 234.699) * (x1 - x0) + 5 * age * std::sin(j + 5 * time);
                const double y = 243 * (front - 0.05 + 0.12 * scatter(s + 312.932)) + 120 * age;
                const double d = (1 - 0.6 * age) * (1 + 1.6 * scatter(s + 391.165));
                const double glow = 1 - age;
                canvas.ellipse(x, y, d, d, Canvas::srgb(glow, 0.62 * glow, 0.18 * glow));
            }
        });
    return imageOf(bitmap);
}

}  // namespace tavorix
