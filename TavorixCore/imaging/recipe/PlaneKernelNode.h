#pragma once

#include <utility>
#include <vector>

#include "imaging/recipe/Image.h"
#include "imaging/recipe/PlaneKernel.h"

namespace tavorix {

// `kernel` over `extent` with its inputs and numbers. Each render materialises every distinct
// input once as planes over the extent's pixels (reading 0 outside the input's extent), runs
// the kernel's preparation once and then its rows across the render threads. The planes live in
// one block per thread with the kernel's working memory, reused by the next kernel.
Image planeKernelImage(const PlaneKernel& kernel, const Rect& extent,
                       std::vector<std::pair<Image, PlaneKernel::Input>> inputs,
                       std::vector<float> numbers);

}  // namespace tavorix
