#pragma once

#include <QImage>

#include "base/PixelBuffer.h"
#include "imaging/plan/RewriteRule.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/values/Color.h"
#include "imaging/values/Point.h"

namespace tavorix {

// Recipe leaves: stored pixels and computed colours.
ImageNode::Ptr makePixelBufferNode(const PixelBuffer& buffer);
// bitmap must be QImage::Format_RGBA8888_Premultiplied.
ImageNode::Ptr makeBitmapNode(const QImage& bitmap);
ImageNode::Ptr makeConstantNode(Color color);
ImageNode::Ptr makeLinearGradientNode(Point point0, Color color0, Point point1, Color color1);

// Their rewrite rules. A stored buffer: rows converted as they are read, the red channel
// converted alone, and its bytes themselves (stored pixels).
extern const RewriteRule storedSourceRule;
// A constant: rows of one colour (which fused kernels see as such), its red alone.
extern const RewriteRule constantRule;
// A gradient's red alone, vectorised.
extern const RewriteRule gradientRedRule;

}  // namespace tavorix
