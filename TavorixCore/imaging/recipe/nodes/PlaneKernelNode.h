#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "imaging/memory/StoredPixels.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/recipe/PlaneKernel.h"

namespace tavorix {

// A plane kernel over an extent (planeKernelImage): its inputs read into planes once per
// render, the kernel prepared once, then its rows computed band by band across the threads.
class PlaneKernelNode final : public ImageNode {
public:
    PlaneKernelNode(const PlaneKernel& kernel, const Rect& extent, std::vector<Ptr> inputs,
                    std::vector<PlaneKernel::Input> kinds, std::vector<float> numbers)
        : ImageNode(Operation::planeKernel, extent, std::move(inputs), wholeOfItsOwn()),
          kernel_(kernel),
          kinds_(std::move(kinds)),
          numbers_(std::move(numbers)) {}

    PixelRect inputRegion(std::size_t, const PixelRect&) const override {
        return PixelRect::covering(extent());
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override;

    // Computes rows y0 … y1 − 1 of the band, row y from rgba + (y − y0)·stride.
    using Rows = std::function<void(int y0, int y1, float* rgba, std::ptrdiff_t stride)>;

    // Reads the inputs into planes, prepares the kernel and hands every band of region, in
    // parallel, to write with the function that computes its rows.
    void run(const PixelRect& region, const NodeReader& evaluator,
             const std::function<void(const PixelRect& band, const Rows& rows)>& write) const;

    bool bandsAtOnce() const { return kernel_.band != nullptr; }

private:
    // Computed once per render; the inputs are read band by band into planes of its own.
    static Facts wholeOfItsOwn() {
        Facts facts = Facts::whole();
        facts.needsWholeInputs = false;
        return facts;
    }

    // The first input before `index` that is the same picture read the same way (else index).
    std::size_t sameInputBefore(std::size_t index) const;

    std::size_t planeIndex(std::size_t input) const;

    // Reads input i over `all` into the planes (their first stored float, margins included),
    // zeroing the margins.
    void fill(std::size_t i, const PixelRect& all, std::ptrdiff_t stride, float* const* memory,
              int count, const NodeReader& evaluator) const;

    // Row r (from the bottom) of stored pixels into the planes d (three or one).
    static void fillStored(const StoredPixels& stored, int r, int width, float* const* d,
                           int count);

    const PlaneKernel kernel_;
    const std::vector<PlaneKernel::Input> kinds_;
    const std::vector<float> numbers_;
};

}  // namespace tavorix
