#pragma once

#include <QImage>

#include "base/PixelBuffer.h"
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

}  // namespace tavorix
