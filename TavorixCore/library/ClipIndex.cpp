#include "library/ClipIndex.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tavorix::ClipIndex {

std::optional<std::vector<Clip>> decode(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    std::vector<Clip> clips;
    clips.reserve(std::size_t(array.size()));
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return std::nullopt;
        auto clip = Clip::fromJson(element.toObject());
        if (!clip)
            return std::nullopt;
        clips.push_back(std::move(*clip));
    }
    return clips;
}

std::vector<Clip> readableEntries(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    std::vector<Clip> clips;
    if (!document.isArray())
        return clips;
    for (const QJsonValue& element : document.array()) {
        if (auto clip = element.isObject() ? Clip::fromJson(element.toObject()) : std::nullopt)
            clips.push_back(std::move(*clip));
    }
    return clips;
}

std::optional<QByteArray> encode(const std::vector<Clip>& clips) {
    QJsonArray array;
    for (const Clip& clip : clips) {
        auto object = clip.toJson();
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace tavorix::ClipIndex
