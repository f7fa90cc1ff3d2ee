/*
 * Runs one effect shader on a still picture, so that its look and speed can be judged on their
 * own. The command gathers the picture, the person mask and the empty picture at one frame size,
 * builds the argument list for the chosen shader, times seven renders of the result and then saves
 * it as a PNG. Without a mask file the segmenter makes the mask; without an empty picture a plain
 * grey one is used. The first failure ends the run: status 2 for a wrong command line, 1 for what
 * goes wrong after that.
 */
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "effects/kernels/BlurredMask.h"
#include "effects/kernels/Shader.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/exec/RenderContext.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::tool {

namespace {

const Size frameSize{1920, 1080};

// A picture file aspect-filled to the frame.
std::optional<Image> framePicture(const std::string& path) {
    const auto image = Image::fromFile(QString::fromStdString(path));
    if (!image)
        return std::nullopt;
    return image->aspectFill(frameSize);
}

// The person mask of the frame from the segmenter, at frame size.
std::optional<Image> segmentedMask(const Image& frame) {
    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        std::fprintf(stderr, "%s\n", segmenter.error().c_str());
        return std::nullopt;
    }
    // The segmenter works on pixels, so the frame has to be rendered before it can be segmented.
    FrameRenderer renderer(frameSize);
    const auto pixels = renderer.render(frame);
    if (!pixels)
        return std::nullopt;
    const auto mask = (*segmenter)->personMask(*pixels);
    if (!mask)
        return std::nullopt;
    const Image small = Image::fromPixelBuffer(*mask);
    // Clamping comes before scaling so that the mask's border is not mixed with the emptiness
    // around it, and the crop then cuts the result back to the frame. A mask 480 wide would be
    // scaled by 1920 / 480 = 4 across; the two axes are scaled separately.
    return small.clampedToExtent()
        .transformed(AffineTransform::scale(frameSize.width / small.extent().width,
                                            frameSize.height / small.extent().height))
        .cropped(Rect::ofSize(frameSize));
}

// The kernel's arguments as the effects pass them, the blurred masks made as the lights do.
std::vector<ShaderArgument> arguments(Shader shader, const Image& img, const Image& empty,
                                      const Image& mask, double progress, double time) {
    const Rect e = Rect::ofSize(frameSize);
    // The list carries no names, so order and count must match the parameters of the kernel. A new
    // shader needs its own case here, or it ends up with the empty list below.
    switch (shader) {
        case Shader::dust:
        case Shader::pixels:
            return {img, empty, mask, progress};
        case Shader::melt:
            return {img, empty, mask, progress, time};
        case Shader::cartoon:
            return {img, mask};
        case Shader::neon:
            // The same mask goes in at two blurs, 1.5 and 8.5; the sharp mask itself is not
            // passed, unlike for fire and lightning.
            return {img, blurredMask(mask, 1.5, e), blurredMask(mask, 8.5, e), time, 1.0};
        case Shader::fire:
            return {img, mask, blurredMask(mask, 2, e), blurredMask(mask, 10.5, e), time, 1.0};
        case Shader::lightning:
            return {img, mask, blurredMask(mask, 14.5, e), time, 1.0};
        case Shader::fireworks:
            return {img, mask, time};
    }
    return {};
}

int kernel(const std::vector<std::string>& args) {
    const auto files = positional(args);
    const char* usage =
        "usage: tavorix-tool kernel NAME IN.png OUT.png [--mask M.png] [--empty E.png] "
        "[--progress P] [--time T]\n";
    if (files.size() != 3) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const auto shader = shaderTable.fromRaw(files[0]);
    if (!shader) {
        std::fprintf(stderr, "Nincs ilyen nevű effektkernel: %s\n%s", files[0].c_str(), usage);
        return 2;
    }
    const auto img = framePicture(files[1]);
    if (!img) {
        std::fprintf(stderr, "Nem sikerült beolvasni a képet: %s\n", files[1].c_str());
        return 1;
    }
    const std::string maskPath = option(args, "mask");
    // When segmentation fails for want of a segmenter, its own reason is already on stderr and the
    // message below follows it.
    const auto mask = maskPath.empty() ? segmentedMask(*img) : framePicture(maskPath);
    if (!mask) {
        if (maskPath.empty())
            std::fprintf(stderr, "Nem sikerült kivágni a személyt a képből: %s\n",
                         files[1].c_str());
        else
            std::fprintf(stderr, "Nem sikerült beolvasni a maszkot: %s\n", maskPath.c_str());
        return 1;
    }
    const std::string emptyPath = option(args, "empty");
    const auto empty =
        emptyPath.empty()
            ? std::optional(
                  Image::constant(Color{0.5, 0.5, 0.5, 1}).cropped(Rect::ofSize(frameSize)))
            : framePicture(emptyPath);
    // Checked whatever the shader: an unreadable --empty picture stops even cartoon, which takes
    // none.
    if (!empty) {
        std::fprintf(stderr, "Nem sikerült beolvasni a képet: %s\n", emptyPath.c_str());
        return 1;
    }
    // Text that is not a number reads as 0 here, with no error; the defaults apply only when the
    // option is absent.
    const double progress = std::strtod(option(args, "progress", "0.5").c_str(), nullptr);
    const double time = std::strtod(option(args, "time", "1").c_str(), nullptr);
    const auto result = applyShader(*shader, Rect::ofSize(frameSize),
                                    arguments(*shader, *img, *empty, *mask, progress, time));
    if (!result) {
        std::fprintf(stderr, "Hiányzik az effektkernel: %s\n", files[0].c_str());
        return 1;
    }
    FrameRenderer renderer(frameSize);
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!renderer.render(*result)) {
            std::fprintf(stderr, "Nem sikerült előállítani a képkockát.\n");
            return 1;
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // Sorted, the seven times have their median at index 7 / 2 = 3, so one slow render, such as a
    // first one that has to set things up, does not shift the figure.
    std::sort(times.begin(), times.end());
    std::printf("%s: %.1f ms median of %zu renders (inputs included)\n", files[0].c_str(),
                times[times.size() / 2], times.size());
    // A separate render, outside the timing, makes the bitmap that is saved.
    const QImage bitmap = RenderContext::renderBitmap(*result, Rect::ofSize(frameSize));
    if (!bitmap.save(QString::fromStdString(files[2]), "PNG")) {
        std::fprintf(stderr, "Nem sikerült elmenteni a képet: %s\n", files[2].c_str());
        return 1;
    }
    return 0;
}

// Nothing calls kernel by name; constructing this object at start-up ties it to its command word.
const ToolCommand::Registration kernelCommand(
    "kernel", "NAME IN.png OUT.png [--mask M.png] [--empty E.png] [--progress P] [--time T]",
    kernel);

}  // namespace

}  // namespace tavorix::tool
