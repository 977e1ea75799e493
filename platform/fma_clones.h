#pragma once

// Marks a hot floating-point function to be compiled twice: once for
// processors with fused multiply-add, where std::fma becomes one inline
// instruction and loops around it can be vectorised, and once for the rest,
// where it calls libm. The results are the same: a fused multiply-add rounds
// once either way. The right copy is chosen when the program loads.
#define KORVI_FMA_CLONES [[gnu::target_clones("fma", "default")]]
