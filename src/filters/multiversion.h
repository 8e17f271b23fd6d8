// Marks a hot loop function to be compiled for AVX2 and the baseline
// instruction set; the loader picks the best that the processor has. No
// AVX-512 version: no machine that runs the tests has AVX-512, so one could
// never be checked against the reference.
// Floating-point results do not depend on the version: no fused multiply-add
// is formed (-ffp-contract=off) and every lane does the scalar operations.
// Sanitizer builds keep one version.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define QUENLOR_MULTIVERSION __attribute__((target_clones("avx2", "default")))
#else
#define QUENLOR_MULTIVERSION
#endif
