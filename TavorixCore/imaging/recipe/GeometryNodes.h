#pragma once

#include "imaging/recipe/ImageNode.h"
#include "imaging/values/AffineTransform.h"
#include "imaging/values/Rect.h"

namespace tavorix {

// Every point p of input moves to transform.apply(p), sampled bilinearly. transform must be
// invertible.
ImageNode::Ptr makeTransformNode(ImageNode::Ptr input, const AffineTransform& transform);
// A move by whole pixels: no resampling.
ImageNode::Ptr makeTranslateNode(ImageNode::Ptr input, int dx, int dy);
// x' = sx·x + tx, y' = sy·y + ty with 0 < sx, sy ≤ 1, each output pixel the area average of
// what it covers of the input.
ImageNode::Ptr makeAreaScaleNode(ImageNode::Ptr input, double sx, double tx, double sy, double ty);
ImageNode::Ptr makeCropNode(ImageNode::Ptr input, const Rect& rect);
// input must have a finite, non-empty extent.
ImageNode::Ptr makeClampNode(ImageNode::Ptr input);
// input must have a finite, non-empty extent; transform must be invertible.
ImageNode::Ptr makeAffineTileNode(ImageNode::Ptr input, const AffineTransform& transform);

}  // namespace tavorix
