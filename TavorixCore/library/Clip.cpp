/*
 * Converts a clip record to and from its JSON object and checks its values. Reading goes through
 * small parsers that return nothing on a wrong type; the required members are checked first, then
 * the optional ones, and finally the numbers as a whole. Writing refuses a record with an invalid
 * date or a number that is not finite. One damaged member therefore rejects the whole record
 * instead of being replaced by a default.
 */
#include "library/Clip.h"

#include <QJsonValue>
#include <cmath>

namespace tavorix {

namespace {

// Dates are written as seconds since 2001-01-01 00:00:00 UTC.
constexpr qint64 referenceMsSinceEpoch = 978307200000;
// Beyond about 30 000 years from the reference a number is not taken as a date.
constexpr double latestReferenceSeconds = 1e12;

// Reading and writing share these keys, so changing one makes existing records lose that member or
// fail to load.
const QLatin1String idKey("id");
const QLatin1String nameKey("name");
const QLatin1String createdKey("created");
const QLatin1String durationKey("duration");
const QLatin1String hasBackgroundKey("hasBackground");
const QLatin1String zoomKey("zoom");
const QLatin1String backgroundImageKey("backgroundImage");
const QLatin1String backgroundBlurKey("backgroundBlur");
const QLatin1String backgroundFramingKey("backgroundFraming");

std::optional<QUuid> parseId(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const QUuid id = QUuid::fromString(text);
    // QUuid also accepts other spellings, such as one in braces, and yields the null id on
    // failure. Comparing the id written back with the input rejects both cases, while letters of
    // either case pass.
    if (id.toString(QUuid::WithoutBraces) != text.toLower())
        return std::nullopt;
    return id;
}

std::optional<QDateTime> parseDate(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    // The negated form also rejects NaN. The bound keeps the milliseconds near 1e15, well inside
    // qint64, so the rounding and the addition below cannot overflow.
    if (!(std::fabs(seconds) <= latestReferenceSeconds))
        return std::nullopt;
    // For example, 0.5 seconds becomes 500 ms after the reference, 978307200500 since 1970.
    const qint64 ms = std::llround(seconds * 1000) + referenceMsSinceEpoch;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Reads an optional member into `field`; false when it is present with another type.
template <typename T, typename Parse>
bool readOptional(const QJsonObject& object, QLatin1String key, std::optional<T>& field,
                  Parse parse) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    field = parse(value);
    // The parser signals a wrong type by returning nothing, so a present member that leaves the
    // field empty is a failure.
    return field.has_value();
}

std::optional<double> parseNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

}  // namespace

QString Clip::idText() const {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool Clip::numbersFinite() const {
    const auto finite = [](std::optional<double> number) {
        // An absent optional number passes; only a present one has to be finite.
        return !number || std::isfinite(*number);
    };
    return std::isfinite(duration) && finite(zoom) && finite(backgroundBlur) &&
           (!backgroundFraming ||
            (std::isfinite(backgroundFraming->zoom()) && std::isfinite(backgroundFraming->x()) &&
             std::isfinite(backgroundFraming->y())));
}

bool Clip::durationPlausible() const {
    // NaN fails the first comparison, so it is not plausible either.
    return duration >= 0 && duration <= longestDuration_s;
}

std::optional<QJsonObject> Clip::toJson() const {
    if (!created.isValid() || !numbersFinite())
        return std::nullopt;
    // The date is the inverse of parseDate: 978307200500 ms since 1970 is written as 0.5.
    QJsonObject object{
        {idKey, idText()},
        {nameKey, name},
        {createdKey, double(created.toMSecsSinceEpoch() - referenceMsSinceEpoch) / 1000},
        {durationKey, duration},
    };
    // Tests presence, not the value, so a stored false is written too and stays distinct from an
    // absent member.
    if (hasBackground)
        object.insert(hasBackgroundKey, *hasBackground);
    if (zoom)
        object.insert(zoomKey, *zoom);
    if (backgroundImage)
        object.insert(backgroundImageKey, *backgroundImage);
    if (backgroundBlur)
        object.insert(backgroundBlurKey, *backgroundBlur);
    if (backgroundFraming)
        object.insert(backgroundFramingKey, backgroundFraming->toJson());
    return object;
}

std::optional<Clip> Clip::fromJson(const QJsonObject& object) {
    const auto id = parseId(object.value(idKey));
    const QJsonValue name = object.value(nameKey);
    const auto created = parseDate(object.value(createdKey));
    const QJsonValue duration = object.value(durationKey);
    if (!id || !name.isString() || !created || !duration.isDouble())
        return std::nullopt;

    Clip clip;
    clip.id = *id;
    clip.name = name.toString();
    clip.created = *created;
    clip.duration = duration.toDouble();
    // The chain stops at the first member that fails; the partly filled clip is then dropped
    // below.
    const bool optionalsRead =
        readOptional(object, hasBackgroundKey, clip.hasBackground,
                     [](const QJsonValue& v) -> std::optional<bool> {
                         if (!v.isBool())
                             return std::nullopt;
                         return v.toBool();
                     }) &&
        readOptional(object, zoomKey, clip.zoom, parseNumber) &&
        readOptional(object, backgroundImageKey, clip.backgroundImage,
                     [](const QJsonValue& v) -> std::optional<QString> {
                         if (!v.isString())
                             return std::nullopt;
                         return v.toString();
                     }) &&
        readOptional(object, backgroundBlurKey, clip.backgroundBlur, parseNumber) &&
        readOptional(object, backgroundFramingKey, clip.backgroundFraming,
                     [](const QJsonValue& v) -> std::optional<Framing> {
                         if (!v.isObject())
                             return std::nullopt;
                         return Framing::fromJson(v.toObject());
                     });
    // A duration of exactly 86400 seconds passes, while 86401 rejects the record.
    if (!optionalsRead || !clip.numbersFinite() || !clip.durationPlausible())
        return std::nullopt;
    return clip;
}

}  // namespace tavorix
