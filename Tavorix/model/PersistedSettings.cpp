/*
 * Turns the loose values of the settings store into one typed struct, and converts the framings to
 * and from compact JSON. The struct starts out with its defaults, and read passes them on as
 * fallbacks, so the header stays the place to change a default. Numbers are first checked, then
 * clamped. The store is only read here, so a corrected value is not written back.
 */
#include "model/PersistedSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "capture/ClipLimits.h"

namespace tavorix {

namespace {

double number(const SettingsStore& store, const char* key, double fallback) {
    const auto stored = store.value(key);
    if (!stored)
        return fallback;
    bool ok = false;
    const double value = stored->toDouble(&ok);
    // An infinity gives the default, not the nearest bound. NaN has to be caught here because
    // std::clamp would hand it back unchanged, both of its comparisons being false.
    return ok && std::isfinite(value) ? value : fallback;
}

// Stored text is converted too: "false", "0" and empty text give false, other text gives true. The
// fallback therefore serves a missing key, not a garbled value.
bool flag(const SettingsStore& store, const char* key, bool fallback) {
    const auto stored = store.value(key);
    return stored ? stored->toBool() : fallback;
}

QString text(const SettingsStore& store, const char* key, const QString& fallback) {
    const auto stored = store.value(key);
    return stored ? stored->toString() : fallback;
}

}  // namespace

PersistedSettings PersistedSettings::read(const SettingsStore& store) {
    PersistedSettings s;
    // With the default 30, a stored 500 becomes the maximum, while "abc" becomes 30.
    s.seconds = std::clamp(number(store, Key::seconds, s.seconds), ClipLimits::minSeconds,
                           ClipLimits::maxSeconds);
    s.playOnLaunch = flag(store, Key::playOnLaunch, s.playOnLaunch);
    s.smoothLoop = flag(store, Key::smoothLoop, s.smoothLoop);
    s.cameraStandby = flag(store, Key::cameraStandby, s.cameraStandby);
    s.zoom = std::clamp(number(store, Key::zoom, s.zoom), 1.0, 2.0);
    s.blurStrength = std::clamp(number(store, Key::blurStrength, s.blurStrength), 0.1, 1.0);
    s.imageBlur = std::clamp(number(store, Key::imageBlur, s.imageBlur), 0.0, 1.0);
    s.mirrorPreview = flag(store, Key::mirrorPreview, s.mirrorPreview);
    s.pipeWireCamera = flag(store, Key::pipeWireCamera, s.pipeWireCamera);
    if (const auto framings = store.value(Key::framings))
        s.framings = decodeFramings(framings->toByteArray());
    s.background = text(store, Key::background, s.background);
    s.cameraID = text(store, Key::cameraID, {});
    if (const auto selected = store.value(Key::selectedClip)) {
        const QUuid id = QUuid::fromString(selected->toString());
        // fromString gives a null id for text it cannot parse; that must not pass for a selection.
        if (!id.isNull())
            s.selectedClip = id;
    }
    return s;
}

QByteArray PersistedSettings::encodeFramings(const std::map<QString, Framing>& framings) {
    QJsonObject object;
    for (const auto& [id, framing] : framings)
        object.insert(id, framing.toJson());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// All or nothing: one member that is not an object, or that Framing::fromJson rejects, empties the
// whole result, including the framings already decoded.
std::map<QString, Framing> PersistedSettings::decodeFramings(const QByteArray& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return {};
    std::map<QString, Framing> framings;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject())
            return {};
        const auto framing = Framing::fromJson(it.value().toObject());
        if (!framing)
            return {};
        framings[it.key()] = Framing(framing->zoom(), framing->x(), framing->y());
    }
    return framings;
}

}  // namespace tavorix
