/*
 * Takes a frame through fitting, person mask, background and effects, and renders the result to
 * pixels. frame() makes the person picture and mask and hands them to dress(), which a caller
 * holding both can enter directly. Both give none as soon as a step fails.
 */
#include "EffectPipeline.h"

namespace tavorix::tool {

EffectPipeline::EffectPipeline(std::unique_ptr<BackgroundCompositor> compositor,
                               Background background, std::unique_ptr<EffectRenderer> effects)
    : compositor_(std::move(compositor)),
      background_(std::move(background)),
      effects_(std::move(effects)) {}

std::optional<Image> EffectPipeline::backdrop() const {
    // The engine's rule for the live camera: a still background is the empty room; a blur or
    // no background gives none.
    if (background_.kind == Background::Kind::image)
        return background_.picture;
    return std::nullopt;
}

std::optional<PixelBuffer> EffectPipeline::frame(const Image& input, double now) {
    const auto person = renderer_.pixels(input.aspectFill(outputSize));
    if (!person)
        return std::nullopt;
    const auto mask = compositor_->personMask(*person);
    if (!mask)
        return std::nullopt;
    return dress(*person, *mask, now);
}

std::optional<PixelBuffer> EffectPipeline::dress(const PixelBuffer& person, const PixelBuffer& mask,
                                                 double now) {
    Image picture = Image::fromPixelBuffer(person);
    // With no background the compositor is skipped and the effects work on the person frame
    // itself.
    if (background_.kind != Background::Kind::none) {
        const auto composed = compositor_->composite(person, background_, mask);
        if (!composed)
            return std::nullopt;
        picture = *composed;
    }
    // The backdrop goes in as a callable, so it is worked out only when called for.
    if (effects_->isActive())
        picture = effects_->apply(
            picture, [this] { return backdrop(); }, person, mask, now);
    return renderer_.render(picture);
}

}  // namespace tavorix::tool
