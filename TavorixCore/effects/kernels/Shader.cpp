/*
 * Forwards a shader request to the process-wide kernel table, which checks the arguments and may
 * return nothing.
 */
#include "effects/kernels/Shader.h"

#include "effects/kernels/ShaderTable.h"

namespace tavorix {

std::optional<Image> applyShader(Shader shader, const Rect& extent,
                                 const std::vector<ShaderArgument>& arguments) {
    return ShaderTable::shared().apply(shader, extent, arguments);
}

}  // namespace tavorix
