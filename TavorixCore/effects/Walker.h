#pragma once

#include "base/EnumTable.h"

namespace tavorix {

// An effect choice: the figure that walks along the person's outline.
enum class Walker { dog, bear, mouse, car };

inline constexpr EnumTable<Walker, 4> walkerTable{{{
    {Walker::dog, "dog", "Kutya"},
    {Walker::bear, "bear", "Medve"},
    {Walker::mouse, "mouse", "Nagy fülű egér"},
    {Walker::car, "car", "Autó"},
}}};

}  // namespace tavorix
