#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tavorix {

// The outcome of a set-up step: the value, or the message the user sees (after the
// application's fixed prefix) saying why it could not be made.
template <class T>
class SetupResult {
public:
    SetupResult(T value) : value_(std::move(value)) {}
    static SetupResult failure(std::string message) {
        SetupResult result;
        result.error_ = std::move(message);
        return result;
    }

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // Empty when there is a value.
    const std::string& error() const { return error_; }

private:
    SetupResult() = default;
    std::optional<T> value_;
    std::string error_;
};

}  // namespace tavorix
