// Whether this build runs under AddressSanitizer: SORVIK_ADDRESS_SANITIZER is 1 then, else 0.
// GCC says so with __SANITIZE_ADDRESS__, clang with __has_feature(address_sanitizer) (clang 14
// defines no __SANITIZE_ADDRESS__). Code that tells the sanitizer about its memory, and the tests
// that watch it do so, ask here, so that both are built under the same condition.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define SORVIK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORVIK_ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(SORVIK_ADDRESS_SANITIZER)
#define SORVIK_ADDRESS_SANITIZER 0
#endif
