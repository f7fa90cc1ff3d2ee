/*
 * Adds pseudo-random noise to a frame in place, one draw for each colour channel, from a 64-bit
 * xorshift whose state runs on from frame to frame.
 */
#include "CameraNoise.h"

#include <algorithm>
#include <cmath>

namespace tavorix::tool {

void CameraNoise::addTo(QImage& frame) {
    for (int y = 0; y < frame.height(); ++y) {
        uint8_t* p = frame.scanLine(y);
        for (int x = 0; x < frame.width(); ++x, p += 4) {
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::clamp(p[c] + next(), 0, 255));
        }
    }
}

int CameraNoise::next() {
    if (left_ == 0) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        bits_ = state_;
        left_ = 2;
    }
    // Four bytes sum to 0 to 1020, mean 510; 32 bits a draw make one state last two.
    int sum = 0;
    for (int i = 0; i < 4; ++i, bits_ >>= 8)
        sum += int(bits_ & 0xff);
    --left_;
    return int(std::lround((sum - 510) * scale_));
}

}  // namespace tavorix::tool
