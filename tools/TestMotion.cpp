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
    return std::nullopt;
}

double TestMotion::offset(double t) const {
    switch (kind) {
        case Kind::pan: {
            const double u = std::clamp(t / seconds, 0.0, 1.0);
            return sweep_px * (1 - std::cos(std::numbers::pi * u)) / 2;
        }
        case Kind::still:
            return 0;
        case Kind::jump:
            return t < jumpAt_s ? 0 : jump_px;
    }
    return 0;
}

}  // namespace tavorix::tool
