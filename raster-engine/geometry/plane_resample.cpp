/*
 * Resizes one plane of 8- or 16-bit samples by one of three routes. When both axes ask for
 * nearest, samples are copied by index; when both ask for area and the sizes divide evenly,
 * integer block means are taken; everything else goes through a separable float filter. That
 * filter first builds a tap table per axis, then filters source rows horizontally into a small
 * ring of float rows and sums those vertically into each destination row. The tables are finished
 * before the bands start and are only read after that, while each band owns its ring and scratch
 * rows.
 */
#include "raster-engine/geometry/plane_resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// The support is a radius, so a kernel spans twice this value in source pixels before any widening
// for reduction.
struct KindInfo {
  const char* name;
  double support;
};

// Indexed by ResampleKind.
constexpr KindInfo kKinds[] = {
    {"Nearest", 0.5}, {"Bilinear", 1.0}, {"Bicubic", 2.0}, {"Lanczos3", 3.0}, {"Area", 0.0},
};
// Taken from the table, so known() and the array bounds move together when a row is added; the row
// order must still match the enum values.
constexpr int kKindCount = static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0]));

bool known(int kind) { return kind >= 0 && kind < kKindCount; }

// Near zero the quotient tends to 0/0, so the limit 1 is returned there instead.
double sinc(double t) {
  if (std::abs(t) < 1e-9) return 1.0;
  const double p = std::numbers::pi * t;
  return std::sin(p) / p;
}

std::atomic<ResampleHook> g_hook{nullptr};

// Ring memory a band may hold for filtered source rows; beyond it slots are
// reused within one destination row and rows get filtered again.
constexpr std::int64_t kRingBytes = std::int64_t{16} << 20;

// Maps the centre of destination pixel i to the source pixel holding it, floor((i + 0.5) * src /
// dst), in integers so no rounding error can pick a neighbour. With src 5 and dst 2, i = 0 gives 5
// / 4 = 1 and i = 1 gives 15 / 4 = 3. The product needs 64 bits: two lengths of 40000 already
// exceed 32 bits.
std::int32_t nearest_index(std::int64_t i, std::int64_t src, std::int64_t dst) {
  const std::int64_t j = (2 * i + 1) * src / (2 * dst);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(j, 0, src - 1));
}

}  // namespace

const char* resample_kind_name(int kind) { return known(kind) ? kKinds[kind].name : "?"; }

double resample_kind_support(int kind) { return known(kind) ? kKinds[kind].support : 0.5; }

// Bicubic and Lanczos3 go negative away from the centre, so a filtered sample can overshoot the
// source range and store_row has to clamp it. For bicubic, a point midway between samples weighs
// its neighbours 0.5625, 0.5625 and the outer two -0.0625 each, which sum to 1. The default branch
// serves nearest and unknown kinds.
double resample_kind_weight(int kind, double x) {
  const double a = std::abs(x);
  switch (kind) {
    case kBilinear:
      return a < 1 ? 1 - a : 0;
    case kBicubic:
      if (a < 1) return 1.5 * a * a * a - 2.5 * a * a + 1;
      if (a < 2) return -0.5 * a * a * a + 2.5 * a * a - 4 * a + 2;
      return 0;
    case kLanczos3:
      return a < 3 ? sinc(x) * sinc(x / 3) : 0;
    case kArea:
      return 0;
    default:
      return a < 0.5 ? 1 : 0;
  }
}

// The doubling is done in 64 bits so a large destination cannot overflow. 100 to 50 chooses Area,
// 100 to 51 Lanczos3.
int auto_resample_kind(std::int32_t source_length, std::int32_t destination_length) {
  if (source_length <= 0 || destination_length <= 0) return kLanczos3;
  return static_cast<std::int64_t>(source_length) >= 2 * static_cast<std::int64_t>(destination_length) ? kArea
                                                                                                       : kLanczos3;
}

// Relaxed order makes the pointer exchange atomic but orders no other memory, so data the hook
// depends on has to be published to other threads by other means.
void set_resample_hook(ResampleHook hook) { g_hook.store(hook, std::memory_order_relaxed); }
ResampleHook resample_hook() { return g_hook.load(std::memory_order_relaxed); }

