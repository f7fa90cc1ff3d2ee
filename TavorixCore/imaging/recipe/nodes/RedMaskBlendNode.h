#pragma once

#include <cstddef>

#include "imaging/kernels/RowKernels.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/nodes/PointwiseNode.h"

namespace tavorix {

// Its input over a background through the red of a mask: input · m + background · (1 − m).
class RedMaskBlendNode final : public PointwiseNode {
public:
    RedMaskBlendNode(Ptr input, Ptr background, Ptr mask)
        : PointwiseNode(Operation::redMaskBlend, input->extent().united(background->extent()),
                        {input, background, mask}) {}

    int inputChannels(std::size_t index) const override { return index == 2 ? 1 : 4; }

    void combine(const float* const* in, int n, float* out) const override {
        RowKernels::best().redMaskBlend(in[0], in[1], in[2], n, out);
    }
};

}  // namespace tavorix
