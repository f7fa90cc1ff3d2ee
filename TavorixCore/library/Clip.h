#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

#include "imaging/recipe/Framing.h"

namespace tavorix {

// One recorded clip as the library records it. A value type; its identity is `id`, which also
// names its files. `id`, `created` and `duration` are fixed once the clip is in the library.
struct Clip {
    // The longest duration a record may carry; a longer one is a damaged record.
    static constexpr double longestDuration_s = 24 * 60 * 60;

    QUuid id;
    QString name;
    QDateTime created;    // UTC; kept to the millisecond
    double duration = 0;  // seconds, as recorded
    // The recorded frames already show a replaced or blurred background.
    std::optional<bool> hasBackground = std::nullopt;
    std::optional<double> zoom = std::nullopt;  // camera zoom when the recording started
    // The library still (file name ending in .jpg) behind the user during the recording.
    std::optional<QString> backgroundImage = std::nullopt;
    // Image blur and framing of that still when the clip was stored; only with backgroundImage.
    std::optional<double> backgroundBlur = std::nullopt;
    std::optional<Framing> backgroundFraming = std::nullopt;

    // The id as 36 upper-case hexadecimal digits and hyphens (8-4-4-4-12).
    QString idText() const;

    // Whether every number of the record is finite, as JSON can hold it.
    bool numbersFinite() const;
    // Whether the duration is one a clip can have: 0 to longestDuration_s.
    bool durationPlausible() const;

    // The index's JSON object: the four required members, the optional ones only when present;
    // none when a number is not finite (JSON cannot hold it).
    std::optional<QJsonObject> toJson() const;
    // Requires "id", "name", "created" and "duration" with their types; a `null` optional
    // member reads as absent, any other wrong type fails, and so do a number too large to be
    // finite and a duration that is not plausible.
    static std::optional<Clip> fromJson(const QJsonObject& object);

    friend bool operator==(const Clip&, const Clip&) = default;
};

}  // namespace tavorix
