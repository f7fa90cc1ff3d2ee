#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "effects/kernels/KernelDefinition.h"
#include "effects/kernels/Shader.h"

namespace tavorix {

// The kernels of the Shader cases. Read-only once built; callable from any thread.
class ShaderTable {
public:
    using Log = std::function<void(const QString& line)>;

    // For each case in declaration order: the first definition named exactly as the case's raw
    // value is made; a case without one, or whose definition cannot be made, has no kernel,
    // the latter logged once with its reason.
    static ShaderTable build(const std::vector<KernelDefinition>& definitions, const Log& log);
    // The process's table, built from the program's kernels on first use (thread-safe).
    static const ShaderTable& shared();
    // The program's kernel definitions, for the processor it runs on.
    static std::vector<KernelDefinition> programKernels();

    bool has(Shader shader) const;
    // The kernel of `shader` over `extent` with `arguments` in its order (pictures, then
    // numbers); nothing when there is no kernel, the arguments do not fit it, or the extent is
    // empty or infinite.
    std::optional<Image> apply(Shader shader, const Rect& extent,
                               const std::vector<ShaderArgument>& arguments) const;

private:
    std::array<std::optional<PlaneKernel>, shaderTable.cases.size()> kernels_;
};

}  // namespace tavorix
