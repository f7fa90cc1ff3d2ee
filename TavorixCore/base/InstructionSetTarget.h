#pragma once

// The functions between TAVORIX_TARGET_BEGIN("avx2,fma") and TAVORIX_TARGET_END are compiled for
// the sets named, whatever the build's own target. Only the vector code's own files use it, after
// their includes, so that no inline function of a shared header gets a copy the processor of the
// baseline build might not run.
#define TAVORIX_PRAGMA(text) _Pragma(#text)

#if defined(__clang__)
#define TAVORIX_TARGET_BEGIN(sets) \
    TAVORIX_PRAGMA(clang attribute push(__attribute__((target(sets))), apply_to = function))
#define TAVORIX_TARGET_END TAVORIX_PRAGMA(clang attribute pop)
#else
#define TAVORIX_TARGET_BEGIN(sets) TAVORIX_PRAGMA(GCC push_options) TAVORIX_PRAGMA(GCC target(sets))
#define TAVORIX_TARGET_END TAVORIX_PRAGMA(GCC pop_options)
#endif
