/*
 * Makes an image node out of a RowPass and feeds the pass with rows of its inputs as it asks for
 * them. PassRows stands between the two sides: its consumer sees a RowSource, while the pass sees
 * the Inputs it pulls from. The rule hands a PassRows to a streaming consumer, and evaluate runs
 * one over a whole tile, so both ways use the same computation.
 */
#include "imaging/plan/rules/RowPassNode.h"

#include <vector>

#include "imaging/kernels/RowSource.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"

namespace tavorix {

namespace {

// Declared ahead because the two classes need each other: PassRows reads the node's inputs, and
// the node's evaluate makes a PassRows. The constructor of PassRows is therefore defined after the
// node.
class RowPassNode;

// The pass's rows of one region over row sources of its inputs.
class PassRows final : public RowSource, private RowPass::Inputs {
public:
    PassRows(const RowPassNode& node, const RowPass& pass, const PixelRect& region,
             const NodeReader& evaluator);

    // The result stays in row_ only until the next call, which overwrites it.
    const float* row(int y) override {
        rows_->row(y, row_);
        return row_;
    }

    void rowInto(int y, float* out) override { rows_->row(y, out); }

private:
    // The pass calls this while making a row. An input whose region was empty has a null source,
    // so the pass must not ask for its rows.
    const float* row(std::size_t index, int y) override { return inputs_[index]->row(y); }
    const RenderScratch& scratch() const override { return scratch_; }

    const RenderScratch& scratch_;

    // Declared before rows_, so that the pass's rows, which read through these sources, are
    // destroyed first.
    std::vector<RowSource::Ptr> inputs_;
    std::unique_ptr<RowPass::Rows> rows_;
    float* const row_;
};

class RowPassNode final : public ImageNode {
public:
    RowPassNode(std::shared_ptr<const RowPass> pass, const Rect& extent, std::vector<Ptr> inputs)
        : ImageNode(Operation::rowPass, extent, std::move(inputs)), pass_(std::move(pass)) {}

    PixelRect inputRegion(std::size_t index, const PixelRect& region) const override {
        return pass_->inputRegion(index, region);
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        const Tile out = ScratchPixels::output(region, destination);
        PassRows rows(*this, *pass_, region, evaluator);
        for (int y = region.y; y < region.maxY(); ++y)
            rows.rowInto(y, out.row(y));
        return out;
    }

    const RowPass& pass() const { return *pass_; }

private:
    const std::shared_ptr<const RowPass> pass_;
};

PassRows::PassRows(const RowPassNode& node, const RowPass& pass, const PixelRect& region,
                   const NodeReader& evaluator)
    : RowSource(region, 4),
      scratch_(evaluator.scratch()),
      row_(ScratchArena::local().allocate(std::size_t(region.width) * 4)) {
    for (std::size_t i = 0; i < node.inputs().size(); ++i) {
        // An unread input still gets an entry, which keeps the indexes in step with the node's
        // inputs.
        const PixelRect need = pass.inputRegion(i, region);
        inputs_.push_back(need.isEmpty() ? nullptr
                                         : evaluator.inputRows(node, i, need, pass.channels(i)));
    }
    // Made last, because the pass receives this object as its Inputs and may use it at once; by
    // now all the sources are in place.
    rows_ = pass.rows(region, *this);
}

bool isRowPass(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::rowPass;
}

RowSource::Ptr passRows(const ImageNode& node, const PixelRect& region, int channels,
                        const NodeReader& evaluator) {
    // A pass makes four floats a pixel, so a request for the red alone is declined.
    if (channels != 4)
        return nullptr;
    const RowPassNode& pass = static_cast<const RowPassNode&>(node);
    return std::make_unique<PassRows>(pass, pass.pass(), region, evaluator);
}

}  // namespace

const RewriteRule rowPassRule{
    .name = "row pass rows",
    .matches = isRowPass,
    .rows = passRows,
};

Image rowPassImage(std::shared_ptr<const RowPass> pass, const Rect& extent,
                   std::vector<Image> inputs) {
    // One node for each input in the given order, since the pass addresses them by index; an image
    // without a node is replaced, not skipped.
    std::vector<ImageNode::Ptr> nodes;
    for (const Image& image : inputs) {
        // The empty image reads 0 everywhere, like any picture outside its extent.
        nodes.push_back(image.node() ? image.node()
                                     : Image::constant(Color::clear()).cropped(Rect{}).node());
    }
    return Image(std::make_shared<RowPassNode>(std::move(pass), extent, std::move(nodes)));
}

}  // namespace tavorix
