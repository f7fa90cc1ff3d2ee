#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "imaging/recipe/Image.h"

namespace tavorix {

// A coarse fingerprint of a picture's left and right borders, where a background stays visible
// beside a person in the middle: the picture shrunk to 32 × 18 (edges extended, high-quality
// downsampling, no colour management), then for rows 0–11 from the top and columns 0–3 and
// 28–31 the red, green and blue bytes, 288 in all.
class EdgeSignature {
public:
    static constexpr int width = 32;
    static constexpr int height = 18;
    static constexpr std::size_t length = 12 * 8 * 3;

    // None for an empty or infinite picture, or when rendering fails.
    static std::optional<EdgeSignature> of(const Image& picture);

    // Mean absolute difference from this (the reference) to `candidate`, 0…255.
    double score(const EdgeSignature& candidate) const;

    const std::array<uint8_t, length>& bytes() const { return bytes_; }

private:
    EdgeSignature() = default;
    std::array<uint8_t, length> bytes_{};
};

}  // namespace tavorix
