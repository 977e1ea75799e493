// The fast path of rows and plane separation: in the table's smooth cells the
// inks are interpolated from the nodes (within a plate level of the solve);
// elsewhere, where black searches, gamut clipping and the ink limit bend or
// break the inks, the colours are solved exactly, in batches whose Newton
// iterations share vector lanes. Solved 8-bit colours are kept, so a colour
// is solved once per separation.

#include <algorithm>

#include <immintrin.h>

#include "raster-engine/colour/separation_impl.h"

namespace photodoc::color {

void Separation::Impl::lut_cell_u8(std::uint32_t r, std::uint32_t g, std::uint32_t b, LutCell* out) const {
  constexpr int n = kLutSide;
  constexpr int stride[3] = {n * n, n, 1};
  const std::uint32_t v[3] = {r, g, b};
  double frac[3];
  int cell[3];
  for (int i = 0; i < 3; ++i) {
    cell[i] = code_cell[v[i]];
    frac[i] = code_fraction[v[i]];
  }
  int order[3];
  order_descending(frac, order);
  out->node[0] = stride[0] * cell[0] + stride[1] * cell[1] + cell[2];
  out->node[1] = out->node[0] + stride[order[0]];
  out->node[2] = out->node[1] + stride[order[1]];
  out->node[3] = out->node[2] + stride[order[2]];
  const double f1 = frac[order[0]], f2 = frac[order[1]], f3 = frac[order[2]];
  out->weight[0] = 1.0 - f1;
  out->weight[1] = f1 - f2;
  out->weight[2] = f2 - f3;
  out->weight[3] = f3;
  out->cell = cell[2] + (n - 1) * (cell[1] + (n - 1) * cell[0]);
}

namespace {

// `pack_cmyk_u8` of `interpolate_cell`, the four inks in the lanes of one
// vector: the same products and sums in the same order, so the same bytes.
[[gnu::target("avx2")]] std::uint32_t interpolate_packed_lanes(const float* cmyk, const LutCell& cell) {
  __m256d v = _mm256_setzero_pd();
  for (int j = 0; j < 4; ++j) {
    const __m256d node = _mm256_cvtps_pd(_mm_loadu_ps(cmyk + static_cast<std::size_t>(cell.node[j]) * 4));
    v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_set1_pd(cell.weight[j]), node));
  }
  // ink_to_u8: (1 − min(v, 1))·255 + 0.5 truncated; below 0 (no ink) that
  // exceeds 255, which the packing saturates to 255 as ink_to_u8 answers.
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d capped = _mm256_blendv_pd(one, v, _mm256_cmp_pd(v, one, _CMP_LT_OQ));
  const __m256d level = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(one, capped), _mm256_set1_pd(255.0)),
                                      _mm256_set1_pd(0.5));
  __m128i bytes = _mm256_cvttpd_epi32(level);
  bytes = _mm_packus_epi32(bytes, bytes);
  bytes = _mm_packus_epi16(bytes, bytes);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
}

}  // namespace

std::uint32_t Separation::Impl::interpolate_cell_u8(const LutCell& cell) const {
  static const bool lanes = __builtin_cpu_supports("avx2");
  if (lanes) return interpolate_packed_lanes(lut_cmyk.data(), cell);
  double cmyk[4];
  interpolate_cell(cell, cmyk);
  return pack_cmyk_u8(cmyk);
}

void Separation::Impl::separate_fast(const double (*encoded)[3], const double (*linear)[3], std::int32_t count,
                                     double (*cmyk_out)[4]) const {
  constexpr int kBatch = 64;
  double pending_encoded[kBatch][3], pending_linear[kBatch][3], solved[kBatch][4];
  int owner[kBatch];
  int pending = 0;
  auto solve_pending = [&] {
    solve_batch(pending_encoded, pending_linear, pending, solved);
    for (int j = 0; j < pending; ++j) std::copy(solved[j], solved[j] + 4, cmyk_out[owner[j]]);
    pending = 0;
  };
  for (int i = 0; i < count; ++i) {
    LutCell cell;
    lut_cell(encoded[i], &cell);
    if (cell_is_smooth(cell.cell)) {
      interpolate_cell(cell, cmyk_out[i]);
      continue;
    }
    std::copy(encoded[i], encoded[i] + 3, pending_encoded[pending]);
    std::copy(linear[i], linear[i] + 3, pending_linear[pending]);
    owner[pending++] = i;
    if (pending == kBatch) solve_pending();
  }
  if (pending > 0) solve_pending();
}

void Separation::Impl::separate_fast_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b,
                                        std::int32_t count, std::uint32_t* packed_out) const {
  constexpr int kBatch = 64;
  double pending_encoded[kBatch][3], pending_linear[kBatch][3], solved[kBatch][4];
  int owner[kBatch];
  int pending = 0;
  auto solve_pending = [&] {
    solve_batch(pending_encoded, pending_linear, pending, solved);
    for (int j = 0; j < pending; ++j) {
      const int i = owner[j];
      packed_out[i] = pack_cmyk_u8(solved[j]);
      solved_u8->store(static_cast<std::uint32_t>(r[i]) << 16 | g[i] << 8 | b[i], packed_out[i]);
    }
    pending = 0;
  };
  for (int i = 0; i < count; ++i) {
    LutCell cell;
    lut_cell_u8(r[i], g[i], b[i], &cell);
    if (cell_is_smooth(cell.cell)) {
      packed_out[i] = interpolate_cell_u8(cell);
      continue;
    }
    if (solved_u8->find(static_cast<std::uint32_t>(r[i]) << 16 | g[i] << 8 | b[i], &packed_out[i])) continue;
    const std::uint32_t v[3] = {r[i], g[i], b[i]};
    for (int ch = 0; ch < 3; ++ch) {
      pending_encoded[pending][ch] = v[ch] / 255.0;
      pending_linear[pending][ch] = decode8[v[ch]];
    }
    owner[pending++] = i;
    if (pending == kBatch) solve_pending();
  }
  if (pending > 0) solve_pending();
}

}  // namespace photodoc::color
