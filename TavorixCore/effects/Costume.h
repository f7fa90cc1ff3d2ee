#pragma once

#include "base/EnumTable.h"

namespace tavorix {

// An effect choice: the costume drawn over the person.
enum class Costume { armor, clown, robot, astronaut, hero, fox };

inline constexpr EnumTable<Costume, 6> costumeTable{{{
    {Costume::armor, "armor", "Páncélos hős"},
    {Costume::clown, "clown", "Bohóc"},
    {Costume::robot, "robot", "Robot"},
    {Costume::astronaut, "astronaut", "Űrhajós"},
    {Costume::hero, "hero", "Szuperhős"},
    {Costume::fox, "fox", "Róka"},
}}};

}  // namespace tavorix
