#pragma once

#include <span>
#include <vector>

#include "base/PixelBuffer.h"

namespace tavorix {

// Turns a BGRA frame into a model's input: an RGB float tensor (rows top to bottom, channels
// R, G, B) in which channel values 0…255 become low…high. The frame is resampled through a
// low-pass filter: area averaging where it shrinks, linear interpolation where it grows.
// It keeps the filter weights of the last frame size, so one instance serves one pipeline.
// Queue: the queue of the pipeline that owns it.
class TensorResampler {
public:
    // Where the frame lands in the tensor, in tensor pixels from the top left.
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
    };

    TensorResampler(int tensorWidth, int tensorHeight, float low, float high);

    int tensorWidth() const { return tensorWidth_; }
    int tensorHeight() const { return tensorHeight_; }

    // The frame stretched over the whole tensor.
    Placement stretched() const { return {0, 0, tensorWidth_, tensorHeight_}; }
    // The frame scaled to fit, centred, keeping its aspect ratio.
    Placement fitted(int frameWidth, int frameHeight) const;

    // Fills tensor (tensorWidth × tensorHeight × 3 floats) with the frame at placement; the
    // rest of the tensor holds the value of black. False for a frame that is not BGRA, is
    // empty, or a placement outside the tensor.
    bool resample(const PixelBuffer& frame, const Placement& placement, std::span<float> tensor);

    // The filter of one axis: for each output position, the source positions and weights.
    struct Taps {
        int sourceSize = 0;
        int outputSize = 0;
        std::vector<int> first;      // first source position of each output
        std::vector<int> offset;     // where its weights start in `weights`, and one past the end
        std::vector<float> weights;  // weights of consecutive source positions, summing to 1
        static Taps make(int sourceSize, int outputSize);
    };

private:
    const Taps& taps(Taps& cache, int sourceSize, int outputSize);

    int tensorWidth_;
    int tensorHeight_;
    float low_;
    float high_;
    Taps horizontal_;
    Taps vertical_;
    std::vector<float> row_;  // one vertically filtered row of the frame, B G R A per pixel
    std::vector<const uint8_t*> rows_;  // the frame rows that make it
};

}  // namespace tavorix
