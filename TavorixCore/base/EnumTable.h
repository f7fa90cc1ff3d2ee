#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tavorix {

// One row of an enumeration's table: the case, its raw value, its display name.
template <class E>
struct EnumCase {
    E value;
    std::string_view raw;
    std::string_view name;
};

// Lookups over a table given in declaration order (the order of every listing).
template <class E, std::size_t N>
struct EnumTable {
    std::array<EnumCase<E>, N> cases;

    constexpr std::array<E, N> all() const {
        std::array<E, N> values{};
        for (std::size_t i = 0; i < N; ++i)
            values[i] = cases[i].value;
        return values;
    }
    // The row of `value`; none when the table has no row for it.
    constexpr std::optional<EnumCase<E>> find(E value) const {
        for (const auto& c : cases) {
            if (c.value == value)
                return c;
        }
        return std::nullopt;
    }
    constexpr std::optional<std::string_view> raw(E value) const {
        const auto row = find(value);
        return row ? std::optional(row->raw) : std::nullopt;
    }
    constexpr std::optional<std::string_view> name(E value) const {
        const auto row = find(value);
        return row ? std::optional(row->name) : std::nullopt;
    }
    constexpr std::optional<E> fromRaw(std::string_view raw) const {
        for (const auto& c : cases) {
            if (c.raw == raw)
                return c.value;
        }
        return std::nullopt;
    }
};

}  // namespace tavorix
