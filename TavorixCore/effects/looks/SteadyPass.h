#pragma once

#include <cstddef>
#include <memory>

#include "imaging/plan/rules/RowPass.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

// One step of holding a picture steady, row by row, from its inputs: 0 the picture held so far
// and 1 the live one (colour), 2 the mask (its red). Where the mask is below `open` the live
// picture passes as it is; elsewhere the held picture moves towards the live one by a share
// that grows with their difference d (the largest of the colour channels'): `settle` for a
// difference up to `still`, the whole way from `moving` on, smoothly in between. Noise of a
// still scene is thus averaged away over a few frames while what moves is followed at once.
class SteadyPass final : public RowPass {
public:
    static constexpr float open = 0.02f;
    static constexpr float settle = 0.1f;
    static constexpr float still = 10 / 255.0f;
    static constexpr float moving = 40 / 255.0f;

    enum Input : std::size_t { held = 0, live = 1, mask = 2 };

    // The share of the way towards the live value for a difference d.
    static float share(float d);

    int channels(std::size_t index) const override;
    std::unique_ptr<Rows> rows(const PixelRect& region, Inputs& inputs) const override;

private:
    class SteadyRows;
};

}  // namespace tavorix