// Works on a local table and moves it into `out` at the end, so a refused length leaves `out`
// untouched. For each destination index it gathers raw weights, trims zero ends, folds taps lying
// outside the source inwards and normalises.
bool build_resample_axis(std::int32_t source_length, std::int32_t destination_length, int kind, ResampleAxis& out) {
  if (source_length < 1 || destination_length < 1) return false;
  const std::int64_t S = source_length, D = destination_length;
  const double c = static_cast<double>(S) / static_cast<double>(D);
  // When shrinking, the kernel is stretched by the scale so it covers all source samples under a
  // destination pixel; when enlarging it keeps its natural width, since a narrower one could miss
  // every sample.
  const double e = std::max(c, 1.0);
  const double r = resample_kind_support(kind);
  ResampleAxis axis;
  axis.src_len = source_length;
  axis.dst_len = destination_length;
  axis.first.resize(static_cast<std::size_t>(D));
  axis.count.resize(static_cast<std::size_t>(D));
  axis.offset.resize(static_cast<std::size_t>(D));
  std::vector<double> raw;
  std::vector<double> folded;
  for (std::int64_t i = 0; i < D; ++i) {
    raw.clear();
    std::int64_t j0 = 0;
    if (kind == kArea) {
      // Area weighs each source pixel by its overlap with the destination pixel's footprint. For 3
      // to 2 the scale is 1.5: index 0 covers 0 to 1.5 and weighs pixels 0 and 1 by 2/3 and 1/3;
      // index 1 mirrors that on pixels 1 and 2.
      const double start = c * static_cast<double>(i), end = c * static_cast<double>(i + 1);
      j0 = static_cast<std::int64_t>(std::floor(start));
      const std::int64_t j1 = std::max(j0, static_cast<std::int64_t>(std::ceil(end)) - 1);
      for (std::int64_t j = j0; j <= j1; ++j) {
        const double w = (std::min(static_cast<double>(j + 1), end) - std::max(static_cast<double>(j), start)) / c;
        raw.push_back(w > 0 ? w : 0);
      }
    } else if (known(kind) && kind != kNearest) {
      const double m = (static_cast<double>(i) + 0.5) * c;
      // Pixel j has its centre at j + 0.5. The floor plus one here and the ceil below keep only
      // centres strictly inside the support, as those on its edge would weigh nothing.
      j0 = static_cast<std::int64_t>(std::floor(m - e * r - 0.5)) + 1;
      const auto j1 = static_cast<std::int64_t>(std::ceil(m + e * r - 0.5));
      for (std::int64_t j = j0; j < j1; ++j) raw.push_back(resample_kind_weight(kind, (j + 0.5 - m) / e));
    } else {
      j0 = nearest_index(i, S, D);
      raw.push_back(1);
    }
    // From here `n` is an end index into raw, not a count. Zero taps at both ends are dropped
    // because max_taps sets the cost of every column, but one tap is kept in any case.
    std::size_t lead = 0, n = raw.size();
    while (n >= 2 && raw[n - 1] == 0) --n;
    while (n - lead >= 2 && raw[lead] == 0) ++lead;
    j0 += static_cast<std::int64_t>(lead);
    double sum = 0;
    for (std::size_t t = lead; t < n; ++t) sum += raw[t];
    // Without a positive total the weights cannot be normalised, so the index falls back to its
    // nearest sample. The negated comparison catches a NaN sum as well.
    if (n == lead || !(sum > 0)) {
      j0 = nearest_index(i, S, D);
      raw.assign(1, 1.0);
      lead = 0;
      n = 1;
      sum = 1;
    }
    // Taps outside the source fold onto its edge samples.
    const std::int64_t jn = j0 + static_cast<std::int64_t>(n - lead) - 1;
    const std::int64_t first = std::clamp<std::int64_t>(j0, 0, S - 1);
    const std::int64_t last = std::clamp<std::int64_t>(jn, 0, S - 1);
    // Several taps may land on one edge sample, so weights are added, not assigned. Bilinear 4 to
    // 2, index 0: pixels -1 to 2 weigh 0.25, 0.75, 0.75, 0.25; pixel -1 folds onto 0, leaving 1,
    // 0.75, 0.25, which divided by the sum 2 gives 0.5, 0.375, 0.125.
    folded.assign(static_cast<std::size_t>(last - first + 1), 0.0);
    for (std::size_t t = lead; t < n; ++t) {
      const std::int64_t j = std::clamp<std::int64_t>(j0 + static_cast<std::int64_t>(t - lead), 0, S - 1);
      folded[static_cast<std::size_t>(j - first)] += raw[t];
    }
    const auto ui = static_cast<std::size_t>(i);
    axis.first[ui] = static_cast<std::int32_t>(first);
    axis.count[ui] = static_cast<std::int32_t>(folded.size());
    // Must be read before this index's weights are appended, as the current length is where they
    // will start.
    axis.offset[ui] = static_cast<std::int32_t>(axis.weights.size());
    for (double w : folded) axis.weights.push_back(static_cast<float>(w / sum));
    axis.max_taps = std::max(axis.max_taps, axis.count[ui]);
  }
  out = std::move(axis);
  return true;
}

