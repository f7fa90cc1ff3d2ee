/*
 * Holds either the value of an operation or its LibraryError in one variant, where index 0 means
 * success. Callers test the bool first and then read value() or error().
 */
#pragma once

#include <utility>
#include <variant>

#include "library/LibraryError.h"

namespace tavorix {

// The value of a library operation, or why it failed.
template <typename T>
class LibraryResult {
public:
    // Both constructors are implicit, so a function can return a plain value or an error directly.
    LibraryResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    LibraryResult(LibraryError error) : state_(std::in_place_index<1>, std::move(error)) {}

    explicit operator bool() const { return state_.index() == 0; }
    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    // Asking for the side that is not held throws std::bad_variant_access, here as in value().
    const LibraryError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, LibraryError> state_;
};

}  // namespace tavorix
