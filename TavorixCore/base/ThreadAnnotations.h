#pragma once

// Lock annotations for clang's -Wthread-safety; other compilers see nothing.
#if defined(__clang__)
#define TAVORIX_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TAVORIX_THREAD_ANNOTATION(x)
#endif

#define TAVORIX_CAPABILITY(name) TAVORIX_THREAD_ANNOTATION(capability(name))
#define TAVORIX_SCOPED_CAPABILITY TAVORIX_THREAD_ANNOTATION(scoped_lockable)
#define TAVORIX_GUARDED_BY(lock) TAVORIX_THREAD_ANNOTATION(guarded_by(lock))
#define TAVORIX_PT_GUARDED_BY(lock) TAVORIX_THREAD_ANNOTATION(pt_guarded_by(lock))
#define TAVORIX_REQUIRES(...) TAVORIX_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define TAVORIX_ACQUIRE(...) TAVORIX_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define TAVORIX_RELEASE(...) TAVORIX_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
