/*
 * Supplies the kernel tests with one set of pictures and with the means to pass them to a shader
 * and read the result back. The constructor draws the frame, room and mask from formulas, then
 * renders the blurred masks from the finished mask. inputs() picks the buffers a shader needs,
 * arguments() wraps them as images with the numbers behind, and renderedRgb() and levels() bring
 * output and input to the same (r, g, b) form. Buffers store row 0 at the top, but all coordinates
 * here are y up, so each access flips the row.
 */
#pragma once

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/PixelBuffer.h"
#include "effects/kernels/BlurredMask.h"
#include "effects/kernels/Shader.h"
#include "imaging/exec/RenderContext.h"
#include "imaging/recipe/Image.h"
#include "support/ReferenceKernels.h"

namespace tavorix::testing {

// Generated 1920 × 1080 inputs of the kernels, made once: a textured frame, a room, a person's
// mask (a body and a head with soft edges, and a few levels just below the cartoon's 0.02), and
// its blurred copies as the lights make them.
struct KernelFixtures {
    static constexpr int width = 1920, height = 1080;
    // The last three are the mask blurred with sigma 1.5, 2 and 10.5.
    PixelBuffer frame, room, mask, line, soft, wide;

    // Built on the first call and then shared by all tests in the process. Treat the buffers as
    // read-only: row() of a const PixelBuffer still gives writable bytes, so a changed pixel would
    // carry over into later tests.
    static const KernelFixtures& shared() {
        static const KernelFixtures fixtures;
        return fixtures;
    }

    static Rect extent() { return {0, 0, double(width), double(height)}; }

    // The inputs of `shader`, in its order.
    std::vector<const PixelBuffer*> inputs(Shader shader) const {
        // There is no default label, so a compiler that warns about unhandled enumerators can
        // point out a new Shader that needs its inputs listed here.
        switch (shader) {
            case Shader::dust:
            case Shader::pixels:
            case Shader::melt:
                return {&frame, &room, &mask};
            case Shader::cartoon:
            case Shader::fireworks:
                return {&frame, &mask};
            case Shader::neon:
                return {&frame, &line, &wide};
            case Shader::fire:
                return {&frame, &mask, &soft, &wide};
            case Shader::lightning:
                return {&frame, &mask, &wide};
        }
        return {};
    }

    // Widening a float to double is exact, so a number reaches the shader with the same value a
    // scalar reference computes with.
    static std::vector<ShaderArgument> arguments(const std::vector<const PixelBuffer*>& inputs,
                                                 const std::vector<float>& numbers) {
        std::vector<ShaderArgument> arguments;
        for (const PixelBuffer* input : inputs)
            arguments.emplace_back(Image::fromPixelBuffer(*input));
        for (float n : numbers)
            arguments.emplace_back(double(n));
        return arguments;
    }

    // A picture whose pixel (x, y) (y up) is fill(x, y) as (r, g, b).
    template <class Fill>
    static PixelBuffer picture(Fill fill) {
        PixelBuffer buffer = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = buffer.row(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                // fill must return levels from 0 to 255, as the casts below would wrap others.
                // They are stored as b, g, r, alpha, the order of BGRA8.
                const auto [r, g, b] = fill(x, y);
                row[x * 4 + 0] = std::uint8_t(b);
                row[x * 4 + 1] = std::uint8_t(g);
                row[x * 4 + 2] = std::uint8_t(r);
                row[x * 4 + 3] = 255;
            }
        }
        return buffer;
    }

    // The one-channel counterpart of picture(): value(x, y) is a single level from 0 to 255, again
    // with y up.
    template <class Value>
    static PixelBuffer plane(Value value) {
        PixelBuffer buffer =
            *PixelBuffer::create(width, height, PixelBuffer::Format::OneComponent8);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = buffer.row(height - 1 - y);
            for (int x = 0; x < width; ++x)
                row[x] = std::uint8_t(value(x, y));
        }
        return buffer;
    }

    static PixelBuffer rendered(const Image& image, PixelBuffer::Format format) {
        PixelBuffer buffer = *PixelBuffer::create(width, height, format);
        RenderContext::render(image, extent(), buffer);
        return buffer;
    }

private:
    KernelFixtures() {
        frame = picture([](int x, int y) {
            // A checkerboard of 23 × 31 px cells, 0 or 90. Blue stays within 40 + 90 + 99 = 229,
            // and red within 27 to 227.
            const int stripe = ((x / 23 + y / 31) % 2) * 90;
            return std::array<int, 3>{int(127 + 100 * std::sin(x / 37.0) * std::cos(y / 53.0)),
                                      (x * 255) / width, 40 + stripe + (y * 100) / height};
        });
        room = picture([](int x, int y) {
            return std::array<int, 3>{60 + (y * 150) / height, 90 + (x * 100) / width, 140};
        });
        mask = plane([](int x, int y) {
            // Both shapes are 1 at their centre and 0 on their outline. The factor 40 below makes
            // them reach full level a fortieth of the radius inside it: for the head 150 / 40 =
            // 3.75 px, so 3 px inside the level is about 204.
            const double body = 1 - std::hypot((x - 960) / 330.0, (y - 230) / 460.0);
            const double head = 1 - std::hypot(x - 960.0, y - 720.0) / 150.0;
            const double v = std::clamp(std::max(body, head) * 40.0, 0.0, 1.0) * 255;
            // A band of faint levels right of the body, below the cartoon's threshold.
            if (v == 0 && x > 1350 && x < 1420 && y > 100 && y < 300)
                return 1 + (x + y) % 4;
            return int(v);
        });
        // The mask must be complete by now, because the blurred copies are rendered from it.
        const Image person = Image::fromPixelBuffer(mask);
        const auto blurred = [&](double sigma) {
            return rendered(blurredMask(person, sigma, extent()),
                            PixelBuffer::Format::OneComponent8);
        };
        line = blurred(1.5);
        soft = blurred(2);
        wide = blurred(10.5);
    }
};

// The rendered result read back as (r, g, b) levels, y up.
struct RenderedRgb {
    QImage bitmap;
    std::array<int, 3> at(int x, int y) const {
        // The bitmap holds red first, unlike the BGRA buffers that levels() reads.
        const std::uint8_t* p = bitmap.constScanLine(bitmap.height() - 1 - y) + x * 4;
        return {p[0], p[1], p[2]};
    }
};

inline RenderedRgb renderedRgb(const Image& image) {
    return {RenderContext::renderBitmap(image, KernelFixtures::extent())};
}

// For BGRA8 buffers only: it reads four bytes a pixel and swaps blue and red, so the result can be
// compared directly with RenderedRgb::at().
inline std::array<int, 3> levels(const PixelBuffer& buffer, int x, int y) {
    const std::uint8_t* p = buffer.row(buffer.height() - 1 - y) + x * 4;
    return {p[2], p[1], p[0]};
}

}  // namespace tavorix::testing
