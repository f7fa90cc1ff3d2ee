#pragma once

#include "imaging/recipe/ImageNode.h"
#include "imaging/values/Vec4.h"

namespace tavorix {

// Per-pixel combinations of premultiplied RGBA, each computing exactly its formula.
enum class BlendMode {
    sourceOver,  // in + bg·(1 − in.a)
    multiply,    // in·bg + in·(1 − bg.a) + bg·(1 − in.a)
    addition,    // in + bg
    screen,      // in + bg − in·bg
};
ImageNode::Ptr makeBlendNode(BlendMode mode, ImageNode::Ptr input, ImageNode::Ptr background);
// background + (input − background) · mask.r
ImageNode::Ptr makeRedMaskBlendNode(ImageNode::Ptr input, ImageNode::Ptr background,
                                    ImageNode::Ptr mask);
// input + (target − input) · t
ImageNode::Ptr makeDissolveNode(ImageNode::Ptr input, ImageNode::Ptr target, float t);
ImageNode::Ptr makeColorMatrixNode(ImageNode::Ptr input, Vec4 r, Vec4 g, Vec4 b, Vec4 a, Vec4 bias);
ImageNode::Ptr makeColorClampNode(ImageNode::Ptr input, Vec4 min, Vec4 max);

}  // namespace tavorix
