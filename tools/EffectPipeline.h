#pragma once

#include <memory>
#include <optional>

#include "base/PixelBuffer.h"
#include "capture/Background.h"
#include "capture/BackgroundCompositor.h"
#include "effects/EffectRenderer.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/recipe/Image.h"

namespace tavorix::tool {

// One frame's way through the program, offline: fitted to 1920 × 1080 and segmented as the
// camera side does, the background composited, then the effect renderer at engine time `now`.
class EffectPipeline {
public:
    EffectPipeline(std::unique_ptr<BackgroundCompositor> compositor, Background background,
                   std::unique_ptr<EffectRenderer> effects);

    // The finished output frame; none when the frame cannot be rendered or segmented.
    std::optional<PixelBuffer> frame(const Image& input, double now);
    // The same after the camera side: the person frame and its mask are given.
    std::optional<PixelBuffer> dress(const PixelBuffer& person, const PixelBuffer& mask,
                                     double now);

    EffectRenderer& effects() { return *effects_; }
    FrameRenderer& renderer() { return renderer_; }
    BackgroundCompositor& compositor() { return *compositor_; }

private:
    std::optional<Image> backdrop() const;

    std::unique_ptr<BackgroundCompositor> compositor_;
    Background background_;
    std::unique_ptr<EffectRenderer> effects_;
    FrameRenderer renderer_{outputSize};
};

}  // namespace tavorix::tool
