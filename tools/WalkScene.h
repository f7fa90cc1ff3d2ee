#pragma once

#include <QImage>
#include <optional>

#include "TestMotion.h"
#include "vision/PersonSegmentation.h"

namespace tavorix::tool {

// The walk movie's scene: the person of a photo, cut out once by the person segmenter, walking
// sideways across a room photo framed to the output size, standing on the frame's bottom edge.
class WalkScene {
public:
    // None when the person cannot be cut out of the photo.
    static std::optional<WalkScene> create(const QImage& person, const QImage& room,
                                           PersonSegmentation& segmenter);

    // The room alone, as every frame shows it without noise, in premultiplied ARGB32.
    const QImage& room() const { return room_; }
    // Paints the frame at movie time t (the room and the person, no noise) into an output-size
    // premultiplied ARGB32 picture.
    void paint(QImage& frame, const TestMotion& motion, double t) const;
    // How much of the room the person hides at movie time t: one byte a pixel, 255 = all.
    QImage coverage(const TestMotion& motion, double t) const;

private:
    WalkScene(QImage cutOut, QImage room) : cutOut_(std::move(cutOut)), room_(std::move(room)) {}
    QRectF place(const TestMotion& motion, double t) const;

    QImage cutOut_;  // the person on transparency, premultiplied ARGB32, at the photo's size
    QImage room_;
};

}  // namespace tavorix::tool
