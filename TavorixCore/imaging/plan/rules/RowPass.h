#pragma once

#include <cstddef>
#include <memory>

#include "imaging/memory/RenderScratch.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

// A per-pixel computation made row by row from rows of its inputs (rowPassImage): the inputs
// are streamed as the rows need them and the result goes to its consumer a row at a time, so
// that neither is kept whole. A pass may read its inputs at other rows than the one it makes
// (a vertical running sum, say); what it reads of each input it says in inputRegion.
// Implementations are immutable and shared by the render threads.
class RowPass {
public:
    // The inputs' rows, for the rows of one region.
    class Inputs {
    public:
        virtual ~Inputs() = default;
        // Row y of input `index` over the columns of its inputRegion: four floats a pixel
        // (premultiplied RGBA), or one (the red) for an input of one channel; transparent
        // outside the input's extent. y lies in the input's region. Valid until the next call
        // for the same input.
        virtual const float* row(std::size_t index, int y) = 0;
        // What the render keeps for its passes (each thread's state among it).
        virtual const RenderScratch& scratch() const = 0;
    };

    // The rows of one region, made and used on one thread; all the memory it needs it takes
    // from the scratch arena when it is made.
    class Rows {
    public:
        virtual ~Rows() = default;
        // Row y of the region as RGBA, four floats a pixel, into out.
        virtual void row(int y, float* out) = 0;
    };

    virtual ~RowPass() = default;

    // Floats a pixel that input `index` is read with: 4, or 1 for its red.
    virtual int channels(std::size_t index) const = 0;
    // The pixels of input `index` that the rows of `region` read (by default the same); an
    // input of no pixels is not read.
    virtual PixelRect inputRegion(std::size_t index, const PixelRect& region) const {
        (void)index;
        return region;
    }
    // The rows of `region`, reading the inputs through `inputs` (which outlives them).
    virtual std::unique_ptr<Rows> rows(const PixelRect& region, Inputs& inputs) const = 0;
};

}  // namespace tavorix
