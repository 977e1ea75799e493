// The fast path of rows and plane separation: in the table's smooth cells the
// inks are interpolated from the nodes (within a plate level of the solve);
// elsewhere, where black searches, gamut clipping and the ink limit bend or
// break the inks, the colours are solved exactly, in batches whose Newton
// iterations share vector lanes. Solved 8-bit colours are kept, so a colour
// is solved once per separation.

#include <algorithm>

#include <immintrin.h>

#include "raster-colour/separation_impl.h"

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

namespace {

// Colours waiting for `solve_batch`, solved a full batch at a time; `done`
// gets each colour's place and inks.
template <typename Done>
class SolveQueue {
 public:
  SolveQueue(const Separation::Impl& impl, Done done) : impl_(impl), done_(done) {}
  ~SolveQueue() { flush(); }

  void add(const double encoded[3], const double linear[3], int place) {
    std::copy(encoded, encoded + 3, encoded_[count_]);
    std::copy(linear, linear + 3, linear_[count_]);
    place_[count_++] = place;
    if (count_ == kBatch) flush();
  }

  void flush() {
    if (count_ == 0) return;
    impl_.solve_batch(encoded_, linear_, count_, solved_);
    for (int j = 0; j < count_; ++j) done_(place_[j], solved_[j]);
    count_ = 0;
  }

 private:
  static constexpr int kBatch = 64;
  const Separation::Impl& impl_;
  Done done_;
  double encoded_[kBatch][3], linear_[kBatch][3], solved_[kBatch][4];
  int place_[kBatch];
  int count_ = 0;
};

}  // namespace

void Separation::Impl::separate_fast(const double (*encoded)[3], const double (*linear)[3], std::int32_t count,
                                     double (*cmyk_out)[4]) const {
  SolveQueue queue(*this, [&](int i, const double cmyk[4]) { std::copy(cmyk, cmyk + 4, cmyk_out[i]); });
  for (int i = 0; i < count; ++i) {
    LutCell cell;
    lut_cell(encoded[i], &cell);
    if (cell_is_smooth(cell.cell)) interpolate_cell(cell, cmyk_out[i]);
    else queue.add(encoded[i], linear[i], i);
  }
}

void Separation::Impl::separate_fast_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b,
                                        std::int32_t count, std::uint32_t* packed_out) const {
  auto key = [&](int i) { return static_cast<std::uint32_t>(r[i]) << 16 | g[i] << 8 | b[i]; };
  SolveQueue queue(*this, [&](int i, const double cmyk[4]) {
    packed_out[i] = pack_cmyk_u8(cmyk);
    solved_u8->store(key(i), packed_out[i]);
  });
  for (int i = 0; i < count; ++i) {
    LutCell cell;
    lut_cell_u8(r[i], g[i], b[i], &cell);
    if (cell_is_smooth(cell.cell)) {
      packed_out[i] = interpolate_cell_u8(cell);
      continue;
    }
    if (solved_u8->find(key(i), &packed_out[i])) continue;
    const double encoded[3] = {r[i] / 255.0, g[i] / 255.0, b[i] / 255.0};
    const double linear[3] = {decode8[r[i]], decode8[g[i]], decode8[b[i]]};
    queue.add(encoded, linear, i);
  }
}

}  // namespace photodoc::color
