#pragma once

#include <functional>
#include <string>

#include "base/Result.h"
#include "imaging/recipe/PlaneKernel.h"

namespace tavorix {

// One kernel the program defines: its name (a Shader's raw value) and how it is made ready to
// run, or the reason it cannot be.
struct KernelDefinition {
    std::string name;
    std::function<Result<PlaneKernel, std::string>()> make;
};

}  // namespace tavorix
