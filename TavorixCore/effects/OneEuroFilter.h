#pragma once

#include <optional>

namespace tavorix {

// An adaptive low-pass filter of one value sampled at the times its owner gives (the One Euro
// filter): the cutoff frequency rises with the value's own speed, itself low-pass filtered, so
// a value that holds still is smoothed strongly and one that moves follows with little lag.
// Queue: its owner's.
class OneEuroFilter {
public:
    struct Settings {
        double minCutoff_Hz = 1;         // the cutoff of a value at rest
        double beta = 0;                 // cutoff Hz added per unit per second of speed
        double derivativeCutoff_Hz = 1;  // the cutoff of the speed estimate
    };

    explicit OneEuroFilter(Settings settings) : settings_(settings) {}

    // The filtered value after the sample `value` at time `now` (seconds). The first sample is
    // taken as it is; a sample not later than the previous one leaves the value as it was and
    // restarts the clock from `now`.
    double filter(double value, double now);
    // Starts afresh from `value` at `now`, at rest.
    void reset(double value, double now);

    const std::optional<double>& value() const { return value_; }

private:
    Settings settings_;
    std::optional<double> value_;
    double speed_ = 0;
    double last_ = 0;
};

}  // namespace tavorix
