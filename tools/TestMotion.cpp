#include "TestMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavorix::tool {

std::optional<TestMotion> TestMotion::parse(const std::string& name) {
    if (name == "pan")
        return TestMotion{Kind::pan};
    if (name == "still")
        return TestMotion{Kind::still};
    if (name == "jump")
        return TestMotion{Kind::jump};
    if (name == "walk")
        return TestMotion{Kind::walk};
    return std::nullopt;
}

double TestMotion::seconds() const {
    return kind == Kind::walk ? 8 : 4;
}

double TestMotion::offset(double t) const {
    const auto eased = [](double u) {
        return (1 - std::cos(std::numbers::pi * std::clamp(u, 0.0, 1.0))) / 2;
    };
    switch (kind) {
        case Kind::pan:
            return sweep_px * eased(t / seconds());
        case Kind::still:
            return 0;
        case Kind::jump:
            return t < jumpAt_s ? 0 : jump_px;
        case Kind::walk:
            return walk_px * eased(t / walk_s);
    }
    return 0;
}

double TestMotion::lift(double t) const {
    if (kind != Kind::walk || t <= 0 || t >= walk_s)
        return 0;
    return bob_px * std::abs(std::sin(std::numbers::pi * steps_per_s * t));
}

}  // namespace tavorix::tool
