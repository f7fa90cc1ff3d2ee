#include "capture/CameraCapture.h"

#include "base/AppIdentity.h"
#include "capture/BackgroundCompositor.h"

namespace tavorix {

namespace {
constexpr Size outputSize{1920, 1080};
}

CameraCapture::CameraCapture(std::unique_ptr<PersonSegmentation> segmentation,
                             MediaClock::Source clock)
    : clock_(clock),
      renderer_(outputSize, std::make_shared<BackgroundCompositor>(std::move(segmentation), clock)),
      queue_(std::string(AppIdentity::bundleIdentifier) + ".capture") {}

CameraCapture::~CameraCapture() { queue_.sync([] {}); }

std::optional<CameraCapture::Frame> CameraCapture::latest() const {
    std::lock_guard lock(lock_);
    return latest_;
}

void CameraCapture::publish(std::optional<Frame> frame) {
    std::lock_guard lock(lock_);
    latest_ = std::move(frame);
}

void CameraCapture::setBackground(Background background) {
    queue_.post([this, background = std::move(background)] { background_ = background; });
}

void CameraCapture::setZoom(double zoom) {
    queue_.post([this, zoom] { zoom_ = zoom; });
}

void CameraCapture::setNeedsMask(bool on) {
    queue_.post([this, on] { needsMask_ = on; });
}

void CameraCapture::receive(const PixelBuffer& buffer, MediaTime) {
    if (!buffer) return;
    auto frame = process(buffer);
    if (!frame) return;
    publish(std::move(frame));
}

std::optional<CameraCapture::Frame> CameraCapture::process(const PixelBuffer& buffer) {
    const bool none = background_.kind == Background::Kind::none;
    if (none && !needsMask_ && zoom_ == 1.0) return Frame{buffer, std::nullopt, std::nullopt};

    const Image image = Image::fromPixelBuffer(buffer).aspectFill(outputSize).zoomed(zoom_);
    Image picture = image;
    std::optional<PixelBuffer> person;
    std::optional<PixelBuffer> mask;
    if (!none || needsMask_) {
        person = renderer_.render(image);
        if (!person) return std::nullopt;
        BackgroundCompositor* compositor = renderer_.compositor();
        mask = compositor->personMask(*person);
        if (!none) {
            if (!mask) return std::nullopt;
            auto composed = compositor->composite(*person, background_, mask);
            if (!composed) return std::nullopt;
            picture = *composed;
        }
    }
    auto pixels = renderer_.render(picture);
    if (!pixels) return std::nullopt;
    return Frame{*pixels, person, mask};
}

}  // namespace tavorix
