#pragma once

#include "imaging/plan/RewriteRule.h"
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

// Their rewrite rules. An axis-aligned map: rows resampled as they are streamed, the red
// resampled alone; over stored BGRA bytes (moved or cut, not clamped) enlarged into BGRA in fixed
// point straight from the bytes.
extern const RewriteRule storedResampleRule;
extern const RewriteRule resampleRule;
// Moves, cuts and clamps: rows, red and stored pixels passed through from the input.
extern const RewriteRule translateRule;
extern const RewriteRule cropRule;
extern const RewriteRule clampRule;

}  // namespace tavorix
