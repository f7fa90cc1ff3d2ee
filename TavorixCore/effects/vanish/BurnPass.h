#pragma once

#include <cstdint>
#include <memory>

#include "imaging/plan/rules/RowPass.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

// The burn drawn in one pass over the person frame and the room, row by row: the order and
// the mask decide where the picture still stands, burns in coloured bands or has gone to the
// room; along the front, flames (the front's band averaged 46 rows up and down, moved up by 44,
// torn by the turbulence) and a wide glow light it up; embers, where there are any, glow over
// everything. The flames' band is made for each run of rows from the order and the mask around
// it (a thread keeps what it made for the next run); everything else comes in as inputs:
//   0 the person frame r, 1 the room Q (colour, opaque);
//   2 the order F and 3 the mask M over the frame (their red);
//   4 the turbulence over the frame, before it scrolls (its red);
//   5 the glow, the front's band blurred (its red);
//   6 the embers over the frame (colour), when there are any.
// Where the glow is fainter than a level can show and there are no flames, it is left out.
class BurnPass final : public RowPass {
public:
    // `frame`: the frame's pixels; `front`: the burn front in the order's units; `scroll`: how
    // far the turbulence has moved up, in pixels; the embers light rows emberLow … emberHigh − 1
    // (none when they are equal) and are read only there.
    BurnPass(const PixelRect& frame, double front, double scroll, int emberLow, int emberHigh);

    // Rows the flames reach: the band's average spans 46 rows each side, moved up by 44.
    static constexpr int reach = 46;
    static constexpr int rise = 44;

    int channels(std::size_t index) const override;
    PixelRect inputRegion(std::size_t index, const PixelRect& region) const override;
    std::unique_ptr<Rows> rows(const PixelRect& region, Inputs& inputs) const override;

private:
    class BurnRows;

    // The front's band at order value f inside mask value m: a thin band along the front.
    float edge(float f, float m) const {
        return clamp(fallGain_ * f + fallBias_) * clamp(riseGain_ * f + riseBias_) * m;
    }

    static float clamp(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

    const std::uint64_t serial_;  // tells the passes apart, for the rows each thread keeps
    const PixelRect frame_;
    const double scroll_;
    const int emberLow_, emberHigh_;
    // The ramps of the order: clamp(gain · f + bias), as the colour matrix computes them.
    const float fallGain_, fallBias_, riseGain_, riseBias_;
    const float keepBias_, charBias_, orangeBias_, yellowBias_;
};

}  // namespace tavorix
