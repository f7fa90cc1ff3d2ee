#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace tavorix {

// Where the user's settings persist between runs: keys with plain values (numbers, booleans,
// text, bytes). QSettings in the program; an in-memory store in tests.
// Thread: the main thread.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored value; none when the key is absent.
    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    // The user's QSettings of the program (~/.config/Tavorix/Tavorix.conf).
    static std::unique_ptr<SettingsStore> system();
};

}  // namespace tavorix
