#pragma once

#include "imaging/memory/Tile.h"

namespace tavorix {

// Gaussian convolution of standard deviation sigma pixels. `data` holds the input; beyond it
// the input continues with data's edge pixels repeated (exact for a clamped image; for an
// image with transparent surroundings pass data reaching 3σ past what is needed). `out` may
// lie anywhere relative to data. Small sigmas use a sampled kernel of reach 3σ, larger ones a
// fourth-order recursive filter (constant work per pixel). Runs across all cores.
// The wide ones run on a coarser grid from sigma ≥ 6 · step (within a level even for noise), or
// with `coarse` from sigma ≥ 3 · step (within two).
void gaussianBlur(const Tile& data, const Tile& out, double sigma, bool coarse = false);

}  // namespace tavorix
