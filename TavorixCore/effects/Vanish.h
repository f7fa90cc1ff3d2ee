#pragma once

#include "base/EnumTable.h"

namespace tavorix {

// An effect choice: the transition that makes the person vanish and come back.
enum class Vanish { wiper, burn, dust, pixels, melt };

inline constexpr EnumTable<Vanish, 5> vanishTable{{{
    {Vanish::wiper, "wiper", "Ablaktörlő"},
    {Vanish::burn, "burn", "Elégés"},
    {Vanish::dust, "dust", "Porrá válás"},
    {Vanish::pixels, "pixels", "Pixelekre esés"},
    {Vanish::melt, "melt", "Elolvadás"},
}}};

}  // namespace tavorix