namespace {

// Both 255 and 65535 are exactly representable as float, so clamping to this value cannot round up
// past the sample type.
template <typename T>
constexpr float kTop = static_cast<float>(std::numeric_limits<T>::max());

// Column indices are the same for every row and are worked out once. With equal widths
// nearest_index is the identity, so whole rows can be copied.
template <typename T>
void nearest_copy(const GeoPlane<const T>& src, const GeoPlane<T>& dst) {
  std::vector<std::int32_t> columns(static_cast<std::size_t>(dst.cols));
  for (std::int32_t i = 0; i < dst.cols; ++i) columns[static_cast<std::size_t>(i)] = nearest_index(i, src.cols, dst.cols);
  const std::int64_t cost = dst.cols > 31 ? dst.cols / 16 : 1;
  run_bands(dst.rows, cost, [&](std::int64_t first, std::int64_t end) {
    for (std::int64_t y = first; y < end; ++y) {
      const T* in = src.row(nearest_index(y, src.rows, dst.rows));
      T* out = dst.row(static_cast<std::int32_t>(y));
      if (src.cols == dst.cols) {
        std::memcpy(out, in, static_cast<std::size_t>(dst.cols) * sizeof(T));
      } else {
        for (std::int32_t x = 0; x < dst.cols; ++x) out[x] = in[columns[static_cast<std::size_t>(x)]];
      }
    }
  }, 8);
}

// Requires destination sizes that divide the source sizes, which resample checks first. Adding n /
// 2 before dividing rounds to nearest with halves up: a 2 × 2 block of 1, 2, 2, 1 sums to 6 and
// gives (6 + 2) / 4 = 2. The sums are 64-bit because a 300 × 300 block of 16-bit samples can
// exceed 32 bits.
template <typename T>
void block_mean_exact(const GeoPlane<const T>& src, const GeoPlane<T>& dst) {
  const std::int32_t fx = src.cols / dst.cols, fy = src.rows / dst.rows;
  const std::uint64_t n = static_cast<std::uint64_t>(fx) * static_cast<std::uint64_t>(fy);
  run_bands(dst.rows, static_cast<std::int64_t>(fx) * fy * dst.cols, [&](std::int64_t first, std::int64_t end) {
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(dst.cols));
    for (std::int64_t y = first; y < end; ++y) {
      std::fill(sums.begin(), sums.end(), 0);
      for (std::int32_t k = 0; k < fy; ++k) {
        const T* in = src.row(static_cast<std::int32_t>(y * fy + k));
        for (std::int32_t x = 0; x < dst.cols; ++x) {
          std::uint64_t s = 0;
          const T* block = in + static_cast<std::int64_t>(x) * fx;
          for (std::int32_t i = 0; i < fx; ++i) s += block[i];
          sums[static_cast<std::size_t>(x)] += s;
        }
      }
      T* out = dst.row(static_cast<std::int32_t>(y));
      for (std::int32_t x = 0; x < dst.cols; ++x) out[x] = static_cast<T>((sums[static_cast<std::size_t>(x)] + n / 2) / n);
    }
  }, 8);
}

// Column taps padded to a fixed count with zero weights over a zero-padded
// source row, so the inner loop has no variable trip count.
struct PaddedColumns {
  std::int32_t taps = 0;
  std::vector<std::int32_t> first;
  std::vector<float> weights;  // taps per destination column
};

