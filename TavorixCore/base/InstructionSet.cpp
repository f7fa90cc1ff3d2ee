#include "base/InstructionSet.h"

namespace tavorix {

namespace {

InstructionSet probe() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return InstructionSet::avx2;
    return InstructionSet::baseline;
}

}  // namespace

InstructionSet processorInstructionSet() {
    static const InstructionSet set = probe();
    return set;
}

}  // namespace tavorix
