/*
 * Keeps the settings in the platform's native per-user store through QSettings. The class stays
 * private to this file: system returns it as a SettingsStore, so callers do not depend on
 * QSettings.
 */
#include "model/SettingsStore.h"

#include <QSettings>

#include "base/AppIdentity.h"

namespace tavorix {

namespace {

class QSettingsStore final : public SettingsStore {
public:
    QSettingsStore()
        : settings_(QSettings::NativeFormat, QSettings::UserScope, AppIdentity::name,
                    AppIdentity::name) {}

    std::optional<QVariant> value(const QString& key) const override {
        // QSettings would return an invalid QVariant for a missing key; nullopt lets readers fall
        // back to their default.
        if (!settings_.contains(key))
            return std::nullopt;
        return settings_.value(key);
    }
    void setValue(const QString& key, const QVariant& value) override {
        settings_.setValue(key, value);
    }
    void remove(const QString& key) override { settings_.remove(key); }

private:
    QSettings settings_;
};

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::system() {
    return std::make_unique<QSettingsStore>();
}

}  // namespace tavorix
