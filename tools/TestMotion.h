#pragma once

#include <optional>
#include <string>

namespace tavorix::tool {

// How the photo of a steadiness movie moves: sideways by a known offset at each moment, so that
// what a tracker follows can be held against where the face really went.
struct TestMotion {
    enum class Kind {
        pan,    // a half-cosine sweep of 600 px over the whole movie, still at both ends
        still,  // not at all
        jump,   // still, then 200 px to the right at once halfway, then still
    };

    static constexpr double seconds = 4;
    static constexpr double sweep_px = 600;
    static constexpr double jump_px = 200;
    static constexpr double jumpAt_s = 2;

    Kind kind = Kind::still;

    static std::optional<TestMotion> parse(const std::string& name);
    // The photo's offset to the right at movie time t, in output pixels.
    double offset(double t) const;
};

}  // namespace tavorix::tool
