#pragma once

#include <optional>
#include <string>

namespace tavorix::tool {

// How the photo of a test movie moves: sideways by a known offset at each moment, so that what
// a tracker follows can be held against where the face really went.
struct TestMotion {
    enum class Kind {
        pan,    // a half-cosine sweep of 600 px over the whole movie, still at both ends
        still,  // not at all
        jump,   // still, then 200 px to the right at once halfway, then still
        walk,   // a half-cosine walk of 520 px in 3 s, bobbing at each step, then still
    };

    static constexpr double sweep_px = 600;
    static constexpr double jump_px = 200;
    static constexpr double jumpAt_s = 2;
    static constexpr double walk_px = 520;
    static constexpr double walk_s = 3;
    static constexpr double steps_per_s = 2;
    static constexpr double bob_px = 12;

    Kind kind = Kind::still;

    static std::optional<TestMotion> parse(const std::string& name);
    // The movie's length: 4 s, or 8 s for the walk (time for the slowest vanish after it).
    double seconds() const;
    // The photo's offset to the right at movie time t, in output pixels.
    double offset(double t) const;
    // How far the photo is raised at movie time t, in output pixels: a walker's steps.
    double lift(double t) const;
};

}  // namespace tavorix::tool
