#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <memory>

#include "model/SettingsStore.h"

namespace tavorix::fakes {

// Settings kept in memory; the state outlives the store, so a test can look at what was written
// and start a second model on the same settings.
class MemorySettings : public SettingsStore {
public:
    struct State {
        std::map<QString, QVariant> values;
    };

    explicit MemorySettings(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::optional<QVariant> value(const QString& key) const override {
        const auto found = state_->values.find(key);
        if (found == state_->values.end())
            return std::nullopt;
        return found->second;
    }
    void setValue(const QString& key, const QVariant& value) override {
        state_->values[key] = value;
    }
    void remove(const QString& key) override { state_->values.erase(key); }

private:
    std::shared_ptr<State> state_;
};

}  // namespace tavorix::fakes
