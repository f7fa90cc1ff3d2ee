#pragma once

#include <cmath>
#include <type_traits>
#include <utility>

#include "model/SettingsStore.h"

namespace tavorix {

// Stores `value` in `field` of `owner` and emits each of `changed` when it differs; true on a
// change.
template <class Owner, class T, class... Signals>
bool publish(Owner* owner, T& field, T value, Signals... changed) {
    if (field == value)
        return false;
    field = std::move(value);
    (emit(owner->*changed)(), ...);
    return true;
}

// What a persisted setter did with the value it was given.
enum class Stored { refused, same, changed };

// Publishes a setting and writes it to `settings` under `key`, changed or not. A number that
// is not finite is refused where it enters, before it is stored.
template <class Owner, class T, class... Signals>
Stored persist(Owner* owner, SettingsStore& settings, T& field, T value, const char* key,
               Signals... changed) {
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value))
            return Stored::refused;
    }
    const bool differs = publish(owner, field, value, changed...);
    settings.setValue(key, value);
    return differs ? Stored::changed : Stored::same;
}

}  // namespace tavorix
