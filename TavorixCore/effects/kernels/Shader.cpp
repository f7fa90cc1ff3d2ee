#include "effects/kernels/Shader.h"

namespace tavorix {

// The program holds no kernel definitions yet, so every shader is missing.
std::optional<Image> applyShader(Shader, const Rect&, const std::vector<ShaderArgument>&) {
    return std::nullopt;
}

}  // namespace tavorix
