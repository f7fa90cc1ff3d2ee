#pragma once

#include <array>
#include <deque>
#include <memory>

#include "base/PixelBuffer.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/recipe/Image.h"
#include "imaging/values/Size.h"

namespace tavorix {

// The clones look: the person of each frame is kept as a half-size cut-out for a little over
// 0.6 s, and four delayed copies of them stand on the bottom edge behind the live person.
// Queue: the engine queue.
class CloneTrail {
public:
    static constexpr Size size{960, 540};
    // How far back the history reaches, and the gap after which it starts afresh.
    static constexpr double keep_s = 0.6;
    static constexpr double gap_s = 1.0;

    struct Clone {
        double offset;  // output pixels, sideways from the frame's middle
        double scale;   // of the person's size
        double delay;   // seconds
    };
    // In drawing order: the far clones first, the near ones over them.
    static constexpr std::array<Clone, 4> clones{{
        {-800, 0.66, 0.5},
        {+800, 0.66, 0.6},
        {-440, 0.82, 0.22},
        {+440, 0.82, 0.32},
    }};

    struct Entry {
        double time;  // engine seconds
        PixelBuffer pixels;
    };

    CloneTrail();
    ~CloneTrail();

    // Records the person of `image` (through `mask`, at frame size) at engine time `now` and
    // draws the clones behind the live person.
    Image apply(const Image& image, const Image& mask, double now);
    void clear() { history_.clear(); }
    const std::deque<Entry>& history() const { return history_; }

    // The entry a clone of `delay` shows at `now`: the newest at least that old, else the oldest.
    static const Entry& entryFor(const std::deque<Entry>& history, double delay, double now);

private:
    std::unique_ptr<FrameRenderer> renderer_;  // made on the first frame
    std::deque<Entry> history_;                // oldest first
};

}  // namespace tavorix
