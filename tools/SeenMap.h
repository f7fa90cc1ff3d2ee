#pragma once

#include <QImage>

namespace tavorix::tool {

// Which parts of a room a camera saw while a person moved in front of it, from the person's
// coverage of each frame in turn (one byte a pixel, 255 = the room hidden).
class SeenMap {
public:
    // Coverage at or above this hides the room; below it the room counts as seen.
    static constexpr int hidden = 8;
    // The map's levels: the room never seen (hidden in every frame), seen in an earlier frame
    // but hidden at the end, and not hidden at the end.
    static constexpr int neverSeen = 0;
    static constexpr int seenBefore = 128;
    static constexpr int inView = 255;

    enum class Part { neverSeen, seenBefore, inView };
    // The part a level of a map read back stands for (the nearest of the three).
    static Part partOf(int level);

    explicit SeenMap(QSize size);

    void add(const QImage& coverage);
    // The map after the frames added, the last one being the end: a Grayscale8 picture.
    QImage map() const;

private:
    QImage alwaysHidden_;  // 255 where every frame so far hid the room
    QImage last_;          // the last frame's coverage
};

}  // namespace tavorix::tool
