#include <tbb/global_control.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "MedianTime.h"
#include "ToolCommand.h"
#include "capture/BackgroundCompositor.h"
#include "effects/EffectRenderer.h"
#include "effects/kernels/Shader.h"
#include "effects/looks/LookRenderer.h"
#include "effects/vanish/BackgroundPlate.h"
#include "imaging/exec/FrameRenderer.h"
#include "vision/FaceDetector.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::tool {
namespace {

constexpr double frame_s = 1.0 / 30;
constexpr int renderThreads = 2;
constexpr int warmUp = 5;
constexpr int runs = 30;
constexpr double smallFaceWidth = 180;

// Median milliseconds of `work` over the timed runs, after the warm-up.
template <class Work>
double frameMilliseconds(Work work) {
    return medianMilliseconds(work, warmUp, runs);
}

// The peak resident memory of the process so far, in megabytes.
long peakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    }
    return -1;
}

// A real person frame, its mask from the segmenter, and a room without the person.
struct Footage {
    PixelBuffer person;
    PixelBuffer mask;
    Image room;
    Image picture() const { return Image::fromPixelBuffer(person); }
    Image maskPicture() const {
        return Image::fromPixelBuffer(mask)
            .clampedToExtent()
            .transformed(AffineTransform::scale(outputSize.width / mask.width(),
                                                outputSize.height / mask.height()))
            .cropped(Rect::ofSize(outputSize));
    }
};

struct Setting {
    std::string name;
    std::function<void(EffectRenderer&)> choose;
    // A transition is measured at its halfway point, held there.
    bool halfway = false;
};

// One frame of the effect renderer and its render into a 1080p output buffer, engine time
// advancing by a frame each time; or, halfway, a transition first run to its halfway point and
// then held there (a frame without a time step keeps the progress).
double measure(const Setting& setting, const Footage& footage, FrameRenderer& renderer) {
    EffectRenderer effects;
    setting.choose(effects);
    const Image picture = footage.picture();
    const auto backdrop = [&footage] { return std::optional<Image>(footage.room); };
    double now = 1000;
    const bool hold = setting.halfway;
    while (hold && effects.vanished() < 0.5) {
        effects.apply(picture, backdrop, footage.person, footage.mask, now);
        now += frame_s;
    }
    return frameMilliseconds([&] {
        renderer.render(effects.apply(picture, backdrop, footage.person, footage.mask, now));
        if (!hold)
            now += frame_s;
    });
}

// The arguments each kernel is called with by the effects, on this footage.
std::vector<ShaderArgument> kernelArguments(Shader shader, const Footage& footage) {
    const Rect frame = Rect::ofSize(outputSize);
    const Image image = footage.picture();
    const Image mask = footage.maskPicture();
    const auto blurred = [&](double sigma) {
        return LookRenderer::blurredMask(mask, sigma, frame);
    };
    const double time = 12.3;
    switch (shader) {
        case Shader::dust:
        case Shader::pixels:
            return {image, footage.room, mask, 0.5};
        case Shader::melt:
            return {image, footage.room, mask, 0.5, time};
        case Shader::cartoon:
            return {image, mask};
        case Shader::neon:
            return {image, blurred(LookRenderer::neonLineSigma),
                    blurred(LookRenderer::neonWideSigma), time, 1.0};
        case Shader::fire:
            return {image,
                    mask,
                    blurred(LookRenderer::fireSoftSigma),
                    blurred(LookRenderer::fireWideSigma),
                    time,
                    1.0};
        case Shader::lightning:
            return {image, mask, blurred(LookRenderer::lightningWideSigma), time, 1.0};
        case Shader::fireworks:
            return {image, mask, time};
    }
    return {};
}

