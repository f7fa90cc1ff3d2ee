/*
 * Translates between a list of clips and the bytes of a JSON array, with two ways of reading. Both
 * use the same element decoder: decode accepts all elements or nothing, while readableEntries
 * keeps whatever can be read. Writing is all or nothing as well.
 */
#include "library/ClipIndex.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tavorix::ClipIndex {

namespace {

// The elements of `array` that decode as clips, in order.
std::vector<Clip> decodable(const QJsonArray& array) {
    std::vector<Clip> clips;
    clips.reserve(std::size_t(array.size()));
    for (const QJsonValue& element : array) {
        // Elements that are not objects are skipped just like objects that fail to decode.
        if (auto clip = element.isObject() ? Clip::fromJson(element.toObject()) : std::nullopt)
            clips.push_back(std::move(*clip));
    }
    return clips;
}

}  // namespace

std::optional<std::vector<Clip>> decode(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    std::vector<Clip> clips = decodable(array);
    // A shorter result means an element was skipped: two clips from three elements give none here,
    // whereas readableEntries would return the two. An empty array succeeds with an empty list.
    if (clips.size() != std::size_t(array.size()))
        return std::nullopt;
    return clips;
}

std::vector<Clip> readableEntries(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isArray())
        return {};
    return decodable(document.array());
}

std::optional<QByteArray> encode(const std::vector<Clip>& clips) {
    QJsonArray array;
    for (const Clip& clip : clips) {
        auto object = clip.toJson();
        // One unwritable clip stops the encoding, so a list is never written with a clip silently
        // left out.
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace tavorix::ClipIndex
