#pragma once

#include "imaging/recipe/ImageNode.h"

namespace tavorix {

// Neighbourhood filters. Each expects a positive size (the callers return the input itself
// otherwise).
ImageNode::Ptr makeGaussianNode(ImageNode::Ptr input, double sigma, bool coarse = false);
ImageNode::Ptr makeMorphologyMaximumNode(ImageNode::Ptr input, double radius);
ImageNode::Ptr makeMotionBlurNode(ImageNode::Ptr input, double radius, double angle);

}  // namespace tavorix
