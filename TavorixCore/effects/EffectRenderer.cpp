#include "effects/EffectRenderer.h"

#include <algorithm>

namespace tavorix {

namespace {

// Seconds from fully visible to fully gone.
double vanishDuration(Vanish kind) {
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

}  // namespace

void EffectRenderer::setCostume(std::optional<Costume> costume) {
    costume_ = costume;
}

void EffectRenderer::setWalker(std::optional<Walker> walker) {
    if (walker == walker_)
        return;
    walker_ = walker;
    position_ = 0;
    rested_ = 0;
}

void EffectRenderer::setVanish(std::optional<Vanish> vanish) {
    vanish_ = vanish;
    if (vanish)
        vanishing_ = *vanish;
}

void EffectRenderer::setLooks(std::set<Look> looks) {
    looks_ = std::move(looks);
}

bool EffectRenderer::isActive() const {
    return costume_ || walker_ || !looks_.empty() || vanish_ || vanished_ > 0;
}

void EffectRenderer::forgetSourceMemory() {
    ++memoryResets_;
}

Image EffectRenderer::apply(const Image& image, const BackdropProvider&, const PixelBuffer&,
                            const PixelBuffer&, double now) {
    const double dt = now - last_.value_or(now);
    last_ = now;
    const double step = dt <= 0 ? 0 : std::min(dt, 0.1);
    if (vanish_ || vanished_ > 0) {
        vanished_ += (vanish_ ? step : -step) / vanishDuration(vanishing_);
        vanished_ = std::clamp(vanished_, 0.0, 1.0);
    }
    return image;
}

}  // namespace tavorix
