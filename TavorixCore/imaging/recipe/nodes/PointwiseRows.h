/*
 * Streams a pointwise node's result row by row, so no whole tile of it has to be built.
 * Construction opens one row source per input, and each request for row y pulls that row from
 * every input and hands the pointers to the node's combine.
 */
#pragma once

#include <cstddef>
#include <vector>

#include "imaging/kernels/RowSource.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/recipe/nodes/PointwiseNode.h"

namespace tavorix {

// The rows of a pointwise node, each combined from its inputs' rows.
class PointwiseRows final : public RowSource {
public:
    PointwiseRows(const PointwiseNode& node, const PixelRect& region, const NodeReader& evaluator)
        : RowSource(region, 4), node_(node) {
        const std::size_t n = node.inputs().size();
        for (std::size_t i = 0; i < n; ++i) {
            inputs_.push_back(evaluator.inputRows(node, i, region, node.inputChannels(i)));
        }
        rows_.resize(n);
        row_ = ScratchArena::local().allocate(std::size_t(floats()));
    }

    // The result points at row_, which the next call overwrites; use rowInto to keep a row.
    const float* row(int y) override {
        rowInto(y, row_);
        return row_;
    }

    void rowInto(int y, float* out) override {
        // The pointers are fetched again for every row, since an input may itself reuse one buffer
        // as this class does.
        for (std::size_t i = 0; i < inputs_.size(); ++i)
            rows_[i] = inputs_[i]->row(y);
        node_.combine(rows_.data(), region().width, out);
    }

private:
    // Held by reference, so the node must outlive this object.
    const PointwiseNode& node_;
    std::vector<RowSource::Ptr> inputs_;
    std::vector<const float*> rows_;
    float* row_ = nullptr;
};

}  // namespace tavorix
