/*
 * Renders recipes through FrameRenderer and RenderContext and checks sizes, tags, byte order,
 * buffer reuse and files. Images count y upwards while buffers and bitmaps store the top row
 * first, so expectations here often turn y over. Results that may be absent are asserted before
 * they are used, which ends the test instead of reading an empty one.
 */
#include <gtest/gtest.h>

#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstring>

#include "ImagingTestSupport.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/exec/RenderContext.h"
#include "imaging/recipe/Image.h"

namespace tavorix {
namespace {

using testing::makeBuffer;
using testing::makeMask;
using testing::Pixels;
using testing::Rgba;

// Red follows x, green follows y and blue both, so a shifted or flipped picture changes bytes. The
// remainder keeps values in a byte: x = 40 gives 280, stored as 24. Alpha is full, so the colours
// are valid premultiplied ones.
PixelBuffer pattern(int width, int height) {
    return makeBuffer(width, height, [](int x, int y) {
        return Rgba{(x * 7) % 256, (y * 3) % 256, (x + y) % 256, 255};
    });
}

TEST(FrameRenderer, RendersBuffersOfExactlyItsSizeTaggedBt709) {
    FrameRenderer renderer({64, 48});
    const Image smaller = Image::constant(Color::white()).cropped({0, 0, 10, 10});
    const Image larger = Image::fromPixelBuffer(pattern(200, 100));
    // Smaller than the frame, larger than it, and a default-made image: the size of the buffer
    // must come from the renderer, not from the image.
    for (const Image& image : {smaller, larger, Image()}) {
        const auto buffer = renderer.render(image);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->width(), 64);
        EXPECT_EQ(buffer->height(), 48);
        EXPECT_EQ(buffer->format(), PixelBuffer::Format::BGRA8);
        EXPECT_EQ(buffer->colorTags(), PixelBuffer::bt709Tags());
        // Spelled out once, so that a change within bt709Tags() itself is noticed too.
        EXPECT_EQ(buffer->colorTags().primaries, "ITU_R_709_2");
    }
}

TEST(FrameRenderer, WritesPremultipliedBgraWithTheTopRowFirst) {
    FrameRenderer renderer({4, 2});
    // Top row red, bottom row half-transparent blue.
    const Image image =
        Image::constant(Color{1, 0, 0, 1})
            .cropped({0, 1, 4, 1})
            .composited(Image::constant(Color{0, 0, 0.5f, 0.5f}).cropped({0, 0, 4, 1}));
    const auto buffer = renderer.render(image);
    ASSERT_TRUE(buffer);
    // Row 0 of the buffer is y = 1 of the image, the red one.
    const std::uint8_t* top = buffer->row(0);
    const std::uint8_t* bottom = buffer->row(1);
    // Bytes lie as B, G, R, A; the indices 2, 1, 0, 3 bring them into the order of Rgba.
    EXPECT_EQ((Rgba{top[2], top[1], top[0], top[3]}), (Rgba{255, 0, 0, 255}));
    // 0.5 × 255 is 127.5, rounded to 128. The colour was given premultiplied, so blue isn't
    // multiplied by alpha once more, which would give about 64.
    EXPECT_EQ((Rgba{bottom[2], bottom[1], bottom[0], bottom[3]}), (Rgba{0, 0, 128, 128}));
}

TEST(FrameRenderer, BuffersReturnToThePoolAndAreReused) {
    FrameRenderer renderer({32, 32});
    const Image image = Image::constant(Color::black());
    const std::uint8_t* first = nullptr;
    {
        auto buffer = renderer.render(image);
        ASSERT_TRUE(buffer);
        // Only the address outlives the block. Leaving the block destroys the buffer, which hands
        // its memory back to the pool.
        first = buffer->data();
        EXPECT_EQ(renderer.pool()->outstandingCount(), 1u);
    }
    EXPECT_EQ(renderer.pool()->outstandingCount(), 0u);
    EXPECT_EQ(renderer.pool()->idleCount(), 1u);
    auto again = renderer.render(image);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data(), first);
}

TEST(FrameRenderer, IdentityRenderOfAFrameCopiesItExactly) {
    const PixelBuffer frame = pattern(1920, 1080);
    FrameRenderer renderer({1920, 1080});
    const auto out = renderer.render(Image::fromPixelBuffer(frame).aspectFill({1920, 1080}));
    ASSERT_TRUE(out);
    // Compared row by row over the 1920 × 4 bytes of pixels, so any padding at the end of a row
    // doesn't count.
    for (int y = 0; y < 1080; ++y) {
        ASSERT_EQ(std::memcmp(out->row(y), frame.row(y), 1920 * 4), 0) << y;
    }
}

TEST(FrameRenderer, PixelsOfAStoredFrameOfItsSizeAreThatFrameAndOfAnythingElseARender) {
    const PixelBuffer frame = pattern(64, 48);
    FrameRenderer renderer({64, 48});
    const auto same = renderer.pixels(Image::fromPixelBuffer(frame).aspectFill({64, 48}));
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->isSameAs(frame));
    // The result is still held here, so a count of 0 shows that it took nothing from the pool.
    EXPECT_EQ(renderer.pool()->outstandingCount(), 0u);

    // Three images that are not a stored frame of the renderer's size: the same frame moved by a
    // pixel, a part of a wider buffer, and a smaller buffer.
    const Image moved =
        Image::fromPixelBuffer(frame).transformed(AffineTransform::translation(1, 0));
    const Image part = Image::fromPixelBuffer(pattern(80, 48)).cropped({0, 0, 64, 48});
    for (const Image& image : {moved, part, Image::fromPixelBuffer(pattern(32, 24))}) {
        const auto rendered = renderer.pixels(image);
        ASSERT_TRUE(rendered);
        EXPECT_FALSE(rendered->isSameAs(frame));
        // Both sides are rendered over the same bounds, so areas without picture are compared as
        // well.
        EXPECT_EQ(Pixels(Image::fromPixelBuffer(*rendered), {0, 0, 64, 48}),
                  Pixels(image, {0, 0, 64, 48}));
    }
}

