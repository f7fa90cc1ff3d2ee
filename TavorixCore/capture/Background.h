#pragma once

#include <memory>

#include "imaging/recipe/Image.h"
#include "imaging/recipe/PictureSource.h"

namespace tavorix {

// The user's background choice as the pipeline sees it. Copies share the picture and the
// video backdrop; a video backdrop lives as long as any copy holds it.
struct Background {
    enum class Kind { none, blur, image, video };

    Kind kind = Kind::none;
    double strength = 0;                   // blur: the slider, 0…1
    Image picture;                         // image: prepared at 1920 × 1080
    std::shared_ptr<PictureSource> video;  // video: a VideoBackdrop

    static Background none() { return {}; }
    static Background blurred(double strength) { return {Kind::blur, strength, {}, nullptr}; }
    static Background still(Image picture) { return {Kind::image, 0, std::move(picture), nullptr}; }
    static Background moving(std::shared_ptr<PictureSource> backdrop) {
        return {Kind::video, 0, {}, std::move(backdrop)};
    }
};

}  // namespace tavorix
