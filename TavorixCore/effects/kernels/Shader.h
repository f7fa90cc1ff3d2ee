#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "base/EnumTable.h"
#include "imaging/recipe/Image.h"
#include "imaging/values/Rect.h"

namespace tavorix {

// The per-pixel kernels of the effects, in declaration order.
enum class Shader { dust, pixels, melt, cartoon, neon, fire, lightning, fireworks };

// The raw value of a case is also its kernel's name.
inline constexpr EnumTable<Shader, 8> shaderTable{{{
    {Shader::dust, "dust", "dust"},
    {Shader::pixels, "pixels", "pixels"},
    {Shader::melt, "melt", "melt"},
    {Shader::cartoon, "cartoon", "cartoon"},
    {Shader::neon, "neon", "neon"},
    {Shader::fire, "fire", "fire"},
    {Shader::lightning, "lightning", "lightning"},
    {Shader::fireworks, "fireworks", "fireworks"},
}}};

// One kernel argument: a picture the kernel samples, or a number it reads as a 32-bit float.
using ShaderArgument = std::variant<Image, double>;

// The kernel of `shader` applied over `extent` (the output frame) with `arguments` in the
// kernel's order: pictures first, then numbers. Nothing when the process has no kernel for
// `shader`; callers then keep their input or take the fallback they name.
std::optional<Image> applyShader(Shader shader, const Rect& extent,
                                 const std::vector<ShaderArgument>& arguments);

}  // namespace tavorix
