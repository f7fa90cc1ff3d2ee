#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

#include "library/Clip.h"

namespace tavorix {

// The bytes of the clip library's index.json: a compact JSON array of clip objects, in list
// order.
namespace ClipIndex {
// None unless the bytes are a JSON array whose every element decodes as a clip.
std::optional<std::vector<Clip>> decode(const QByteArray& bytes);
// What a damaged index still holds: its elements that decode as clips, in order; none at all
// when the bytes are not a JSON array.
std::vector<Clip> readableEntries(const QByteArray& bytes);
// None when a clip cannot be written as JSON.
std::optional<QByteArray> encode(const std::vector<Clip>& clips);
}  // namespace ClipIndex

}  // namespace tavorix
