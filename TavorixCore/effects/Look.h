#pragma once

#include "base/EnumTable.h"

namespace tavorix {

// An effect choice: a restyling of the person or their surroundings; any set of them at once.
enum class Look { cartoon, neon, fire, lightning, clones, fireworks };

inline constexpr EnumTable<Look, 6> lookTable{{{
    {Look::cartoon, "cartoon", "Rajzfilm"},
    {Look::neon, "neon", "Neon körvonal"},
    {Look::fire, "fire", "Lángaura"},
    {Look::lightning, "lightning", "Villámaura"},
    {Look::clones, "clones", "Klónok"},
    {Look::fireworks, "fireworks", "Tűzijáték"},
}}};

}  // namespace tavorix
