#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <map>
#include <optional>

#include "imaging/recipe/Framing.h"
#include "model/SettingsStore.h"

namespace tavorix {

// The settings kept between runs, as read at start: a missing key reads as its default and an
// out-of-range or unreadable value is clamped or replaced by the default.
struct PersistedSettings {
    // The keys of the settings store.
    struct Key {
        static constexpr const char* seconds = "seconds";
        static constexpr const char* playOnLaunch = "playOnLaunch";
        static constexpr const char* smoothLoop = "smoothLoop";
        static constexpr const char* cameraStandby = "cameraStandby";
        static constexpr const char* zoom = "zoom";
        static constexpr const char* blurStrength = "blurStrength";
        static constexpr const char* imageBlur = "imageBlur";
        static constexpr const char* mirrorPreview = "mirrorPreview";
        static constexpr const char* pipeWireCamera = "pipeWireCamera";
        static constexpr const char* framings = "framings";
        static constexpr const char* background = "background";
        static constexpr const char* cameraID = "cameraID";
        static constexpr const char* selectedClip = "selectedClip";
        // The folder of the last background file chosen, where the next choice starts.
        static constexpr const char* backgroundFolder = "backgroundFolder";
    };

    double seconds = 30;  // [5, 180]
    bool playOnLaunch = true;
    bool smoothLoop = true;
    bool cameraStandby = true;
    double zoom = 1;             // [1, 2]
    double blurStrength = 0.45;  // [0.1, 1]
    double imageBlur = 0;        // [0, 1]
    bool mirrorPreview = true;
    bool pipeWireCamera = true;           // publish the PipeWire camera
    std::map<QString, Framing> framings;  // each clamped; undecodable data: none
    QString background = "none";
    QString cameraID;
    std::optional<QUuid> selectedClip;  // unparsable text: none

    static PersistedSettings read(const SettingsStore& store);

    // The JSON object of background id → framing object.
    static QByteArray encodeFramings(const std::map<QString, Framing>& framings);
    // Every member that is a framing object, clamped; an empty map for anything else.
    static std::map<QString, Framing> decodeFramings(const QByteArray& data);
};

}  // namespace tavorix
