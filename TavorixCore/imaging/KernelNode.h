#pragma once

#include <vector>

#include "imaging/Image.h"
#include "imaging/ImageNode.h"

namespace tavorix {

// A per-pixel function over `extent`. Every input is kept whole for the render (its extent,
// or the kernel's extent for an infinite input) so that the function may sample it anywhere.
ImageNode::Ptr makeKernelNode(Image::KernelFunction function, const Rect& extent,
                              std::vector<ImageNode::Ptr> inputs, std::vector<float> numbers);

}  // namespace tavorix
