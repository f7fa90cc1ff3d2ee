#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "base/PixelBuffer.h"
#include "effects/Costume.h"
#include "effects/Face.h"
#include "effects/FaceTracker.h"
#include "effects/Figure.h"
#include "effects/Look.h"
#include "effects/ShaderCall.h"
#include "effects/Vanish.h"
#include "effects/Walker.h"
#include "effects/looks/CloneTrail.h"
#include "effects/looks/SteadyPicture.h"
#include "effects/vanish/BackgroundPlate.h"
#include "effects/walkers/Silhouette.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/recipe/Image.h"
#include "vision/FaceDetection.h"

namespace tavorix {

// Dresses an output frame with the user's effects, in a fixed order: fireworks behind the
// person, the costume, cartoon, the clones, the walker, the vanish transition and last the
// lights. It keeps what must survive from frame to frame: the tracked face, the costume
// pictures, the walker's progress along the person's outline, the transition's progress, the
// remembered empty room and the clone history. Every piece that is missing (a kernel, a
// drawing, the outline) leaves its step's input as it was or takes the step's fallback.
// Queue: the engine queue.
class EffectRenderer {
public:
    using BackdropProvider = std::function<std::optional<Image>()>;

    // The time step is capped so that a stalled frame makes nothing jump.
    static constexpr double maxStep_s = 0.1;
    // Effect time (the kernels' and walkers' clock) is engine time modulo this.
    static constexpr double effectPeriod_s = 3600;

    struct Parts {
        Parts();
        Parts(Parts&&) noexcept;
        Parts& operator=(Parts&&) noexcept;
        ~Parts();

        // None: the program's face detector, made on the first frame that needs it.
        std::unique_ptr<FaceDetection> faces;
        ShaderCall shader = applyShader;
    };

    EffectRenderer();
    explicit EffectRenderer(Parts parts);
    ~EffectRenderer();
    EffectRenderer(const EffectRenderer&) = delete;
    EffectRenderer& operator=(const EffectRenderer&) = delete;

    const std::optional<Costume>& costume() const { return costume_; }
    const std::optional<Walker>& walker() const { return walker_; }
    const std::optional<Vanish>& vanish() const { return vanish_; }
    const std::set<Look>& looks() const { return looks_; }
    // The transition in progress, and how far: 0 fully visible, 1 fully gone.
    Vanish vanishing() const { return vanishing_; }
    double vanished() const { return vanished_; }

    // A different costume (to or from none too) reloads the costume pictures.
    void setCostume(std::optional<Costume> costume);
    // A different walker restarts the walk on an empty path; the distance walked is kept.
    void setWalker(std::optional<Walker> walker);
    // A kind also becomes the transition in progress; none keeps the kind in progress.
    void setVanish(std::optional<Vanish> vanish);
    // Without clones the clone history is emptied.
    void setLooks(std::set<Look> looks);

    bool isActive() const;
    // Forgets the remembered empty room, the clone history, the steady picture the cartoon is
    // painted from and the walker's path, so that nothing of one source leaks into the next.
    void forgetSourceMemory();
    std::uint64_t memoryResets() const { return memoryResets_; }

    // The frame with the effects applied. `image` is the frame as the engine composed it,
    // `backdrop` gives the room without the person (or nothing), `person` is the camera frame
    // and `mask` its person mask (one channel, any resolution), `now` the engine time in seconds.
    Image apply(const Image& image, const BackdropProvider& backdrop, const PixelBuffer& person,
                const PixelBuffer& mask, double now);

    // For observers (tests, diagnostics).
    const std::optional<Face>& face() const { return faces_.face(); }
    const Silhouette& line() const { return line_; }
    const CloneTrail& clones() const { return clones_; }
    double position() const { return position_; }
    double rested() const { return rested_; }

    // The person with the costume's head as drawn in the last frame.
    const Figure& figure() const { return figure_; }

    // Seconds from fully visible to fully gone.
    static double duration(Vanish kind);
    // The costume's head placed on `face`: its picture turned with the face, and its outline.
    static Figure dressedFigure(const Image& head,
                                const std::vector<std::optional<double>>& profile,
                                const Face& face);

private:
    void loadCostume();
    // The figure as a picture over the frame, like the mask picture `m`: `m` itself without a
    // costume's head (or without a look that reads it), else stored once a frame at a quarter
    // of the frame's size.
    Image figurePicture(const Image& m);
    // `m` is the mask buffer `mask` as a picture over the frame.
    Image dress(const Image& image, const PixelBuffer& person, const PixelBuffer& mask,
                const Image& m, double now);
    Image walk(const Image& image, const PixelBuffer& mask, double step, double time);
    // The person frame r and the room mixed by the transition's progress; `m2` is the mask as
    // a picture over r's extent, `mask` the buffer itself.
    Image mix(const Image& r, const Image& room, const PixelBuffer& mask, const Image& m2,
              double time);

    FaceTracker faces_;
    ShaderCall shader_;
    BackgroundPlate plate_;
    CloneTrail clones_;
    SteadyPicture steady_;
    std::unique_ptr<FrameRenderer> figureRenderer_;  // made on the first frame that needs it

    std::optional<Costume> costume_;
    std::optional<Walker> walker_;
    std::optional<Vanish> vanish_;
    std::set<Look> looks_;

    std::optional<Image> head_;
    std::optional<Image> body_;
    std::vector<std::optional<double>> profile_;
    Figure figure_;
    Silhouette line_;
    double position_ = 0;
    double rested_ = 0;
    double walked_ = 0;
    std::optional<double> last_;
    Vanish vanishing_ = Vanish::wiper;
    double vanished_ = 0;
    std::uint64_t memoryResets_ = 0;
};

}  // namespace tavorix
