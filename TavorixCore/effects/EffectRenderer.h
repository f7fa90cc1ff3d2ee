#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include "base/PixelBuffer.h"
#include "effects/Costume.h"
#include "effects/Look.h"
#include "effects/Vanish.h"
#include "effects/Walker.h"
#include "imaging/Image.h"

namespace tavorix {

// Dresses an output frame with the user's effects and keeps what must survive from frame to
// frame (walker progress, vanish progress, the remembered empty room, the clone history).
// Queue: the engine queue.
class EffectRenderer {
public:
    using BackdropProvider = std::function<std::optional<Image>()>;

    const std::optional<Costume>& costume() const { return costume_; }
    const std::optional<Walker>& walker() const { return walker_; }
    const std::optional<Vanish>& vanish() const { return vanish_; }
    const std::set<Look>& looks() const { return looks_; }
    Vanish vanishing() const { return vanishing_; }
    double vanished() const { return vanished_; }

    // A different costume (to or from none too) reloads the costume pictures.
    void setCostume(std::optional<Costume> costume);
    // A different walker restarts the walk on an empty path.
    void setWalker(std::optional<Walker> walker);
    // A kind also becomes the transition in progress; none keeps the kind in progress.
    void setVanish(std::optional<Vanish> vanish);
    // Without clones the clone history is emptied.
    void setLooks(std::set<Look> looks);

    bool isActive() const;
    // Forgets the remembered empty room, the clone history and the walker's path, so that
    // nothing of one source leaks into the next.
    void forgetSourceMemory();
    std::uint64_t memoryResets() const { return memoryResets_; }

    // The frame with the effects applied; `person` and `mask` are the camera picture and its
    // person mask, `now` the engine time in seconds.
    Image apply(const Image& image, const BackdropProvider& backdrop, const PixelBuffer& person,
                const PixelBuffer& mask, double now);

private:
    std::optional<Costume> costume_;
    std::optional<Walker> walker_;
    std::optional<Vanish> vanish_;
    std::set<Look> looks_;
    Vanish vanishing_ = Vanish::wiper;
    double vanished_ = 0;
    std::optional<double> last_;
    double position_ = 0;
    double rested_ = 0;
    std::uint64_t memoryResets_ = 0;
};

}  // namespace tavorix
