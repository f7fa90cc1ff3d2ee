#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "BackgroundOption.h"
#include "ToolCommand.h"
#include "capture/CameraCapture.h"
#include "output/VirtualCameraOutput.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::tool {

namespace {

constexpr auto firstFrameTimeout = std::chrono::seconds(10);

// The system's cameras, minus the virtual cameras this program feeds.
CameraCapture::Parts systemCameras() {
    CameraCapture::Parts parts;
    parts.virtualCameras = VirtualCameraOutput::knownUIDs;
    return parts;
}

int listCameras(const std::vector<std::string>&) {
    CameraCapture camera(systemCameras());
    const auto devices = camera.devices();
    if (devices.empty()) {
        std::printf("Nincs kamera: ezen a gépen nincs V4L2-es képrögzítő eszköz.\n");
        return 0;
    }
    for (const CaptureDevice& device : devices) {
        const std::string format = device.accessDenied ? "access denied"
                                   : device.format     ? device.format->description()
                                                       : "-";
        std::printf("%s\t%s\t%s\t%s\n", device.uid.c_str(), device.name.c_str(),
                    device.path.c_str(), format.c_str());
    }
    return 0;
}

bool writePng(const PixelBuffer& pixels, const std::string& path) {
    const QImage image(pixels.data(), pixels.width(), pixels.height(), int(pixels.bytesPerRow()),
                       QImage::Format_ARGB32_Premultiplied);
    return image.save(QString::fromStdString(path), "PNG");
}

int captureFrame(const std::vector<std::string>& arguments) {
    const auto names = positional(arguments);
    if (names.size() != 2) {
        std::fprintf(stderr,
                     "usage: tavorix-tool capture ID OUT.png [--background none|blur:S|"
                     "image:FILE] [--zoom Z] [--seconds S]\n");
        return 2;
    }
    const auto background = parseBackground(option(arguments, "background", "none"));
    if (!background) {
        std::fprintf(
            stderr,
            "A --background értéke none, blur:ERŐSSÉG vagy image:FÁJL lehet (olvasható képpel).\n");
        return 2;
    }
    char* end = nullptr;
    const std::string zoomText = option(arguments, "zoom", "1");
    const double zoom = std::strtod(zoomText.c_str(), &end);
    if (*end != '\0' || !(zoom >= 1.0)) {
        std::fprintf(stderr, "A --zoom értéke legalább 1 legyen.\n");
        return 2;
    }
    const std::string secondsText = option(arguments, "seconds", "0");
    const double seconds = std::strtod(secondsText.c_str(), &end);
    if (*end != '\0' || !(seconds >= 0.0)) {
        std::fprintf(stderr, "A --seconds értéke nem lehet negatív.\n");
        return 2;
    }

    std::unique_ptr<PersonSegmentation> segmentation;
    if (background->kind != Background::Kind::none) {
        auto segmenter = PersonSegmenter::create();
        if (!segmenter) {
            std::fprintf(stderr, "%s\n", segmenter.error().c_str());
            return 1;
        }
        segmentation = std::move(*segmenter);
    }
    CameraCapture::Parts parts = systemCameras();
    parts.segmentation = std::move(segmentation);
    CameraCapture camera(std::move(parts));
    const auto devices = camera.devices();
    if (devices.empty()) {
        std::fprintf(stderr, "Nincs kamera: ezen a gépen nincs V4L2-es képrögzítő eszköz.\n");
        return 1;
    }
    std::string id;
    std::string format = "-";
    for (const CaptureDevice& device : devices) {
        if (device.uid == names[0] || device.path == names[0]) {
            id = device.uid;
            format = device.format ? device.format->description() : "-";
        }
    }
    if (id.empty()) {
        std::fprintf(stderr, "Nincs ilyen kamera: %s. A gép kamerái:\n", names[0].c_str());
        for (const CaptureDevice& device : devices) {
            std::fprintf(stderr, "  %s\t%s\n", device.uid.c_str(), device.name.c_str());
        }
        return 1;
    }

    std::atomic<bool> failed{false};
    camera.setBackground(*background);
    camera.setZoom(zoom);
    camera.start(id, [&failed](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        failed = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + firstFrameTimeout;
    std::optional<CameraCapture::Frame> frame;
    while (!failed && !(frame = camera.latest())) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "%lld másodperc alatt sem érkezett feldolgozott képkocka.\n",
                         static_cast<long long>(firstFrameTimeout.count()));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (failed)
        return 1;
    if (seconds > 0) {
        // Counts the frames the camera side publishes, as the engine would see them.
        long frames = 1;
        const auto start = std::chrono::steady_clock::now();
        while (!failed &&
               std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            auto newest = camera.latest();
            if (newest && !newest->pixels.isSameAs(frame->pixels)) {
                frame = std::move(newest);
                ++frames;
            }
        }
        if (failed)
            return 1;
        std::printf("%ld frames in %.1f s (%.1f fps), camera format %s\n", frames, seconds,
                    double(frames) / seconds, format.c_str());
    }
    if (!writePng(frame->pixels, names[1])) {
        std::fprintf(stderr, "Nem sikerült elmenteni a képet: %s\n", names[1].c_str());
        return 1;
    }
    std::printf("%s: %d×%d from %s\n", names[1].c_str(), frame->pixels.width(),
                frame->pixels.height(), id.c_str());
    return 0;
}

const ToolCommand::Registration camerasCommand("cameras", "", listCameras);
const ToolCommand::Registration captureCommand(
    "capture", "ID OUT.png [--background none|blur:S|image:FILE] [--zoom Z] [--seconds S]",
    captureFrame);

}  // namespace

}  // namespace tavorix::tool
