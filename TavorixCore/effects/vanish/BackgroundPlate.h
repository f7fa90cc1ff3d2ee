#pragma once

#include <optional>

#include "base/PixelBuffer.h"
#include "effects/vanish/RoomFill.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

// Remembers what the room looks like behind the person when no background picture is known:
// each time it learns it takes the live picture wherever the person is not and keeps what it
// knew where they are, so that the room behind them is learnt as they move. What was never seen
// is filled from the room around it.
// Queue: the engine queue.
class BackgroundPlate {
public:
    // Frames learnt from: one in this many.
    static constexpr int learnEvery = 2;
    // A pause longer than this between frames starts the room afresh.
    static constexpr double gap_s = 1;
    // The fill of the never-seen parts is made afresh after this many learnings: it only shows
    // where the room was never seen, which changes slowly.
    static constexpr int fillEvery = 8;
    // The size the never-seen parts are filled at.
    static constexpr Size fillSize{480, 270};

    BackgroundPlate();

    // Learns from this frame (1920 × 1080) and its person mask (one channel, any resolution),
    // engine time `now`, on the schedule: the first frame, then one in `learnEvery`.
    void learn(const Image& image, const PixelBuffer& mask, double now);
    // The room as well as it is known: this frame's picture where the person is not, the
    // remembered room where they are, and where that was never seen a fill continuing what is
    // shown around it; opaque. With nothing remembered (the room cannot be rendered), the frame.
    Image room(const Image& image, const PixelBuffer& mask);
    // Learns from this frame at once, and gives the room.
    Image update(const Image& image, const PixelBuffer& mask);
    // Lets go of the remembered room.
    void forget();
    bool remembers() const { return plate_.has_value(); }

private:
    // The two widenings of one frame's person mask, made once for the frame.
    struct Masks {
        explicit Masks(const PixelBuffer& mask);
        PixelBuffer source;
        PixelBuffer shown;
        PixelBuffer unlearnt;
    };

    const Masks& masksOf(const PixelBuffer& mask);
    void take(const Image& image, const PixelBuffer& mask);

    FrameRenderer renderer_;
    RoomFill filler_;
    // The room, premultiplied; its alpha is how much of each pixel has been seen.
    std::optional<PixelBuffer> plate_;
    // What continues the room into where it was never seen: made from the room shown, kept for
    // `fillEvery` learnings.
    std::optional<Image> fill_;
    int learntSinceFill_ = 0;
    std::optional<Masks> masks_;
    std::optional<double> last_;  // engine time of the previous frame learnt from or skipped
    int skipped_ = 0;
};

}  // namespace tavorix