TEST(RenderContext, OneChannelTargetGetsTheRed) {
    const PixelBuffer target = *PixelBuffer::create(8, 4, PixelBuffer::Format::OneComponent8);
    const Image image = Image::constant(Color{0.5f, 1, 0, 1});
    ASSERT_TRUE(RenderContext::render(image, {0, 0, 8, 4}, target));
    // Red is 0.5, hence 128; taking green, blue or alpha instead would give 255 or 0.
    EXPECT_EQ(target.row(2)[5], 128);

    // A one-channel source renders back to the same values.
    const PixelBuffer mask = makeMask(8, 4, [](int x, int y) { return x * 30 + y; });
    const PixelBuffer copy = *PixelBuffer::create(8, 4, PixelBuffer::Format::OneComponent8);
    // The crop keeps y = 0 to 2. Without it the pixel checked in the top row would be 2 × 30 + 3 =
    // 63.
    ASSERT_TRUE(RenderContext::render(Image::fromPixelBuffer(mask).cropped({0, 0, 8, 3}),
                                      {0, 0, 8, 4}, copy));
    EXPECT_EQ(copy.row(3)[7], 7 * 30);  // bottom row: y = 0
    EXPECT_EQ(copy.row(0)[2], 0);       // top row: cropped away
}

TEST(RenderContext, RefusesATargetOfAnotherSize) {
    const PixelBuffer target = *PixelBuffer::create(8, 4, PixelBuffer::Format::BGRA8);
    EXPECT_FALSE(RenderContext::render(Image::constant(Color::white()), {0, 0, 8, 5}, target));
    // A fractional width is refused as well, though its whole part fits the target.
    EXPECT_FALSE(RenderContext::render(Image::constant(Color::white()), {0, 0, 8.5, 4}, target));
}

TEST(RenderContext, RendersAnyBoundsIntoAPremultipliedBitmap) {
    const Image image = Image::fromPixelBuffer(pattern(50, 40));
    const QImage bitmap = RenderContext::renderBitmap(image, {10, 5, 20, 30});
    ASSERT_EQ(bitmap.format(), QImage::Format_RGBA8888_Premultiplied);
    ASSERT_EQ(bitmap.size(), QSize(20, 30));
    // Bitmap row 0 is the top of the bounds: y = 34.
    const std::uint8_t* p = bitmap.constScanLine(0) + 3 * 4;
    // Column 3 of the bitmap is x = 10 + 3 = 13. The products, 91 and 102, and the sum, 47, stay
    // under 256, so the remainder in pattern() changes nothing.
    EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), (Rgba{13 * 7, 34 * 3, 13 + 34, 255}));
}

TEST(RenderContext, WritesAJpegThatReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("still.jpg");
    const Image image = Image::constant(Color{0.8f, 0.2f, 0.4f, 1});
    ASSERT_TRUE(RenderContext::writeJPEG(image, {0, 0, 64, 32}, path, 0.9));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage read = reader.read();
    ASSERT_EQ(read.size(), QSize(64, 32));
    const QColor c = read.pixelColor(10, 10);
    // JPEG is lossy, so the values may be off by up to 3 from 0.8, 0.2 and 0.4 times 255.
    EXPECT_NEAR(c.red(), 204, 3);
    EXPECT_NEAR(c.green(), 51, 3);
    EXPECT_NEAR(c.blue(), 102, 3);
    // The folder doesn't exist, so the file can't be opened and the call reports it by returning
    // false.
    EXPECT_FALSE(RenderContext::writeJPEG(image, {0, 0, 64, 32}, dir.filePath("no/such/x.jpg"), 1));
}

TEST(ImageSources, FileIsDecodedWithItsOrientationApplied) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rotated.jpg");
    // 40 × 20, left half red; stored with a tag saying "rotate 90° clockwise to display".
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x)
            stored.setPixelColor(x, y, Qt::red);
    }
    QImageWriter writer(path, "jpeg");
    // Set before write(), which stores it along with the pixels; those stay 40 × 20.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(stored));

    const auto image = Image::fromFile(path);
    ASSERT_TRUE(image);
    // A quarter turn swaps the sides.
    EXPECT_EQ(image->extent(), (Rect{0, 0, 20, 40}));
    // Rotated clockwise, the red left half becomes the top half.
    const Pixels out(*image, {0, 0, 20, 40});
    // y counts upwards, so 35 of 40 lies near the top and 5 near the bottom. The limits are wide
    // because JPEG shifts colours.
    EXPECT_GT(out.at(10, 35).r, 200);
    EXPECT_LT(out.at(10, 35).b, 60);
    EXPECT_GT(out.at(10, 5).b, 200);

    EXPECT_FALSE(Image::fromFile(dir.filePath("missing.png")));
    QFile junk(dir.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    // Closed first, so that the bytes are in the file when it is read.
    junk.close();
    EXPECT_FALSE(Image::fromFile(junk.fileName()));
}

}  // namespace
}  // namespace tavorix
