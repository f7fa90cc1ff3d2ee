#pragma once

#include <QString>

#include "base/Result.h"
#include "imaging/recipe/Image.h"
#include "imaging/values/Rect.h"
#include "library/LibraryError.h"

namespace tavorix {

// A picture of a library written as a JPEG file: rendered within `bounds` (alpha ignored),
// encoded in memory at `quality` 0…1 and written durably (DurableFile), so that every write
// error is seen and a failed write leaves the older file as it was. An encoder that gives
// nothing is the unknown-write error.
namespace JpegFile {
Result<void, LibraryError> write(const Image& image, const Rect& bounds, const QString& path,
                                 double quality, const QString& action);
}  // namespace JpegFile

}  // namespace tavorix