// Padded taps may reach beyond the last source column. Their weights are zero, but the samples are
// still read, which is why resample_separable makes its line buffer longer by `taps`.
PaddedColumns pad_columns(const ResampleAxis& axis) {
  PaddedColumns p;
  p.taps = std::max(axis.max_taps, 1);
  p.first = axis.first;
  p.weights.assign(static_cast<std::size_t>(axis.dst_len) * static_cast<std::size_t>(p.taps), 0.0f);
  for (std::int32_t i = 0; i < axis.dst_len; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    std::copy_n(axis.weights.begin() + axis.offset[ui], axis.count[ui],
                p.weights.begin() + static_cast<std::ptrdiff_t>(ui * static_cast<std::size_t>(p.taps)));
  }
  return p;
}

template <typename T>
KORVI_VECTOR_CLONES void widen_to_float(const T* in, std::int32_t n, float* out) {
  for (std::int32_t i = 0; i < n; ++i) out[i] = static_cast<float>(in[i]);
}

// The tap count is a template argument so the compiler sees a constant inner loop it can unroll.
template <int Taps>
void filter_columns_fixed(const float* line, const PaddedColumns& cols, std::int32_t n, float* out) {
  const float* w = cols.weights.data();
  for (std::int32_t x = 0; x < n; ++x, w += Taps) {
    const float* s = line + cols.first[static_cast<std::size_t>(x)];
    float acc = 0;
    for (int t = 0; t < Taps; ++t) acc += w[t] * s[t];
    out[x] = acc;
  }
}

// Counts up to 8 use the fixed loops; wider kernels, as in strong reductions, take the general
// loop below with the same formula.
KORVI_VECTOR_CLONES void filter_columns(const float* line, const PaddedColumns& cols, std::int32_t n, float* out) {
  switch (cols.taps) {
    case 1: return filter_columns_fixed<1>(line, cols, n, out);
    case 2: return filter_columns_fixed<2>(line, cols, n, out);
    case 3: return filter_columns_fixed<3>(line, cols, n, out);
    case 4: return filter_columns_fixed<4>(line, cols, n, out);
    case 5: return filter_columns_fixed<5>(line, cols, n, out);
    case 6: return filter_columns_fixed<6>(line, cols, n, out);
    case 7: return filter_columns_fixed<7>(line, cols, n, out);
    case 8: return filter_columns_fixed<8>(line, cols, n, out);
    default: break;
  }
  const std::int32_t taps = cols.taps;
  const float* w = cols.weights.data();
  for (std::int32_t x = 0; x < n; ++x, w += taps) {
    const float* s = line + cols.first[static_cast<std::size_t>(x)];
    float acc = 0;
    for (std::int32_t t = 0; t < taps; ++t) acc += w[t] * s[t];
    out[x] = acc;
  }
}

// std::fma rounds once per step, so the sum does not depend on whether the compiler would fuse a
// plain multiply and add.
KORVI_VECTOR_CLONES void accumulate(float* acc, const float* row, float w, std::int32_t n) {
  for (std::int32_t x = 0; x < n; ++x) acc[x] = std::fma(w, row[x], acc[x]);
}

// Adding 0.5 and truncating rounds to nearest. The clamp must come before the cast, because
// converting an out-of-range float to an integer is undefined: for 8 bits, -3.2 becomes 0 and
// 254.6 becomes 255.
template <typename T>
KORVI_VECTOR_CLONES void store_row(const float* acc, std::int32_t n, T* out) {
  for (std::int32_t x = 0; x < n; ++x) {
    const float v = std::clamp(acc[x] + 0.5f, 0.0f, kTop<T>);
    out[x] = static_cast<T>(v);
  }
}

