#pragma once

#include <cstddef>

#include "imaging/kernels/RowSource.h"
#include "imaging/memory/Plane.h"
#include "imaging/memory/RenderScratch.h"
#include "imaging/memory/StoredPixels.h"
#include "imaging/memory/Tile.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

// How an evaluation reads the pixels of other nodes of its render (a node's reference
// evaluation its inputs, a rule's forms those of the fragment it replaces). The render's
// executor implements it, in the forms its plan chose for each node.
// Thread safety: may be called from any number of threads at once.
class NodeReader {
public:
    virtual ~NodeReader() = default;

    // The node's pixels over `region`, transparent outside its extent: kept pixels or a tile
    // computed now in the calling thread's scratch arena (valid until the enclosing
    // ScratchArena::Scope ends).
    virtual Tile fetch(const ImageNode& node, const PixelRect& region) const = 0;
    // The same written into destination (a view of exactly region).
    virtual void fetchInto(const ImageNode& node, const PixelRect& region,
                           const Tile& destination) const = 0;
    // The red channel alone, likewise.
    virtual Plane fetchRed(const ImageNode& node, const PixelRect& region) const = 0;
    // The node's rows over `region`, transparent outside its extent, `channels` (4 or 1) floats
    // a pixel.
    virtual RowSource::Ptr rows(const ImageNode& node, const PixelRect& region,
                                int channels) const = 0;
    // Where the node's pixels over region are exactly stored 8-bit pixels: those.
    virtual bool storedPixels(const ImageNode& node, const PixelRect& region,
                              StoredPixels& out) const = 0;
    // What the code of the render keeps beside its pixels: each thread's state and the objects
    // its row sources share.
    virtual const RenderScratch& scratch() const = 0;

    // The same for input `index` of node.
    Tile input(const ImageNode& node, std::size_t index, const PixelRect& region) const {
        return fetch(*node.inputs()[index], region);
    }
    void inputInto(const ImageNode& node, std::size_t index, const PixelRect& region,
                   const Tile& destination) const {
        fetchInto(*node.inputs()[index], region, destination);
    }
    Plane inputRed(const ImageNode& node, std::size_t index, const PixelRect& region) const {
        return fetchRed(*node.inputs()[index], region);
    }
    RowSource::Ptr inputRows(const ImageNode& node, std::size_t index, const PixelRect& region,
                             int channels) const {
        return rows(*node.inputs()[index], region, channels);
    }
};

}  // namespace tavorix
