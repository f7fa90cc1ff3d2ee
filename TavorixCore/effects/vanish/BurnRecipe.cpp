/*
 * Builds the burn as a chain of lazy image steps over r's extent. The stretched order and the
 * front give the ramps that take a pixel from r through charring, orange and yellow to q. The same
 * front gives a thin edge, from which both flames and glow are made; their light is screened over
 * the mixed picture, and the embers come last.
 */
#include "effects/vanish/BurnRecipe.h"

#include <cmath>
#include <numbers>

#include "effects/vanish/VanishPictures.h"
#include "effects/vanish/VanishRenderer.h"

namespace tavorix {

namespace {

using VanishPictures::ramp;
using VanishPictures::stretched;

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

}  // namespace

Image BurnRecipe::image(const Image& r, const Image& q, const PixelBuffer& mask, double p,
                        double time) {
    return image(r, q, mask, p, time, VanishRenderer::embers(VanishRenderer::front(p), mask, time));
}

Image BurnRecipe::image(const Image& r, const Image& q, const PixelBuffer& mask, double p,
                        double time, const std::optional<Image>& sparks) {
    const auto& order = VanishRenderer::field();
    const auto& swirl = VanishRenderer::turbulence();
    if (!order || !swirl)
        return p < 0.5 ? r : q;
    const Rect e = r.extent();
    const double b = VanishRenderer::front(p);
    const Image f = stretched(*order, e);
    const Image m = stretched(Image::fromPixelBuffer(mask), e);

    const Image keep = ramp(f, b, 45);
    const Image charred =
        r.colorMatrix({0.22f, 0, 0, 0}, {0, 0.13f, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, 0, 1}, {});
    const Image orange = Image::constant(Color::srgb(1, 0.36f, 0.04f)).cropped(e);
    const Image yellow = Image::constant(Color::srgb(1, 0.9f, 0.45f)).cropped(e);
    // The blends run from the widest band to the narrowest, each covering the one before. At order
    // b + 0.02 yellow has about 46% of the colour; above b + 0.025 it has none.
    Image bands = blend(r, charred, ramp(f, b + 0.045, 14));
    bands = blend(bands, orange, ramp(f, b + 0.03, 60));
    bands = blend(bands, yellow, ramp(f, b + 0.014, 90));
    const Image burning = blend(bands, q, keep);
    const Image cut = blend(r, q, keep);
    // Outside the mask the picture gives way to the room at the same front, but without coloured
    // bands.
    const Image mixed = blend(burning, cut, m);

    // The falling and rising ramps overlap at full strength from b + 0.0133 to b + 0.0267 and
    // vanish below b − 0.02 and above b + 0.06.
    const Image edge =
        ramp(f, b + 0.06, -30).multiplyComposited(ramp(f, b - 0.02, 30)).multiplyComposited(m);
    // The tiles repeat every e.height, so whole heights can be dropped: at height 1080 and time 3,
    // 1560 becomes 480.
    const double scroll = std::fmod(520 * time, e.height);
    const Image swirling =
        stretched(*swirl, e).affineTiled(AffineTransform::translation(0, scroll)).cropped(e);
    const Image tongues = ramp(swirling, 0.38, 4);
    // Repeating the border pixels outward keeps the blurs from mixing in transparency at the
    // frame's edges.
    const Image held = edge.clampedToExtent();
    const Image flames = held.motionBlurred(46, std::numbers::pi / 2)
                             .transformed(AffineTransform::translation(0, 44))
                             .cropped(e)
                             .multiplyComposited(tongues);
    const Image glow = held.gaussianBlurred(34).cropped(e);
    const Image light =
        tinted(flames, 2.5, 0.95, 0.18).additionComposited(tinted(glow, 1.1, 0.35, 0.05));
    Image out = light.screenBlended(mixed);
    if (sparks)
        out = stretched(*sparks, e).screenBlended(out);
    return out.cropped(e);
}

}  // namespace tavorix
