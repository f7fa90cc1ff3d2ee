#pragma once

namespace tavorix {

// The colour of a row of the burn from its grey parts, one body (BurnColourBody.inl) compiled
// for each instruction set; `best` is the one processorInstructionSet names.
struct BurnColour {
    // One row: per pixel the order f, the mask m, the torn flames and the glow (one float a
    // pixel), the person frame r, the room q and the embers (RGBA, embers null where none);
    // the biases of the ramps of keep, charring, orange and yellow; opaque RGBA into out.
    struct Row {
        const float* f;
        const float* m;
        const float* flames;
        const float* glow;
        const float* r;
        const float* q;
        const float* embers;
        float keepBias, charBias, orangeBias, yellowBias;
        int width;
        float* out;
    };

    void (*row)(const Row& row);

    static const BurnColour& best();
};

BurnColour baselineBurnColour();
// Only to be called when the processor has AVX2.
BurnColour avx2BurnColour();

}  // namespace tavorix
