#pragma once

#include "imaging/Evaluator.h"
#include "imaging/ImageNode.h"
#include "imaging/PixelRect.h"
#include "imaging/Tile.h"

namespace tavorix {

// The float rows of a node over a region, got the cheapest way: a single colour is one row
// filled once, stored 8-bit pixels are converted row by row as they are read (no tile of the
// whole region), anything else is fetched as a tile.
// Used within one scratch scope on one thread.
class RowReader {
public:
    RowReader(const Evaluator& evaluator, const ImageNode& node, const PixelRect& region);

    // Row y (absolute), region.width pixels; valid until the next call.
    const float* row(int y) const;
    bool isUniform() const { return uniform_; }

private:
    PixelRect region_;
    bool uniform_ = false;
    ImageNode::StoredPixels stored_;
    bool fromStored_ = false;
    Tile tile_;
    float* buffer_ = nullptr;
};

}  // namespace tavorix
