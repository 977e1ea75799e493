#pragma once

// Hot kernel loops are built twice, for processors with AVX2 and FMA
// (x86-64-v3) and for the baseline, and the loader picks one at start-up.
// Both clones compute the same numbers: fused multiply-adds are written out
// as std::fma where the arithmetic asks for them, and nothing else is fused.

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define KORVI_VECTOR_CLONES [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define KORVI_VECTOR_CLONES
#endif
