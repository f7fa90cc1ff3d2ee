#pragma once

#include <memory>
#include <optional>

#include "base/MediaClock.h"
#include "base/PixelBuffer.h"
#include "base/PixelBufferPool.h"
#include "capture/Background.h"
#include "imaging/recipe/Image.h"
#include "vision/PersonSegmentation.h"

namespace tavorix {

// Separates the person from the room and puts another room behind them.
// Queue: its renderer's queue (each FrameRenderer owns one; its segmentation state is never
// shared between pipelines).
class BackgroundCompositor {
public:
    explicit BackgroundCompositor(std::unique_ptr<PersonSegmentation> segmentation,
                                  MediaClock::Source clock = MediaClock::system());

    // The person mask of pixels (one channel, 255 = person, at the segmentation's resolution), or
    // none when there is no segmentation or it fails. The segmentation is given the frame at a
    // quarter of its size, the same picture the blurred room of `composite` starts from.
    std::optional<PixelBuffer> personMask(const PixelBuffer& pixels);
    // pixels over the chosen background through the mask (computed when not given); none when no
    // mask can be had or a video background has no picture yet.
    std::optional<Image> composite(const PixelBuffer& pixels, const Background& background,
                                   std::optional<PixelBuffer> mask);
    // The room blurred as if the person (mask = 1) were not there. The person is cut out and the
    // room blurred at a quarter of the image's size.
    static Image blurred(const Image& image, const Image& mask, double sigma);
    // The σ of a blur background: 3 at strength ≤ 0.05, else min(1, strength) × 60.
    static double blurSigma(double strength);

private:
    // pixels at a quarter of their size (each pixel the mean of 4 × 4), kept from `personMask`
    // for the `composite` of the same frame; none for a frame that is not BGRA or whose sides are
    // not multiples of 4.
    std::optional<PixelBuffer> quarter(const PixelBuffer& pixels);

    struct Reduction {
        PixelBuffer frame;  // held, so that no other frame can come in its memory
        PixelBuffer quarter;
    };

    std::unique_ptr<PersonSegmentation> segmentation_;
    MediaClock::Source clock_;
    std::shared_ptr<PixelBufferPool> quarterPool_;
    std::optional<Reduction> reduction_;
};

}  // namespace tavorix