// The frame of `picture` (1920 × 1080), its mask as the first of a sequence and its room: the
// person blurred away.
std::optional<Footage> footageOf(const Image& picture, PersonSegmenter& segmenter,
                                 FrameRenderer& renderer) {
    segmenter.reset();
    const auto person = renderer.render(picture.cropped(Rect::ofSize(outputSize)));
    const auto mask = person ? segmenter.personMask(*person) : std::nullopt;
    if (!mask)
        return std::nullopt;
    Footage footage{*person, *mask, {}};
    const auto room = renderer.render(
        BackgroundCompositor::blurred(footage.picture(), footage.maskPicture(), 40));
    if (!room)
        return std::nullopt;
    footage.room = Image::fromPixelBuffer(*room);
    return footage;
}

// The portrait scaled so that its face is 180 px wide, standing on the bottom edge of a grey
// 1080p frame: too small for the whole-frame face pass, found in the head region and followed in
// the square around it. The face is measured on `filled`, the portrait filling the frame; none
// when it shows no face there.
std::optional<Footage> smallFaceFootage(const Image& portrait, const PixelBuffer& filled,
                                        PersonSegmenter& segmenter, FrameRenderer& renderer) {
    auto detector = FaceDetector::create();
    const auto faces = detector ? (*detector)->faces(filled) : std::nullopt;
    if (!faces || faces->empty())
        return std::nullopt;
    const Rect extent = portrait.extent();
    const double fill =
        std::max(outputSize.width / extent.width, outputSize.height / extent.height);
    const double scale = fill * smallFaceWidth / (faces->front().box.width * outputSize.width);
    const double left = outputSize.width * 0.57 - extent.width * scale / 2;
    const Image placed = portrait
                             .transformed(AffineTransform::translation(-extent.x, -extent.y)
                                              .then(AffineTransform::scale(scale, scale))
                                              .then(AffineTransform::translation(left, 0)),
                                          true)
                             .composited(Image::constant(Color::srgb(0.47f, 0.46f, 0.43f)));
    return footageOf(placed, segmenter, renderer);
}

// The width of the face a costume follows after one frame of the footage; 0 without one.
double trackedFaceWidth(const Footage& footage) {
    EffectRenderer effects;
    effects.setCostume(Costume::armor);
    effects.apply(
        footage.picture(), [] { return std::optional<Image>(); }, footage.person, footage.mask,
        1000);
    return effects.face() ? effects.face()->width : 0;
}

std::vector<Setting> settings() {
    std::vector<Setting> all;
    for (Costume costume : costumeTable.all()) {
        all.push_back({"costume_" + std::string(*costumeTable.raw(costume)),
                       [costume](EffectRenderer& e) { e.setCostume(costume); }});
    }
    for (Walker walker : walkerTable.all()) {
        all.push_back({"walker_" + std::string(*walkerTable.raw(walker)),
                       [walker](EffectRenderer& e) { e.setWalker(walker); }});
    }
    for (Vanish vanish : vanishTable.all()) {
        all.push_back({"vanish_" + std::string(*vanishTable.raw(vanish)),
                       [vanish](EffectRenderer& e) { e.setVanish(vanish); }, true});
    }
    for (Look look : lookTable.all()) {
        all.push_back({"look_" + std::string(*lookTable.raw(look)),
                       [look](EffectRenderer& e) { e.setLooks({look}); }});
    }
    all.push_back({"lights", [](EffectRenderer& e) {
                       e.setLooks({Look::fire, Look::lightning, Look::neon});
                   }});
    // The costume's head is part of the figure the lights, the cartoon and the clones follow.
    all.push_back({"costume_lights", [](EffectRenderer& e) {
                       e.setCostume(Costume::armor);
                       e.setLooks({Look::fire, Look::lightning, Look::neon});
                   }});
    all.push_back({"costume_cartoon_clones", [](EffectRenderer& e) {
                       e.setCostume(Costume::armor);
                       e.setLooks({Look::cartoon, Look::clones});
                   }});
    return all;
}

