#pragma once

#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"
#include "vision/DetectedFace.h"
#include "vision/FaceDetection.h"

namespace tavorix::fakes {

// A face detection that answers what its script says (a list of faces, or a failure) and
// counts its calls; the script may be changed between frames through the shared state. When
// `answerFor` is set, it answers instead, frame by frame.
// When `scene` is set, each part of it shown (the frame itself or a buffer sharing its pixels, as
// a crop does) is noted in `shown`, in scene pixels (row 0 at the top), and without `answerFor`,
// `answer` holds the faces of the scene: a part is answered as a detector sees it, with the faces
// whose centre lies in the part and that are at least `smallest` of its width wide, normalised
// to the part.
class FakeFaceDetection : public FaceDetection {
public:
    struct Script {
        std::optional<std::vector<DetectedFace>> answer = std::vector<DetectedFace>{};
        int calls = 0;
        std::function<std::optional<std::vector<DetectedFace>>(const PixelBuffer&)> answerFor;
        PixelBuffer scene;
        double smallest = 0;
        std::vector<QRect> shown;
    };

    explicit FakeFaceDetection(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    std::optional<std::vector<DetectedFace>> faces(const PixelBuffer& frame) override {
        ++script_->calls;
        const auto part = partOfScene(frame);
        if (part)
            script_->shown.push_back(*part);
        if (script_->answerFor)
            return script_->answerFor(frame);
        if (!part)
            return script_->answer;
        if (!script_->answer)
            return std::nullopt;
        const double width = script_->scene.width(), height = script_->scene.height();
        // The part's bottom edge, in y-up scene pixels.
        const double bottom = height - (part->top() + part->height());
        std::vector<DetectedFace> seen;
        for (const DetectedFace& face : *script_->answer) {
            const double x = face.box.midX() * width, y = (1 - face.box.midY()) * height;
            if (x < part->left() || x >= part->left() + part->width() || y < part->top() ||
                y >= part->top() + part->height() ||
                face.box.width * width < script_->smallest * part->width()) {
                continue;
            }
            DetectedFace inPart = face;
            inPart.box = {(face.box.x * width - part->left()) / part->width(),
                          (face.box.y * height - bottom) / part->height(),
                          face.box.width * width / part->width(),
                          face.box.height * height / part->height()};
            seen.push_back(inPart);
        }
        return seen;
    }

private:
    // Where `frame` lies in the scene, when it shares the scene's pixels.
    std::optional<QRect> partOfScene(const PixelBuffer& frame) const {
        const PixelBuffer& scene = script_->scene;
        if (!scene || !frame || frame.bytesPerRow() != scene.bytesPerRow() ||
            frame.format() != scene.format() || frame.data() < scene.data()) {
            return std::nullopt;
        }
        const std::size_t offset = std::size_t(frame.data() - scene.data());
        const int top = int(offset / scene.bytesPerRow());
        const int left = int(offset % scene.bytesPerRow()) / scene.bytesPerPixel();
        if (top + frame.height() > scene.height() || left + frame.width() > scene.width())
            return std::nullopt;
        return QRect(left, top, frame.width(), frame.height());
    }

    std::shared_ptr<Script> script_;
};

}  // namespace tavorix::fakes
