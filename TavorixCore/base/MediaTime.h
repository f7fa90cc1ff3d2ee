#pragma once

#include <cstdint>

namespace tavorix {

// A rational time: value / timescale seconds, as sample buffers and movies carry it.
struct MediaTime {
    enum Flags : uint32_t { Valid = 1 };

    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;

    static MediaTime make(int64_t value, int32_t timescale) { return {value, timescale, Valid, 0}; }
    static MediaTime invalid() { return {}; }
    // Seconds rounded to the nearest tick of timescale.
    static MediaTime fromSeconds(double seconds, int32_t timescale);

    bool isValid() const { return (flags & Valid) != 0 && timescale > 0; }
    double seconds() const { return isValid() ? double(value) / double(timescale) : 0.0; }

    friend bool operator==(const MediaTime&, const MediaTime&) = default;
};

}  // namespace tavorix
