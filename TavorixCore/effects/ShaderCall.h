#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "effects/kernels/Shader.h"
#include "imaging/recipe/Image.h"
#include "imaging/values/Rect.h"

namespace tavorix {

// How the effects run a kernel: the program's own (`applyShader`), or another set where a test
// needs kernels that behave in a known way. Nothing means the kernel is missing.
using ShaderCall = std::function<std::optional<Image>(
    Shader shader, const Rect& extent, const std::vector<ShaderArgument>& arguments)>;

}  // namespace tavorix
