#pragma once

#include "base/EnumTable.h"

namespace tavorix {

// The two sources of the output, persisted and logged by their raw values.
enum class SourceMode { live, loop };

inline constexpr EnumTable<SourceMode, 2> sourceModeTable{{{
    {SourceMode::live, "live", "live"},
    {SourceMode::loop, "loop", "loop"},
}}};

}  // namespace tavorix
