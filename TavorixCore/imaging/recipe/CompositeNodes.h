#pragma once

#include "imaging/plan/RewriteRule.h"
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

// Their rewrite rules. A red-mask blend as one fused pass over a stored input (from its bytes,
// over any background, and straight to BGRA where the background is stored too) or of one
// colour over a stored background; its tiles are made of those rows.
extern const RewriteRule redMaskBlendRule;
// Every per-pixel combination streamed as rows into its consumer.
extern const RewriteRule pointwiseRule;

}  // namespace tavorix
