#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "effects/Costume.h"
#include "effects/Look.h"
#include "effects/Vanish.h"
#include "effects/Walker.h"

namespace tavorix::tool {

// The effect choices of a command line: --costume C, --walker W, --vanish V [--at S] and
// --look L (repeatable).
struct EffectChoices {
    std::optional<Costume> costume;
    std::optional<Walker> walker;
    std::optional<Vanish> vanish;
    double at = 0;  // seconds of effect time from which the vanish is asked for
    std::set<Look> looks;

    // None when one of them names no case or --at is not a number.
    static std::optional<EffectChoices> parse(const std::vector<std::string>& arguments);
    // The vanish in force at `now`.
    std::optional<Vanish> vanishAt(double now) const { return now >= at ? vanish : std::nullopt; }
};

}  // namespace tavorix::tool
