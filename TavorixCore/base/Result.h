#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace tavorix {

// The value of an operation, or the error saying why it could not be had. A result converts
// from either side, so a function returns its value or its error as it is; the two types must
// differ for that to be unambiguous. Asking for the side a result does not hold throws
// std::bad_variant_access.
template <class T, class E>
class Result {
    static_assert(!std::is_same_v<std::remove_cvref_t<T>, std::remove_cvref_t<E>>,
                  "a result's value and error types must differ");

public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    // True when the result holds a value.
    explicit operator bool() const { return state_.index() == 0; }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// An operation that succeeds with nothing, or the error saying why it failed. A default-made
// result is the success, so a function ends in `return {};` or returns its error as it is.
// Asking a successful result for its error throws std::bad_variant_access.
template <class E>
class Result<void, E> {
    static_assert(!std::is_void_v<E>, "a result's error must have a type");

public:
    Result() = default;
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    // True when the operation succeeded.
    explicit operator bool() const { return state_.index() == 0; }

    const E& error() const { return std::get<1>(state_); }

private:
    std::variant<std::monostate, E> state_;
};

}  // namespace tavorix
