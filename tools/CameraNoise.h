#pragma once

#include <QImage>
#include <cstdint>

namespace tavorix::tool {

// Camera-like noise: each channel of each pixel moved by a near-Gaussian amount (the sum of
// four uniform bytes) of standard deviation `sigma` levels, fresh in every frame. The same
// seed gives the same noise.
class CameraNoise {
public:
    explicit CameraNoise(double sigma) : scale_(sigma / 147.8) {}

    // Adds noise to the colour channels of a 32-bit frame; alpha is left alone.
    void addTo(QImage& frame);

private:
    int next();

    double scale_;
    uint64_t state_ = 0x9e3779b97f4a7c15ull;
    uint64_t bits_ = 0;
    int left_ = 0;
};

}  // namespace tavorix::tool