// Neighbouring destination rows share most of their source rows, so horizontally filtered rows are
// kept in a ring and reused. Filtering columns first means each kept row has the destination's
// width.
template <typename T>
void resample_separable(const GeoPlane<const T>& src, const GeoPlane<T>& dst, const ResampleAxis& ax,
                        const ResampleAxis& ay) {
  const PaddedColumns columns = pad_columns(ax);
  const std::int32_t width = dst.cols;
  const std::int64_t ring_wanted = std::max(ay.max_taps, 1);
  const std::int64_t ring_fit = std::max<std::int64_t>(kRingBytes / (static_cast<std::int64_t>(width) * 4), 1);
  // A ring of max_taps rows holds everything one destination row needs. Wide planes get fewer: at
  // 30000 columns the budget fits 139 rows. The result is unchanged, since each row is accumulated
  // straight after it is found or filtered.
  const auto ring_rows = static_cast<std::int32_t>(std::min(ring_wanted, ring_fit));
  // Source rows newly needed per destination row, rounded up, for the cost estimate: 100 to 30
  // gives 4.
  const std::int64_t step = std::max<std::int64_t>((src.rows + dst.rows - 1) / dst.rows, 1);
  const std::int64_t cost = static_cast<std::int64_t>(width) * (ax.max_taps * step + ay.max_taps);
  run_bands(dst.rows, cost, [&](std::int64_t first, std::int64_t end) {
    std::vector<float> ring(static_cast<std::size_t>(ring_rows) * static_cast<std::size_t>(width));
    // -1 marks an empty slot, as source rows start at 0. The buffers are created per band, so
    // bands never write to each other's rows; rows needed on both sides of a band border are
    // filtered twice.
    std::vector<std::int32_t> held(static_cast<std::size_t>(ring_rows), -1);
    std::vector<float> acc(static_cast<std::size_t>(width));
    // The source row as floats with room for the padded taps past its end.
    std::vector<float> line(static_cast<std::size_t>(src.cols + columns.taps), 0.0f);
    for (std::int64_t y = first; y < end; ++y) {
      const auto uy = static_cast<std::size_t>(y);
      const std::int32_t f = ay.first[uy], n = ay.count[uy];
      const float* w = ay.weights.data() + ay.offset[uy];
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (std::int32_t t = 0; t < n; ++t) {
        const std::int32_t s = f + t;
        const auto slot = static_cast<std::size_t>(s % ring_rows);
        float* filtered = ring.data() + slot * static_cast<std::size_t>(width);
        // With a ring of 3, rows 5, 6, 7 sit in slots 2, 0, 1. If the next destination row needs
        // 6, 7, 8, only row 8 is filtered, replacing row 5 in slot 2.
        if (held[slot] != s) {
          widen_to_float(src.row(s), src.cols, line.data());
          filter_columns(line.data(), columns, width, filtered);
          held[slot] = s;
        }
        accumulate(acc.data(), filtered, w[t], width);
      }
      store_row(acc.data(), width, dst.row(static_cast<std::int32_t>(y)));
    }
  }, 4);
}

// Chooses the route. Source and destination must not share memory, since some bands still read
// source rows while others write. Mixed kinds use the separable route, where a nearest or unknown
// axis has a single tap of weight 1.
template <typename T>
bool resample(const GeoPlane<const T>& src, const GeoPlane<T>& dst, int kx, int ky) {
  if (!src.valid() || !dst.valid()) return false;
  if (kx == kNearest && ky == kNearest) {
    nearest_copy(src, dst);
    return true;
  }
  // Whole-number factors on both axes are needed: 400 × 300 to 100 × 100 averages 4 × 3 blocks,
  // while 401 columns would go through the tap tables.
  if (kx == kArea && ky == kArea && src.cols % dst.cols == 0 && src.rows % dst.rows == 0) {
    block_mean_exact(src, dst);
    return true;
  }
  ResampleAxis ax, ay;
  if (!build_resample_axis(src.cols, dst.cols, kx, ax) || !build_resample_axis(src.rows, dst.rows, ky, ay)) {
    return false;
  }
  resample_separable(src, dst, ax, ay);
  return true;
}

}  // namespace

bool resample_u8(const GeoPlane<const std::uint8_t>& source, const GeoPlane<std::uint8_t>& destination, int kx,
                 int ky) {
  return resample(source, destination, kx, ky);
}

bool resample_u16(const GeoPlane<const std::uint16_t>& source, const GeoPlane<std::uint16_t>& destination, int kx,
                  int ky) {
  return resample(source, destination, kx, ky);
}

}  // namespace photodoc::fast