// Every effect, look and kernel at 1080p on a real portrait and its mask, on two render
// threads: one line each, then the peak memory with everything on at once.
int runBenchEffects(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    const std::string path = files.empty() ? "build/testdata/astronaut.png" : files[0];
    const auto input = Image::fromFile(QString::fromStdString(path));
    if (files.size() > 1 || !input) {
        if (!input)
            std::fprintf(stderr, "Nem sikerült beolvasni a képet: %s\n", path.c_str());
        std::fprintf(stderr, "usage: tavorix-tool bench-effects [PORTRAIT]\n");
        return 2;
    }
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, renderThreads);
    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        std::fprintf(stderr, "%s\n", segmenter.error().c_str());
        return 1;
    }
    FrameRenderer renderer(outputSize);
    FrameRenderer roomRenderer(outputSize);
    const auto footage = footageOf(input->aspectFill(outputSize), **segmenter, roomRenderer);
    if (!footage) {
        std::fprintf(stderr, "Nem sikerült kivágni a személyt a képből: %s\n", path.c_str());
        return 1;
    }
    std::printf("plain=%.2f\n", frameMilliseconds([&] { renderer.render(footage->picture()); }));
    for (const Setting& setting : settings())
        std::printf("%s=%.2f\n", setting.name.c_str(), measure(setting, *footage, renderer));
    // The remembered room: refreshed from a frame, and guessed afresh (each with the room
    // rendered, as a transition shows it); and learnt on its schedule, a frame's share.
    BackgroundPlate plate;
    std::printf("plate=%.2f\n", frameMilliseconds([&] {
                    renderer.render(plate.update(footage->picture(), footage->mask));
                }));
    std::printf("plate_first=%.2f\n", frameMilliseconds([&] {
                    plate.forget();
                    renderer.render(plate.update(footage->picture(), footage->mask));
                }));
    double learnt = 1000;
    std::printf("plate_learn=%.2f\n",
                frameMilliseconds([&] {
                    for (int i = 0; i < BackgroundPlate::learnEvery; ++i, learnt += frame_s)
                        plate.learn(footage->picture(), footage->mask, learnt);
                }) / BackgroundPlate::learnEvery);
    for (Shader shader : shaderTable.all()) {
        const std::string name = "kernel_" + std::string(*shaderTable.raw(shader));
        const auto args = kernelArguments(shader, *footage);
        if (!applyShader(shader, Rect::ofSize(outputSize), args)) {
            std::printf("%s=missing\n", name.c_str());
            continue;
        }
        std::printf("%s=%.2f\n", name.c_str(), frameMilliseconds([&] {
                        renderer.render(*applyShader(shader, Rect::ofSize(outputSize), args));
                    }));
    }
    const Setting everything{"everything", [](EffectRenderer& e) {
                                 e.setCostume(Costume::armor);
                                 e.setWalker(Walker::dog);
                                 e.setVanish(Vanish::melt);
                                 const auto looks = lookTable.all();
                                 e.setLooks({looks.begin(), looks.end()});
                             }};
    std::printf("everything=%.2f\n", measure(everything, *footage, renderer));
    const Setting costume{"costume", [](EffectRenderer& e) { e.setCostume(Costume::armor); }};
    std::printf("costume_large_face=%.2f face_px=%.0f\n", measure(costume, *footage, renderer),
                trackedFaceWidth(*footage));
    const auto small = smallFaceFootage(*input, footage->person, **segmenter, roomRenderer);
    if (small) {
        std::printf("costume_small_face=%.2f face_px=%.0f\n", measure(costume, *small, renderer),
                    trackedFaceWidth(*small));
    } else {
        std::printf("costume_small_face=no face\n");
    }
    std::printf("memory_mb=%ld\n", peakResidentMegabytes());
    return 0;
}

const ToolCommand::Registration registration(
    "bench-effects", "[PORTRAIT]  milliseconds per 1080p frame of every effect, look and kernel",
    runBenchEffects);

}  // namespace
}  // namespace tavorix::tool
