#pragma once

#include <QString>
#include <optional>

#include "imaging/recipe/Image.h"
#include "imaging/values/Size.h"

namespace tavorix {

// Decodes a still file upright (its orientation tag applied), in sRGB, scaled to fill `size`
// (aspect-fill: centred, overflow cut). A picture larger than needed is decoded straight at the
// reduced size that still covers `size`, so a huge photo never has to fit in memory whole; one
// the decoder cannot shrink and that exceeds its memory limit is refused. None when the file is
// not a readable image or its picture is empty.
std::optional<Image> decodeFilling(const QString& path, Size size);

}  // namespace tavorix
