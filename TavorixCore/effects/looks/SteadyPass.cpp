/*
 * Each output row is mixed from the held, live and mask rows, pixel by pixel. The pass keeps no
 * state of its own: the held picture is an input, so the caller has to feed each result back for
 * the smoothing to build up.
 */
#include "effects/looks/SteadyPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavorix {

class SteadyPass::SteadyRows final : public RowPass::Rows {
public:
    SteadyRows(const PixelRect& region, Inputs& inputs) : width_(region.width), inputs_(inputs) {}

    void row(int y, float* out) override {
        const float* h = inputs_.row(held, y);
        const float* l = inputs_.row(live, y);
        const float* m = inputs_.row(mask, y);
        for (int x = 0; x < width_; ++x, h += 4, l += 4, out += 4) {
            if (m[x] < open) {
                std::memcpy(out, l, 4 * sizeof(float));
                continue;
            }
            // Alpha does not count towards the difference, though it is blended with the same
            // share below.
            const float d =
                std::max({std::abs(l[0] - h[0]), std::abs(l[1] - h[1]), std::abs(l[2] - h[2])});
            const float k = share(d);
            for (int c = 0; c < 4; ++c)
                out[c] = h[c] + (l[c] - h[c]) * k;
        }
    }

private:
    const int width_;
    Inputs& inputs_;
};

float SteadyPass::share(float d) {
    // For example, d = 25/255 lies halfway, so t is 0.5, the smooth curve gives 0.5 and the share
    // is 0.1 + 0.9 × 0.5 = 0.55.
    const float t = std::clamp((d - still) / (moving - still), 0.0f, 1.0f);
    return settle + (1 - settle) * t * t * (3 - 2 * t);
}

int SteadyPass::channels(std::size_t index) const {
    return index == mask ? 1 : 4;
}

std::unique_ptr<RowPass::Rows> SteadyPass::rows(const PixelRect& region, Inputs& inputs) const {
    return std::make_unique<SteadyRows>(region, inputs);
}

}  // namespace tavorix
