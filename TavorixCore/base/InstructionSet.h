#pragma once

namespace tavorix {

// The instruction sets the vector code of the pixel libraries is built for: the baseline build
// (x86-64-v2, up to SSE4.2) and AVX2 with FMA. Each library that has both keeps one table of
// functions per set and takes the one `processorInstructionSet` names.
enum class InstructionSet { baseline, avx2 };

// The best set this processor runs, found once for the whole program.
InstructionSet processorInstructionSet();

}  // namespace tavorix
