#include "effects/EffectRenderer.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/costumes/CostumeDrawing.h"
#include "effects/looks/LookRenderer.h"
#include "effects/vanish/VanishRenderer.h"
#include "effects/walkers/WalkerDrawing.h"
#include "imaging/values/Size.h"

namespace tavorix {

namespace {

// The costume pictures are drawn for a face this wide.
constexpr double costumeFaceWidth = 200;
// The face centre in the head bitmap and the top centre of the body bitmap.
constexpr Point headOrigin{320, 300};
constexpr Point bodyOrigin{900, 1300};
constexpr int bodyWidth = 1800;
constexpr int bodyHeight = 1300;

// How long the walker rests at the top of the outline, and how long a crossing takes.
constexpr double rest_s = 1.8;
constexpr double crossing_s = 13;
// The walker picture's foot point, and the picture size its display size refers to.
constexpr Point footPoint{200, 40};
constexpr double walkerReference = 240;

// Output pixels the walker is shown at.
double displaySize(Walker walker) {
    switch (walker) {
        case Walker::dog:
            return 210;
        case Walker::bear:
            return 250;
        case Walker::mouse:
            return 165;
        case Walker::car:
            return 230;
    }
    return 210;
}

// The mask buffer as an image, clamped, stretched over `extent` and cropped to it.
Image maskPicture(const PixelBuffer& mask, const Rect& extent) {
    return Image::fromPixelBuffer(mask)
        .clampedToExtent()
        .transformed(
            AffineTransform::scale(extent.width / mask.width(), extent.height / mask.height())
                .then(AffineTransform::translation(extent.x, extent.y)))
        .cropped(extent);
}

// The figure is stored at this fraction of the frame's size: still finer than the person mask,
// and the size the lights blur their masks at.
constexpr double figureScale = 0.25;

// Moves the point `origin` of a picture to `center`, scaled by `scale` and turned by `angle`.
AffineTransform placing(Point origin, double scale, double angle, Point center) {
    return AffineTransform::translation(-origin.x, -origin.y)
        .then(AffineTransform::scale(scale, scale))
        .then(AffineTransform::rotation(angle))
        .then(AffineTransform::translation(center.x, center.y));
}

}  // namespace

EffectRenderer::Parts::Parts() = default;
EffectRenderer::Parts::Parts(Parts&&) noexcept = default;
EffectRenderer::Parts& EffectRenderer::Parts::operator=(Parts&&) noexcept = default;
EffectRenderer::Parts::~Parts() = default;

EffectRenderer::EffectRenderer() : EffectRenderer(Parts{}) {}

EffectRenderer::EffectRenderer(Parts parts)
    : faces_(std::move(parts.faces)), shader_(std::move(parts.shader)) {}

EffectRenderer::~EffectRenderer() = default;

double EffectRenderer::duration(Vanish kind) {
    switch (kind) {
        case Vanish::wiper:
            return 1.5;
        case Vanish::burn:
            return 3.2;
        case Vanish::dust:
            return 3.2;
        case Vanish::pixels:
            return 2.6;
        case Vanish::melt:
            return 3.4;
    }
    return 1.5;
}

void EffectRenderer::setCostume(std::optional<Costume> costume) {
    if (costume == costume_)
        return;
    costume_ = costume;
    loadCostume();
}

void EffectRenderer::setWalker(std::optional<Walker> walker) {
    if (walker == walker_)
        return;
    walker_ = walker;
    position_ = 0;
    rested_ = 0;
    line_.clear();
}

void EffectRenderer::setVanish(std::optional<Vanish> vanish) {
    vanish_ = vanish;
    if (vanish)
        vanishing_ = *vanish;
}

void EffectRenderer::setLooks(std::set<Look> looks) {
    looks_ = std::move(looks);
    if (!looks_.contains(Look::clones))
        clones_.clear();
    if (!looks_.contains(Look::cartoon))
        steady_.clear();
}

bool EffectRenderer::isActive() const {
    return costume_ || walker_ || !looks_.empty() || vanish_ || vanished_ > 0;
}

void EffectRenderer::forgetSourceMemory() {
    plate_.forget();
    clones_.clear();
    steady_.clear();
    line_.clear();
    ++memoryResets_;
}

void EffectRenderer::loadCostume() {
    const auto head = costume_ ? costumeHead(*costume_) : std::nullopt;
    profile_ = head ? costumeProfile(*head) : std::vector<std::optional<double>>{};
    head_ = head ? std::optional<Image>(Image::fromBitmap(*head)) : std::nullopt;

    body_.reset();
    if (!costume_)
        return;
    QImage body(bodyWidth, bodyHeight, QImage::Format_ARGB32_Premultiplied);
    if (body.isNull())
        return;
    body.fill(Qt::transparent);
    {
        QPainter painter(&body);
        painter.setRenderHint(QPainter::Antialiasing);
        // y up, origin at the top centre of the body space.
        painter.translate(bodyOrigin.x, double(bodyHeight) - bodyOrigin.y);
        painter.scale(1, -1);
        QPen pen = painter.pen();
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        drawCostumeBody(*costume_, painter);
    }
    body_ = Image::fromBitmap(body);
}

Figure EffectRenderer::dressedFigure(const Image& head,
                                     const std::vector<std::optional<double>>& profile,
                                     const Face& face) {
    const AffineTransform placement =
        placing(headOrigin, face.width / costumeFaceWidth, face.roll, face.center);
    return Figure(head, profile, headOrigin, placement);
}

Image EffectRenderer::figurePicture(const Image& m) {
    const bool read = looks_.contains(Look::cartoon) || looks_.contains(Look::clones) ||
                      looks_.contains(Look::fire) || looks_.contains(Look::lightning) ||
                      looks_.contains(Look::neon);
    if (!read || !figure_.head())
        return m;
    // The looks read the figure many times over: it is worked out once, small (the head
    // shrunk from its own picture), and read back stretched like the mask.
    const Rect extent = m.extent();
    const AffineTransform shrink = AffineTransform::translation(-extent.x, -extent.y)
                                       .then(AffineTransform::scale(figureScale, figureScale));
    const Size size{std::ceil(extent.width * figureScale), std::ceil(extent.height * figureScale)};
    if (!figureRenderer_ || figureRenderer_->size() != size)
        figureRenderer_ = std::make_unique<FrameRenderer>(size);
    const auto stored = figureRenderer_->render(figure_.mask(m, shrink));
    if (!stored)
        return figure_.mask(m);
    return Image::fromPixelBuffer(*stored)
        .clampedToExtent()
        .transformed(shrink.inverted())
        .cropped(extent);
}

Image EffectRenderer::dress(const Image& image, const PixelBuffer& person, const PixelBuffer& mask,
                            const Image& m, double now) {
    faces_.track(person, mask, now);
    const auto& face = faces_.face();
    if (!face || !head_ || !body_)
        return image;
    const Rect extent = image.extent();
    const double s = face->width / costumeFaceWidth;
    // The body is kept inside the person by the clamped mask, which stays whole up to the
    // frame's edges.
    const Image dressed = body_->transformed(placing(bodyOrigin, s, 0, face->center))
                              .composited(image)
                              .cropped(extent)
                              .blendedWithRedMask(image, m);
    figure_ = dressedFigure(*head_, profile_, *face);
    return figure_.head()->composited(dressed);
}

Image EffectRenderer::walk(const Image& image, const PixelBuffer& mask, double step, double time) {
    const Walker walker = *walker_;
    // The path runs over the figure: the person's outline, lifted over the costume's head.
    const auto rule = [this](double x0, double x1) {
        return figure_.top(x0, x1, outputSize.height);
    };
    if (!line_.update(mask, outputSize, rule))
        return image;

    bool walking = true;
    if (walker != Walker::car && position_ >= line_.top() && rested_ < rest_s) {
        rested_ += step;
        walking = false;
    } else {
        const double d = step / crossing_s;
        position_ += d;
        walked_ += line_.length() * d;
    }
    if (position_ >= 1) {
        position_ = 0;
        rested_ = 0;
    }
    if (line_.points().size() < 3)
        return image;

    const double size = displaySize(walker);
    const double h = 0.28 * size / std::max(1.0, line_.length());
    const Point back = line_.point(position_ - h);
    const Point front = line_.point(position_ + h);
    const Point mid = line_.point(position_);
    const double phase = walked_ / (0.42 * size) * 2 * std::numbers::pi;
    const auto picture = drawWalker(walker, phase, time, walking);
    if (!picture)
        return image;
    const Point center{(mid.x + (back.x + front.x) / 2) / 2, (mid.y + (back.y + front.y) / 2) / 2};
    const double angle = std::atan2(front.y - back.y, front.x - back.x);
    return Image::fromBitmap(*picture)
        .transformed(placing(footPoint, size / walkerReference, angle, center))
        .composited(image);
}

Image EffectRenderer::mix(const Image& r, const Image& room, const PixelBuffer& mask,
                          const Image& m2, double time) {
    const double p = vanished_;
    if (p <= 0)
        return r;
    if (p >= 1)
        return room;
    const Rect extent = r.extent();
    std::optional<Image> mixed;
    switch (vanishing_) {
        case Vanish::wiper:
            return VanishRenderer::wipe(r, room, p);
        case Vanish::burn:
            return VanishRenderer::burn(r, room, mask, p, time);
        case Vanish::dust:
            mixed = shader_(Shader::dust, extent, {r, room, m2, p});
            break;
        case Vanish::pixels:
            mixed = shader_(Shader::pixels, extent, {r, room, m2, p});
            break;
        case Vanish::melt:
            mixed = shader_(Shader::melt, extent, {r, room, m2, p, time});
            break;
    }
    if (mixed)
        return *mixed;
    return p < 0.5 ? r : room;
}

Image EffectRenderer::apply(const Image& image, const BackdropProvider& backdrop,
                            const PixelBuffer& person, const PixelBuffer& mask, double now) {
    const double dt = now - last_.value_or(now);
    last_ = now;
    const double step = dt <= 0 ? 0 : std::min(dt, maxStep_s);
    const double t = std::fmod(now, effectPeriod_s);
    const Rect extent = image.extent();
    const Image m = maskPicture(mask, extent);
    const bool fireworks = looks_.contains(Look::fireworks);
    // The room is learnt on every frame an effect runs on, so that a vanish finds it known.
    plate_.learn(image, mask, now);

    Image r = image;
    if (fireworks)
        r = shader_(Shader::fireworks, extent, {image, m, t}).value_or(image);
    figure_ = Figure{};
    if (costume_)
        r = dress(r, person, mask, m, now);
    // From here on the costume's head belongs to the person.
    const Image f = figurePicture(m);
    if (looks_.contains(Look::cartoon)) {
        // Painted from the figure held steady, so that the levels do not shimmer with noise.
        const Image steady = steady_.steadied(r.cropped(extent), f);
        if (auto cartoon = shader_(Shader::cartoon, extent, {steady, f}))
            r = *cartoon;
    }
    if (looks_.contains(Look::clones))
        r = clones_.apply(r.cropped(extent), f, now);
    if (walker_)
        r = walk(r, mask, step, t);
    r = r.cropped(extent);

    if (!vanish_ && vanished_ <= 0)
        return LookRenderer::lights(looks_, r, f, t, 1, shader_);

    vanished_ = std::clamp(vanished_ + (vanish_ ? step : -step) / duration(vanishing_), 0.0, 1.0);

    const std::optional<Image> backdropPicture = backdrop ? backdrop() : std::nullopt;
    Image q = backdropPicture ? *backdropPicture : plate_.room(image, mask);
    if (fireworks) {
        const Image black = Image::constant(Color::black()).cropped(extent);
        q = shader_(Shader::fireworks, extent, {q, black, t}).value_or(q);
    }
    // r has the frame's extent, so the frame-size mask picture is also the mixes' mask.
    const Image s = mix(r, q, mask, m, t);
    return LookRenderer::lights(looks_, s, f, t, std::max(0.0, 1 - 2.5 * vanished_), shader_);
}

}  // namespace tavorix
