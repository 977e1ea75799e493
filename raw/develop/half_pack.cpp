// Reading a row's halves into float arrays and packing them back. Where the
// processor converts between floats and halves itself (F16C), eight values
// take one instruction; the portable loops are the fallback.

#include "raw/develop/half_pack.h"

#include <algorithm>

#include "platform/fma_clones.h"
#include "raw/image/pixel_math.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace korvi::raw {

namespace {

KORVI_AVX2_CLONES void unpack_portable(int n, const std::uint16_t* __restrict p, float* __restrict R,
                                       float* __restrict G, float* __restrict B) {
  for (int i = 0; i < n; ++i, p += 4) {
    R[i] = std::max(half_to_float(p[0]), 0.0f);
    G[i] = std::max(half_to_float(p[1]), 0.0f);
    B[i] = std::max(half_to_float(p[2]), 0.0f);
  }
}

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

// Eight pixels: four vectors of two RGBA pixels each, transposed within
// their halves and put back in pixel order. The conversion is exact; a NaN
// may come out with its quiet bit set, which no later stage reads.
// max(0, x) keeps NaN and -0 as std::max(x, 0) does.
[[gnu::target("avx2,f16c")]] void unpack_f16c(int n, const std::uint16_t* p, float* R, float* G, float* B) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i* q = reinterpret_cast<const __m128i*>(p + std::size_t(i) * 4);
    const __m256 v0 = _mm256_cvtph_ps(_mm_loadu_si128(q)), v1 = _mm256_cvtph_ps(_mm_loadu_si128(q + 1)),
                 v2 = _mm256_cvtph_ps(_mm_loadu_si128(q + 2)), v3 = _mm256_cvtph_ps(_mm_loadu_si128(q + 3));
    // [R0 R2 G0 G2 | R1 R3 G1 G3], [B0 B2 . . | B1 B3 . .], and the same for pixels 4 to 7.
    const __m256 t0 = _mm256_unpacklo_ps(v0, v1), t1 = _mm256_unpackhi_ps(v0, v1);
    const __m256 t2 = _mm256_unpacklo_ps(v2, v3), t3 = _mm256_unpackhi_ps(v2, v3);
    const __m256 r = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0)), g = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2)),
                 b = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    _mm256_storeu_ps(R + i, _mm256_max_ps(zero, _mm256_permutevar8x32_ps(r, order)));
    _mm256_storeu_ps(G + i, _mm256_max_ps(zero, _mm256_permutevar8x32_ps(g, order)));
    _mm256_storeu_ps(B + i, _mm256_max_ps(zero, _mm256_permutevar8x32_ps(b, order)));
  }
  if (i < n) unpack_portable(n - i, p + std::size_t(i) * 4, R + i, G + i, B + i);
}

// F16C from CPUID itself: not every compiler's __builtin_cpu_supports knows it.
const bool kF16C = [] {
  __builtin_cpu_init();  // may run before the runtime's own initialiser
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __builtin_cpu_supports("avx2") && __get_cpuid(1, &a, &b, &c, &d) && (c & bit_F16C) != 0;
}();
#endif

}  // namespace

void unpack_rgb_halves(int n, const std::uint16_t* in, float* R, float* G, float* B) {
#if defined(__x86_64__)
  if (kF16C) return unpack_f16c(n, in, R, G, B);
#endif
  unpack_portable(n, in, R, G, B);
}

void pack_opaque_halves(int n, const float* R, const float* G, const float* B, std::uint16_t* out) {
#if defined(__x86_64__)
  if (kF16C) return pack_f16c(n, R, G, B, out);
#endif
  pack_portable(n, R, G, B, out);
}

}  // namespace korvi::raw
