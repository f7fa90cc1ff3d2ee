#include "capture/FrameDecoder.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <cstdlib>

#include "CameraFixtures.h"
#include "fakes/FakeVideoDeviceLayer.h"
#include "fakes/TestPictures.h"

namespace tavorix {
namespace {

using fakes::FakeVideoDeviceLayer;

using fakes::solidBuffer;

// A picture in four coloured quadrants, so that a swapped channel or a flipped frame shows.
PixelBuffer quadrants(int width, int height) {
    auto picture = solidBuffer(width, height, QColor(0, 0, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = picture.row(y) + 4 * x;
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            p[0] = right ? 200 : 40;            // blue
            p[1] = bottom ? 180 : 60;           // green
            p[2] = right == bottom ? 220 : 30;  // red
        }
    }
    return picture;
}

// Largest channel difference between two BGRA pictures, away from the quadrant edges.
int largestDifference(const PixelBuffer& a, const PixelBuffer& b) {
    int largest = 0;
    for (int y = 4; y < a.height() - 4; ++y) {
        if (std::abs(y - a.height() / 2) < 4)
            continue;
        for (int x = 4; x < a.width() - 4; ++x) {
            if (std::abs(x - a.width() / 2) < 4)
                continue;
            for (int c = 0; c < 3; ++c) {
                largest = std::max(largest, std::abs(a.row(y)[4 * x + c] - b.row(y)[4 * x + c]));
            }
        }
    }
    return largest;
}

bool opaque(const PixelBuffer& buffer) {
    for (int y = 0; y < buffer.height(); ++y) {
        for (int x = 0; x < buffer.width(); ++x) {
            if (buffer.row(y)[4 * x + 3] != 255)
                return false;
        }
    }
    return true;
}

class FrameDecoderFormats : public ::testing::TestWithParam<uint32_t> {};

TEST_P(FrameDecoderFormats, DecodesToOpaqueBgraOfTheFrameSize) {
    const CaptureFormat format{GetParam(), 96, 64, 1, 30};
    auto decoder = FrameDecoder::create(format, 0);
    ASSERT_TRUE(decoder);
    const PixelBuffer source = quadrants(96, 64);
    const auto frame = FakeVideoDeviceLayer::encode(source, GetParam());
    auto decoded = decoder->decode(frame.data(), frame.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 96);
    EXPECT_EQ(decoded->height(), 64);
    EXPECT_EQ(decoded->format(), PixelBuffer::Format::BGRA8);
    EXPECT_TRUE(opaque(*decoded));
    // Chroma subsampling and limited-range rounding stay within a few steps.
    EXPECT_LE(largestDifference(*decoded, source), 12);
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameDecoderFormats,
                         ::testing::Values(V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV,
                                           V4L2_PIX_FMT_NV12),
                         [](const auto& info) {
                             return CaptureFormat{info.param}.description().substr(0, 4);
                         });

TEST(FrameDecoderTest, DropsCorruptJpeg) {
    auto decoder = FrameDecoder::create({V4L2_PIX_FMT_MJPEG, 96, 64, 1, 30}, 0);
    const auto good = FakeVideoDeviceLayer::encode(quadrants(96, 64), V4L2_PIX_FMT_MJPEG);
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> garbage(good.size(), 0x5a);
    std::vector<uint8_t> damaged = good;
    for (std::size_t i = damaged.size() / 3; i < damaged.size() - 2; i += 7)
        damaged[i] = 0xff;
    EXPECT_FALSE(decoder->decode(truncated.data(), truncated.size()));
    EXPECT_FALSE(decoder->decode(garbage.data(), garbage.size()));
    EXPECT_FALSE(decoder->decode(damaged.data(), damaged.size()));
    EXPECT_FALSE(decoder->decode(good.data(), 0));
    EXPECT_TRUE(decoder->decode(good.data(), good.size()));
}

TEST(FrameDecoderTest, DecodesJpegWithoutEndMarkerOrWithPaddingAfterIt) {
    auto decoder = FrameDecoder::create({V4L2_PIX_FMT_MJPEG, 96, 64, 1, 30}, 0);
    const auto good = FakeVideoDeviceLayer::encode(quadrants(96, 64), V4L2_PIX_FMT_MJPEG);
    ASSERT_EQ(good[good.size() - 2], 0xff);
    ASSERT_EQ(good[good.size() - 1], 0xd9);
    const auto whole = decoder->decode(good.data(), good.size());
    ASSERT_TRUE(whole);
    std::vector<uint8_t> unended(good.begin(), good.end() - 2);
    std::vector<uint8_t> padded = good;
    padded.resize(padded.size() + 300, 0);
    for (const auto* frame : {&unended, &padded}) {
        const auto decoded = decoder->decode(frame->data(), frame->size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(largestDifference(*decoded, *whole), 0);
    }
}

TEST(FrameDecoderTest, DecodesJpegWhoseOnlyFlawIsAfterItsData) {
    using Flaw = FakeVideoDeviceLayer::JpegFlaw;
    auto decoder = FrameDecoder::create({V4L2_PIX_FMT_MJPEG, 96, 64, 1, 30}, 0);
    const auto good = FakeVideoDeviceLayer::encode(quadrants(96, 64), V4L2_PIX_FMT_MJPEG);
    const auto whole = decoder->decode(good.data(), good.size());
    ASSERT_TRUE(whole);
    for (const Flaw flaw :
         {Flaw::missingEndMarker, Flaw::zeroPaddingForEndMarker, Flaw::oneStrayByteBeforeEndMarker,
          Flaw::twoStrayBytesBeforeEndMarker}) {
        SCOPED_TRACE(int(flaw));
        const auto frame = FakeVideoDeviceLayer::spoil(good, flaw);
        const auto decoded = decoder->decode(frame.data(), frame.size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(largestDifference(*decoded, *whole), 0);
    }
}

TEST(FrameDecoderTest, DropsJpegWhoseDataEndsBeforeTheLastRow) {
    auto decoder = FrameDecoder::create({V4L2_PIX_FMT_MJPEG, 96, 64, 1, 30}, 0);
    const auto good = FakeVideoDeviceLayer::encode(quadrants(96, 64), V4L2_PIX_FMT_MJPEG);
    auto cut = FakeVideoDeviceLayer::spoil(good, FakeVideoDeviceLayer::JpegFlaw::cutShort);
    auto padded = cut;
    padded.resize(padded.size() - 2);
    padded.resize(padded.size() + 200, 0);
    for (const auto* frame : {&cut, &padded})
        EXPECT_FALSE(decoder->decode(frame->data(), frame->size()));
    // The decoder is fine for the next frame.
    EXPECT_TRUE(decoder->decode(good.data(), good.size()));
}

// The frame without its Huffman table segments (DHT), as many webcams send MJPEG.
std::vector<uint8_t> withoutHuffmanTables(const std::vector<uint8_t>& jpeg) {
    std::vector<uint8_t> result(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xff && jpeg[at + 1] != 0xda) {
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] != 0xc4)
            result.insert(result.end(), jpeg.begin() + long(at),
                          jpeg.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    result.insert(result.end(), jpeg.begin() + long(at), jpeg.end());
    return result;
}

TEST(FrameDecoderTest, DecodesMjpegThatLeavesOutTheHuffmanTables) {
    auto decoder = FrameDecoder::create({V4L2_PIX_FMT_MJPEG, 96, 64, 1, 30}, 0);
    const auto full = FakeVideoDeviceLayer::encode(quadrants(96, 64), V4L2_PIX_FMT_MJPEG);
    const auto bare = withoutHuffmanTables(full);
    ASSERT_LT(bare.size(), full.size());
    auto expected = decoder->decode(full.data(), full.size());
    auto decoded = decoder->decode(bare.data(), bare.size());
    ASSERT_TRUE(expected);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(largestDifference(*decoded, *expected), 0);
}

TEST(FrameDecoderTest, DropsJpegOfAnotherSize) {
    auto decoder = FrameDecoder::create({V4L2_PIX_FMT_MJPEG, 96, 64, 1, 30}, 0);
    const auto other = FakeVideoDeviceLayer::encode(quadrants(64, 48), V4L2_PIX_FMT_MJPEG);
    EXPECT_FALSE(decoder->decode(other.data(), other.size()));
}

TEST(FrameDecoderTest, DropsShortRawFrame) {
    auto decoder = FrameDecoder::create({V4L2_PIX_FMT_YUYV, 96, 64, 1, 30}, 0);
    const auto frame = FakeVideoDeviceLayer::encode(quadrants(96, 64), V4L2_PIX_FMT_YUYV);
    EXPECT_FALSE(decoder->decode(frame.data(), frame.size() - 1));
    EXPECT_TRUE(decoder->decode(frame.data(), frame.size()));
}

TEST(FrameDecoderTest, HonoursPaddedRows) {
    const int width = 96;
    const int height = 64;
    const std::size_t padded = 256;
    const auto packed = FakeVideoDeviceLayer::encode(quadrants(width, height), V4L2_PIX_FMT_YUYV);
    std::vector<uint8_t> frame(padded * height, 0);
    for (int y = 0; y < height; ++y) {
        std::copy_n(packed.begin() + long(y * width * 2), width * 2,
                    frame.begin() + long(y * padded));
    }
    auto decoder = FrameDecoder::create({V4L2_PIX_FMT_YUYV, width, height, 1, 30}, padded);
    auto decoded = decoder->decode(frame.data(), frame.size());
    ASSERT_TRUE(decoded);
    EXPECT_LE(largestDifference(*decoded, quadrants(width, height)), 12);
}

TEST(FrameDecoderTest, RefusesUnreadablePixelFormat) {
    EXPECT_FALSE(FrameDecoder::create({V4L2_PIX_FMT_H264, 96, 64, 1, 30}, 0));
}

}  // namespace
}  // namespace tavorix
