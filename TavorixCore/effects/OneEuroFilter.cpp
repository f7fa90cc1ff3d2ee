#include "effects/OneEuroFilter.h"

#include <cmath>
#include <numbers>

namespace tavorix {

namespace {

// The weight of a new sample in a first-order low-pass of the cutoff, dt after the previous.
double weight(double cutoff_Hz, double dt) {
    const double tau = 1 / (2 * std::numbers::pi * cutoff_Hz);
    return 1 / (1 + tau / dt);
}

}  // namespace

double OneEuroFilter::filter(double value, double now) {
    const double dt = now - last_;
    if (!value_) {
        reset(value, now);
        return value;
    }
    last_ = now;
    if (!(dt > 0))
        return *value_;
    speed_ += weight(settings_.derivativeCutoff_Hz, dt) * ((value - *value_) / dt - speed_);
    const double cutoff = settings_.minCutoff_Hz + settings_.beta * std::abs(speed_);
    *value_ += weight(cutoff, dt) * (value - *value_);
    return *value_;
}

void OneEuroFilter::reset(double value, double now) {
    value_ = value;
    speed_ = 0;
    last_ = now;
}

}  // namespace tavorix
