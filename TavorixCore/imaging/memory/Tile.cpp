/*
 * Clears and copies pixel views one row at a time, since stride may exceed the row's width and the
 * floats between rows belong to other pixels.
 */
#include "imaging/memory/Tile.h"

#include <cstring>

namespace tavorix {

void Tile::clear() const {
    for (int y = rect.y; y < rect.maxY(); ++y) {
        std::memset(row(y), 0, sizeof(float) * 4 * std::size_t(rect.width));
    }
}

void Tile::copyFrom(const Tile& source) const {
    const PixelRect r = rect.intersected(source.rect);
    for (int y = r.y; y < r.maxY(); ++y) {
        std::memcpy(at(r.x, y), source.at(r.x, y), sizeof(float) * 4 * std::size_t(r.width));
    }
}

}  // namespace tavorix
