#pragma once

// Marks a hot floating-point function to be compiled twice: once for
// processors with fused multiply-add, where std::fma becomes one inline
// instruction and loops around it can be vectorised, and once for the rest,
// where it calls libm. The results are the same: a fused multiply-add rounds
// once either way. The right copy is chosen when the program loads.
#define KORVI_FMA_CLONES [[gnu::target_clones("fma", "default")]]

// Marks a hot loop to be compiled twice: once for processors with AVX2,
// whose 256-bit integer and float lanes (variable shifts included) let the
// auto-vectoriser take whole pixel loops, and once for the rest. Without
// fused multiply-adds (the build forbids contraction) both copies give the
// same bits.
#define KORVI_AVX2_CLONES [[gnu::target_clones("avx2", "default")]]
