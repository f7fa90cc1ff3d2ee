/*
 * Runs small kernels through planeKernelImage and reads the results back with Pixels. The row
 * functions write what they are handed, such as planes, workspace or thread memory, into the
 * colour channels, so one rendered pixel tells what a kernel saw there. What pixels can't show,
 * how often a kernel is prepared and how many thread memories are handed out, goes into two atomic
 * counters shared by the whole file. A test that reads a counter sets it to zero just before it
 * renders.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "imaging/ImagingTestSupport.h"
#include "imaging/recipe/PlaneKernelNode.h"

namespace tavorix::testing {

namespace {

// The pointer is shifted so that callers index it with the x of the image, not of the plane. With
// planes.x = 10, stride = 64 and y two rows above planes.y, it is the plane + 128 - 10, and index
// 10 lands on float 128, the first of that row. It may be indexed only over columns the plane
// holds.
const float* planeRow(const KernelPlanes& planes, int plane, int y) {
    return planes.planes[plane] + (y - planes.y) * planes.stride - planes.x;
}

// Red: the first input's red here; green: its red one pixel to the left; blue: the mask here.
void probeRow(const KernelPlanes& planes, const float*, float*, int y, int x0, int x1,
              float* rgba) {
    const float* red = planeRow(planes, 0, y);
    // A colour input takes planes 0 to 2, so the input after it starts at plane 3.
    const float* mask = planeRow(planes, 3, y);
    for (int x = x0; x < x1; ++x, rgba += 4) {
        rgba[0] = red[x];
        // At x = 0 this reads column -1, so the plane has to reach one pixel past the frame.
        rgba[1] = red[x - 1];
        rgba[2] = mask[x];
        rgba[3] = 1;
    }
}

// Red: 1 where the two inputs share their planes.
void sharingRow(const KernelPlanes& planes, const float*, float*, int, int x0, int x1,
                float* rgba) {
    for (int x = x0; x < x1; ++x, rgba += 4) {
        // Compares addresses, not contents: inputs with equal pixels in planes of their own give
        // 0.
        rgba[0] = planes.planes[0] == planes.planes[3] ? 1.0f : 0.0f;
        rgba[1] = rgba[2] = 0;
        rgba[3] = 1;
    }
}

std::atomic<int> preparations{0};

// The size is in floats, and countPreparation() fills exactly this one.
std::size_t oneFloat(const KernelPlanes&) {
    return 1;
}

// The value written here reaches the rows through their read-only workspace, so a rendered 128
// (0.5 × 255, rounded) shows that preparation came before the rows.
void countPreparation(const KernelPlanes&, float* workspace) {
    ++preparations;
    workspace[0] = 0.5f;
}

void workspaceRow(const KernelPlanes&, const float* workspace, float*, int, int x0, int x1,
                  float* rgba) {
    for (int x = x0; x < x1; ++x, rgba += 4) {
        rgba[0] = rgba[1] = rgba[2] = workspace[0];
        rgba[3] = 1;
    }
}

// Red, green and blue: half the first input's red.
void halfRow(const KernelPlanes& planes, const float*, float*, int y, int x0, int x1, float* rgba) {
    const float* red = planeRow(planes, 0, y);
    for (int x = x0; x < x1; ++x, rgba += 4) {
        rgba[0] = rgba[1] = rgba[2] = red[x] * 0.5f;
        rgba[3] = 1;
    }
}

// Red: the first input's red; green: the second's.
void pairRow(const KernelPlanes& planes, const float*, float*, int y, int x0, int x1, float* rgba) {
    const float* first = planeRow(planes, 0, y);
    const float* second = planeRow(planes, 3, y);
    for (int x = x0; x < x1; ++x, rgba += 4) {
        rgba[0] = first[x];
        rgba[1] = second[x];
        rgba[2] = 0;
        rgba[3] = 1;
    }
}

// Atomic because rows of one render may run on several threads.
std::atomic<int> freshRows{0};

std::size_t twoFloats(const KernelPlanes&) {
    return 2;
}

// Counts the rows that find their thread's memory as first handed out.
void threadRow(const KernelPlanes&, const float*, float* thread, int, int x0, int x1, float* rgba) {
    // Zero stands for untouched memory. The 1 stays for the later rows of the same thread, so 200
    // rows over 4 threads count at most 4, not 200.
    if (thread[0] == 0) {
        ++freshRows;
        thread[0] = 1;
    }
    for (int x = x0; x < x1; ++x, rgba += 4) {
        rgba[0] = rgba[1] = rgba[2] = 0;
        rgba[3] = 1;
    }
}

const Rect extent{0, 0, 300, 200};

TEST(PlaneKernelTest, InputsReadZeroOutsideTheirExtentAndTheFrame) {
    // The crop ends at column 150, so column 149 is the last with red while the frame goes on to
    // 299.
    const Image picture = Image::fromPixelBuffer(makeBuffer(300, 200, [](int, int) {
                              return Rgba{200, 0, 0, 255};
                          })).cropped({0, 0, 150, 200});
    // The value is cut to a byte and would wrap from x = 256 on; the columns checked below stay
    // under that.
    const Image mask = Image::fromPixelBuffer(makeMask(300, 200, [](int x, int) { return x; }));
    // The first two members are the workspace size and the preparation; a kernel that needs
    // neither passes null for both.
    const PlaneKernel probe{nullptr, nullptr, probeRow};
    const Pixels out(
        planeKernelImage(probe, extent,
                         {{picture, PlaneKernel::Input::colour}, {mask, PlaneKernel::Input::mask}},
                         {}),
        extent);
    EXPECT_EQ(out.at(0, 10), (Rgba{200, 0, 0, 255}));  // left of the frame: 0
    // The last column inside the picture: red here and to the left, and the mask's own x.
    EXPECT_EQ(out.at(149, 10), (Rgba{200, 200, 149, 255}));
    EXPECT_EQ(out.at(150, 10), (Rgba{0, 200, 150, 255}));  // outside the picture's extent
    EXPECT_EQ(out.at(151, 10), (Rgba{0, 0, 151, 255}));
}

TEST(PlaneKernelTest, ThePictureGivenTwiceIsMaterialisedOnce) {
    const Image picture = Image::fromPixelBuffer(makeBuffer(300, 200, [](int, int) {
        return Rgba{9, 9, 9, 255};
    }));
    // Equal pixels in a buffer of its own, so that sharing can come only from giving the same
    // image, not from equal contents.
    const Image other = Image::fromPixelBuffer(makeBuffer(300, 200, [](int, int) {
        return Rgba{9, 9, 9, 255};
    }));
    const PlaneKernel sharing{nullptr, nullptr, sharingRow};
    const auto red = [&](const Image& second) {
        return Pixels(planeKernelImage(sharing, extent,
                                       {{picture, PlaneKernel::Input::colour},
                                        {second, PlaneKernel::Input::colour}},
                                       {}),
                      extent)
            .at(5, 5)
            .r;
    };
    EXPECT_EQ(red(picture), 255);
    EXPECT_EQ(red(other), 0);
}

TEST(PlaneKernelTest, EachRenderPreparesTheKernelOnce) {
    const Image picture = Image::fromPixelBuffer(makeBuffer(300, 200, [](int, int) {
        return Rgba{1, 2, 3, 255};
    }));
    const PlaneKernel kernel{oneFloat, countPreparation, workspaceRow};
    const Image image =
        planeKernelImage(kernel, extent, {{picture, PlaneKernel::Input::colour}}, {});
    // Reset after the image is built, so the 2 expected below is one preparation for each of the
    // two renders.
    preparations = 0;
    const Pixels first(image, extent);
    const Pixels second(image, extent);
    EXPECT_EQ(preparations.load(), 2);
    // The corner farthest from the origin, to show that the last row too sees the prepared
    // workspace.
    EXPECT_EQ(first.at(299, 199), (Rgba{128, 128, 128, 255}));
}

// A row's thread memory starts as zeros and stays with the thread from row to row.
TEST(PlaneKernelTest, TheRowsOfAThreadShareItsMemory) {
    const Image picture = Image::fromPixelBuffer(makeBuffer(300, 200, [](int, int) {
        return Rgba{1, 2, 3, 255};
    }));
    PlaneKernel kernel{nullptr, nullptr, threadRow};
    kernel.threadFloats = twoFloats;
    freshRows = 0;
    const Pixels out(planeKernelImage(kernel, extent, {{picture, PlaneKernel::Input::colour}}, {}),
                     extent);
    EXPECT_EQ(out.at(10, 10), (Rgba{0, 0, 0, 255}));
    // How many threads take part differs from run to run, so only a range can be checked.
    EXPECT_GE(freshRows.load(), 1);
    EXPECT_LE(freshRows.load(), int(std::thread::hardware_concurrency()));
}

// A kernel's output read by a later kernel stays until that one too is done, though the kernels
// between them, made after the first consumer, take memory given back by others.
TEST(PlaneKernelTest, AnOutputStaysUntilItsLastConsumerIsDone) {
    const Rect odd{0, 0, 123, 77};  // a size no other render here gives back
    const Image picture = Image::fromPixelBuffer(makeBuffer(123, 77, [](int, int) {
        return Rgba{160, 0, 0, 255};
    }));
    const PlaneKernel half{nullptr, nullptr, halfRow};
    const PlaneKernel pair{nullptr, nullptr, pairRow};
    const auto halved = [&](const Image& image) {
        return planeKernelImage(half, odd, {{image, PlaneKernel::Input::colour}}, {});
    };
    // This output has two readers: the chain that makes fourth, and pair at the very end. Red goes
    // 160, 80 in first, then 40, 20 and 10 in fourth.
    const Image first = halved(picture);
    const Image fourth = halved(halved(halved(first)));
    // The crop to the full size changes no pixel but puts another node between first and its last
    // reader, so the output must be kept on that path as well.
    for (const Image& second : {first, first.cropped(Rect{0, 0, 123, 77})}) {
        const Pixels out(
            planeKernelImage(
                pair, odd,
                {{fourth, PlaneKernel::Input::colour}, {second, PlaneKernel::Input::colour}}, {}),
            odd);
        // Green is still the 80 of first. Had its memory been given to a later kernel, one of the
        // smaller values could stand here.
        EXPECT_EQ(out.at(60, 40), (Rgba{10, 80, 0, 255}));
    }
}

}  // namespace

}  // namespace tavorix::testing
