/*
 * Holds the current settings and passes each change on. The setters share one path: persist
 * updates the field, emits the signal and writes the store, and only then is the engine or a hook
 * told. They differ in when that last step happens: zoom and blur strength need a real change,
 * image blur any accepted number, and the switches that have a follow-up run it on every call.
 */
#include "model/SettingsModel.h"

#include "model/Publishing.h"

namespace tavorix {

namespace {

using Key = PersistedSettings::Key;

}  // namespace

// Copies the values read at start without emitting, storing or calling the engine or the hooks.
SettingsModel::SettingsModel(SettingsStore& store, const PersistedSettings& stored, Engine& engine,
                             Hooks hooks, QObject* parent)
    : QObject(parent),
      store_(store),
      engine_(engine),
      hooks_(std::move(hooks)),
      seconds_(stored.seconds),
      playOnLaunch_(stored.playOnLaunch),
      smoothLoop_(stored.smoothLoop),
      zoom_(stored.zoom),
      blurStrength_(stored.blurStrength),
      imageBlur_(stored.imageBlur),
      cameraStandby_(stored.cameraStandby),
      mirrorPreview_(stored.mirrorPreview),
      pipeWireCamera_(stored.pipeWireCamera) {}

void SettingsModel::setSeconds(double seconds) {
    persist(this, store_, seconds_, seconds, Key::seconds, &SettingsModel::secondsChanged);
}

void SettingsModel::setPlayOnLaunch(bool on) {
    persist(this, store_, playOnLaunch_, on, Key::playOnLaunch,
            &SettingsModel::playOnLaunchChanged);
}

void SettingsModel::setSmoothLoop(bool on) {
    persist(this, store_, smoothLoop_, on, Key::smoothLoop, &SettingsModel::smoothLoopChanged);
    hooks_.reloadClip();
}

// Setting 1.5 twice writes the store twice but reaches the engine once. Handlers of zoomChanged
// run before the engine has the new zoom.
void SettingsModel::setZoom(double zoom) {
    if (persist(this, store_, zoom_, zoom, Key::zoom, &SettingsModel::zoomChanged) ==
        Stored::changed)
        engine_.setZoom(zoom);
}

void SettingsModel::setBlurStrength(double strength) {
    if (persist(this, store_, blurStrength_, strength, Key::blurStrength,
                &SettingsModel::blurStrengthChanged) == Stored::changed)
        hooks_.blurStrengthChanged(strength);
}

void SettingsModel::setImageBlur(double blur) {
    // Compared with refused, not changed: setting 0.5 again still calls the hook, while NaN does
    // not.
    if (persist(this, store_, imageBlur_, blur, Key::imageBlur, &SettingsModel::imageBlurChanged) !=
        Stored::refused)
        hooks_.imageBlurSet();
}

void SettingsModel::setCameraStandby(bool on) {
    persist(this, store_, cameraStandby_, on, Key::cameraStandby,
            &SettingsModel::cameraStandbyChanged);
    hooks_.updateCamera();
}

void SettingsModel::setMirrorPreview(bool on) {
    persist(this, store_, mirrorPreview_, on, Key::mirrorPreview,
            &SettingsModel::mirrorPreviewChanged);
}

void SettingsModel::setPipeWireCamera(bool on) {
    persist(this, store_, pipeWireCamera_, on, Key::pipeWireCamera,
            &SettingsModel::pipeWireCameraChanged);
    engine_.setPublishesPipeWire(on);
}

// Copies the constexpr array into a list, the form in which the zoomStops property hands it to
// QML.
QVariantList SettingsModel::zoomStopList() const {
    QVariantList list;
    for (double stop : zoomStops)
        list.append(stop);
    return list;
}

}  // namespace tavorix
