#pragma once

#include "imaging/plan/RewriteRule.h"

namespace tavorix {

// The rewrite rule of plane kernels (planeKernelImage): a kernel at the root of a render writes its
// rows straight as BGRA, without float pixels of its own.
extern const RewriteRule planeKernelBgraRule;

}  // namespace tavorix
