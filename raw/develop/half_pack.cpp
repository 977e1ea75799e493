// Packing a row's float arrays into opaque RGBA halves. Where the processor
// converts floats to halves itself (F16C), eight values take one
// instruction; the portable loop is the fallback.

#include "raw/develop/half_pack.h"

#include "platform/fma_clones.h"
#include "raw/image/pixel_math.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace korvi::raw {

namespace {

KORVI_AVX2_CLONES void pack_portable(int n, const float* __restrict R, const float* __restrict G,
                                     const float* __restrict B, std::uint16_t* __restrict o) {
  for (int i = 0; i < n; ++i) {
    o[i * 4] = float_to_half(R[i]);
    o[i * 4 + 1] = float_to_half(G[i]);
    o[i * 4 + 2] = float_to_half(B[i]);
    o[i * 4 + 3] = 0x3C00;
  }
}

#if defined(__x86_64__)
// float_to_half's rules in vector form: NaN and values at or below 0 give 0
// (maxps returns its second operand for NaN), 65504 at most. Its rounding
// adds the highest dropped bit, so ties go up; the conversion rounds ties
// to even. Setting the lowest float bit, always below the dropped bits,
// turns each tie into a value just above it and leaves every other value on
// the same side of its midpoint, so both give the same half.
[[gnu::target("avx2,f16c")]] inline __m128i halves_of(__m256 v) {
  v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(65504.0f));
  v = _mm256_castsi256_ps(_mm256_or_si256(_mm256_castps_si256(v), _mm256_set1_epi32(1)));
  return _mm256_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}

[[gnu::target("avx2,f16c")]] void pack_f16c(int n, const float* R, const float* G, const float* B, std::uint16_t* o) {
  const __m128i one = _mm_set1_epi16(0x3C00);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i r = halves_of(_mm256_loadu_ps(R + i)), g = halves_of(_mm256_loadu_ps(G + i)),
                  b = halves_of(_mm256_loadu_ps(B + i));
    const __m128i rg_lo = _mm_unpacklo_epi16(r, g), rg_hi = _mm_unpackhi_epi16(r, g);
    const __m128i ba_lo = _mm_unpacklo_epi16(b, one), ba_hi = _mm_unpackhi_epi16(b, one);
    __m128i* p = reinterpret_cast<__m128i*>(o + std::size_t(i) * 4);
    _mm_storeu_si128(p, _mm_unpacklo_epi32(rg_lo, ba_lo));
    _mm_storeu_si128(p + 1, _mm_unpackhi_epi32(rg_lo, ba_lo));
    _mm_storeu_si128(p + 2, _mm_unpacklo_epi32(rg_hi, ba_hi));
    _mm_storeu_si128(p + 3, _mm_unpackhi_epi32(rg_hi, ba_hi));
  }
  if (i < n) pack_portable(n - i, R + i, G + i, B + i, o + std::size_t(i) * 4);
}

const bool kF16C = [] {
  __builtin_cpu_init();  // may run before the runtime's own initialiser
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("f16c");
}();
#endif

}  // namespace

void pack_opaque_halves(int n, const float* R, const float* G, const float* B, std::uint16_t* out) {
#if defined(__x86_64__)
  if (kF16C) return pack_f16c(n, R, G, B, out);
#endif
  pack_portable(n, R, G, B, out);
}

}  // namespace korvi::raw
