/*
 * Runs a small row pass with two inputs and checks every pixel it renders, once streamed and once
 * computed in tiles. The pass declares through inputRegion what it needs of each input, and its
 * row object then fetches those rows one output row at a time. The two must agree, as one input is
 * read at an offset and the other in place.
 */
#include "imaging/plan/rules/RowPassNode.h"

#include <gtest/gtest.h>

#include "imaging/ImagingTestSupport.h"

namespace tavorix::testing {

namespace {

constexpr int below = 3;

// Red: the picture's red `below` rows lower; green: the mask here.
class LookingDown final : public RowPass {
public:
    int channels(std::size_t index) const override { return index == 0 ? 4 : 1; }

    // Must cover every row that Probe::row asks for. A region of 64 rows from y = 64 needs picture
    // rows from 61.
    PixelRect inputRegion(std::size_t index, const PixelRect& region) const override {
        if (index == 0)
            return {region.x, region.y - below, region.width, region.height + below};
        return region;
    }

    std::unique_ptr<Rows> rows(const PixelRect& region, Inputs& inputs) const override {
        return std::make_unique<Probe>(region, inputs);
    }

private:
    class Probe final : public Rows {
    public:
        // Inputs is kept by reference and must outlive this object.
        Probe(const PixelRect& region, Inputs& inputs) : region_(region), inputs_(inputs) {}

        void row(int y, float* out) override {
            const float* picture = inputs_.row(0, y - below);
            const float* mask = inputs_.row(1, y);
            // x counts from the region's left edge, for input rows too.
            for (int x = 0; x < region_.width; ++x, out += 4) {
                out[0] = picture[x * 4];
                out[1] = mask[x];
                out[2] = 0;
                out[3] = 1;
            }
        }

    private:
        const PixelRect region_;
        Inputs& inputs_;
    };
};

TEST(RowPassTest, RowsReadTheirInputsWhereThePassSaysStreamedOrInTiles) {
    const Rect extent{0, 0, 300, 200};
    const Image picture = Image::fromPixelBuffer(makeBuffer(300, 200, [](int x, int y) {
        return Rgba{(x + 2 * y) % 256, 0, 0, 255};
    }));
    const Image mask =
        Image::fromPixelBuffer(makeMask(300, 200, [](int x, int y) { return (3 * x + y) % 256; }));
    const Image pass = rowPassImage(std::make_shared<LookingDown>(), extent, {picture, mask});
    // Streamed into the render's rows, and (read twice, so kept) computed tile by tile.
    for (const Image& image : {pass, pass.dissolve(pass, 0.5)}) {
        // Dissolving the pass with itself changes no pixel, so both images share the expected
        // values.
        const Pixels out(image, extent);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                // Rows 0 to 2 look above the picture and find nothing.
                const int red = y >= below ? (x + 2 * (y - below)) % 256 : 0;
                ASSERT_EQ(out.at(x, y), (Rgba{red, (3 * x + y) % 256, 0, 255})) << x << "," << y;
            }
        }
    }
}

}  // namespace

}  // namespace tavorix::testing
