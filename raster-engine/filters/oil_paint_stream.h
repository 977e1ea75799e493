#pragma once

// The samples Oil Paint's Kuwahara pass sums, as it lays them out: copies of
// the source rows a block of pixels reads, and one pixel's stream of
// samples cut into parts by the sectors they feed. For oil_paint.cpp and
// its tests alone; its functions are inlined into the builds the kernel
// picks from.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "raster-engine/filters/stylize_frame.h"

namespace photodoc::fast::oil {

typedef float Lanes __attribute__((vector_size(64)));
typedef std::int32_t LaneBits __attribute__((vector_size(64)));
// GCC shuffles by an index vector, clang by literal indices.
#if defined(__clang__)
#define KORVI_SHUFFLE(a, ...) __builtin_shufflevector(a, a, __VA_ARGS__)
#define KORVI_SHUFFLE2(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
#define KORVI_SHUFFLE(a, ...) __builtin_shuffle(a, LaneBits{__VA_ARGS__})
#define KORVI_SHUFFLE2(a, b, ...) __builtin_shuffle(a, b, LaneBits{__VA_ARGS__})
#endif

constexpr std::int32_t kLanes = 16;

// Vectors pass by reference: by value their ABI would differ between the
// clones and the baseline.
[[gnu::always_inline]] inline void load_lanes(Lanes& v, const float* p) { __builtin_memcpy(&v, p, sizeof v); }

// The copies hold each byte's value as the upper half of its float, exact
// for every value up to 256: half the cache that floats take, for the
// dozens of rows an ellipse spans, and widened by a shift.
typedef std::uint16_t LaneWords __attribute__((vector_size(32)));
// Looked up: the copies convert every byte a block's ellipses reach.
inline constexpr std::array<std::uint16_t, 256> kSampleWords = [] {
  std::array<std::uint16_t, 256> words{};
  for (int v = 0; v < 256; ++v)
    words[static_cast<std::size_t>(v)] = static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(static_cast<float>(v)) >> 16);
  return words;
}();
inline std::uint16_t sample_word(std::uint8_t v) { return kSampleWords[v]; }
inline float word_value(std::uint16_t w) {
  const std::uint32_t bits = std::uint32_t{w} << 16;
  float f;
  __builtin_memcpy(&f, &bits, sizeof f);
  return f;
}
[[gnu::always_inline]] inline void load_words(Lanes& v, const std::uint16_t* p) {
  LaneWords h;
  __builtin_memcpy(&h, p, sizeof h);
  const LaneBits bits = __builtin_convertvector(h, LaneBits) << 16;
  v = reinterpret_cast<Lanes>(bits);
}
// With Wide, a vector's run of words is read with the sixteen after it and
// placed in the lanes' upper halves by one permute, which for the mirrored
// rows reverses the lanes too.
typedef std::uint16_t LaneHalves __attribute__((vector_size(64)));
#if defined(__clang__)
#define KORVI_HALVES_OF(h, ...) __builtin_shufflevector(LaneHalves{}, h, __VA_ARGS__)
#else
#define KORVI_HALVES_OF(h, ...) __builtin_shuffle(LaneHalves{}, h, LaneHalves{__VA_ARGS__})
#endif
// The words of sixteen lanes from p on, with Reversed the last first.
template <bool Wide, bool Reversed>
[[gnu::always_inline]] inline void load_lane_words(Lanes& v, const std::uint16_t* p) {
  if constexpr (Wide) {
    LaneHalves h;
    __builtin_memcpy(&h, p, sizeof h);
    if constexpr (Reversed)
      v = reinterpret_cast<Lanes>(KORVI_HALVES_OF(h, 0, 47, 0, 46, 0, 45, 0, 44, 0, 43, 0, 42, 0, 41, 0, 40, 0, 39,
                                                  0, 38, 0, 37, 0, 36, 0, 35, 0, 34, 0, 33, 0, 32));
    else
      v = reinterpret_cast<Lanes>(KORVI_HALVES_OF(h, 0, 32, 0, 33, 0, 34, 0, 35, 0, 36, 0, 37, 0, 38, 0, 39, 0, 40,
                                                  0, 41, 0, 42, 0, 43, 0, 44, 0, 45, 0, 46, 0, 47));
  } else {
    load_words(v, p);
    if constexpr (Reversed) v = KORVI_SHUFFLE(v, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  }
}

// Copies of the source rows and columns a block of pixels reads, clamped
// into the planes: element e of phase f of row r is the byte at source row
// top + r, column left + f + e * p, as sample_word gives it. The pass sums
// the bytes' values and scales a pixel's means by the rule of its kind, so
// interior and border pixels share the copies.
struct SampleTile {
  std::int32_t top = 0, left = 0, rows = 0, elements = 0, p = 1, count = 0;
  std::vector<std::uint16_t> values;

  std::size_t plane_words() const { return static_cast<std::size_t>(rows) * p * elements; }
  const std::uint16_t* line(std::int32_t k, std::int32_t r, std::int32_t phase) const {
    return values.data() + ((static_cast<std::size_t>(k) * rows + r) * p + phase) * elements;
  }
  void fill(const View8* src, std::int32_t planes, std::int32_t p_) {
    count = planes;
    p = p_;
    const std::int32_t height = src[0].rows, width = src[0].cols;
    values.resize(static_cast<std::size_t>(count) * rows * p * elements);
    for (std::int32_t k = 0; k < count; ++k)
      for (std::int32_t r = 0; r < rows; ++r) {
        const std::uint8_t* in = src[k].row(std::clamp(top + r, 0, height - 1));
        for (std::int32_t f = 0; f < p; ++f) {
          std::uint16_t* out = values.data() + ((static_cast<std::size_t>(k) * rows + r) * p + f) * elements;
          // The elements whose columns lie in the plane, then the clamped ones.
          const std::int32_t start = left + f;
          const std::int32_t lo = std::clamp((p - 1 - start) / p, 0, elements);
          const std::int32_t hi = std::clamp(start < width ? (width - 1 - start) / p + 1 : 0, lo, elements);
          const std::uint8_t* from = in + start;
          for (std::int32_t e = lo; e < hi; ++e) out[e] = sample_word(from[e * p]);
          std::fill(out, out + lo, sample_word(in[0]));
          std::fill(out + hi, out + elements, sample_word(in[width - 1]));
        }
      }
  }
};

// Eight lanes, for the short runs the stream's parts are appended in.
typedef float HalfLanes __attribute__((vector_size(32)));
typedef std::int32_t HalfBits __attribute__((vector_size(32)));
typedef std::uint16_t HalfWords __attribute__((vector_size(16)));

// The vector types and word loads of a run of W lanes.
template <int W>
struct Run;
template <>
struct Run<16> {
  typedef Lanes V;
  [[gnu::always_inline]] static void step(V& v) { v = V{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}; }
  template <bool Wide, bool Reversed>
  [[gnu::always_inline]] static void load(V& v, const std::uint16_t* p) {
    load_lane_words<Wide, Reversed>(v, p);
  }
};
template <>
struct Run<8> {
  typedef HalfLanes V;
  [[gnu::always_inline]] static void step(V& v) { v = V{0, 1, 2, 3, 4, 5, 6, 7}; }
  template <bool Wide, bool Reversed>
  [[gnu::always_inline]] static void load(V& v, const std::uint16_t* p) {
    HalfWords h;
    __builtin_memcpy(&h, p, sizeof h);
#if defined(__clang__)
    if constexpr (Reversed) h = __builtin_shufflevector(h, h, 7, 6, 5, 4, 3, 2, 1, 0);
#else
    if constexpr (Reversed) h = __builtin_shuffle(h, HalfWords{7, 6, 5, 4, 3, 2, 1, 0});
#endif
    v = reinterpret_cast<HalfLanes>(__builtin_convertvector(h, HalfBits) << 16);
  }
};

// The classes of the samples of the mirrored rows: a sample at (u, w) feeds
// the first pair (sectors 0/4) when |u| > |w|, else the second (2/6), and
// the third (1/5) when u w > 0, else the fourth (3/7). Its mirror at
// (-u, -w) is of its class. Class c feeds pairs c & 1 and 2 + (c >> 1).
constexpr int kClasses = 4;
[[gnu::always_inline]] inline int class_of(double u, double w) { return (std::fabs(u) > std::fabs(w) ? 0 : 1) | (u * w > 0 ? 0 : 2); }

// One pixel's samples laid end to end, sixteen to a vector, so that no
// vector is cut short at the end of a row: the runs of the mirrored rows
// with, lane for lane, their mirrors, in a part for each class, then the
// row without a mirror in a part of its own. Lanes past a run's end are
// overwritten by the part's next run; the last vector of each part is
// padded with samples far outside the ellipse, whose values are finite,
// from the start or an earlier pixel.
struct SampleStream {
  std::vector<float> u, w;          // per lane: the sample's ellipse coordinates
  std::vector<float> up, down;      // per plane, `stride` lanes apart: sums and differences with the mirror
  std::vector<std::int32_t> span;   // per row: its first and last sample
  std::size_t stride = 0;
  std::size_t part = 0;             // lanes from one part's start to the next

  // Room for `mirrored` samples in each of `parts` parts and `lone` after.
  void reserve(std::size_t mirrored, std::size_t lone, int parts, std::int32_t count) {
    // Each part's pad or a vector's run past its end.
    part = (mirrored + kLanes + kLanes - 1) / kLanes * kLanes;
    const std::size_t need = parts * part + lone + kLanes;
    if (need <= stride) return;
    stride = need;
    for (std::vector<float>* v : {&u, &w}) v->assign(need, 0);
    up.assign(need * count, 0);
    down.assign(need * count, 0);
  }
  // Pads the vector from `at` on with samples far outside the ellipse and
  // returns the next vector's start.
  std::size_t close(std::size_t at) {
    const Lanes far = Lanes{} + 1e6f, zero = {};
    __builtin_memcpy(&u[at], &far, sizeof far);
    __builtin_memcpy(&w[at], &zero, sizeof zero);
    return (at + kLanes - 1) / kLanes * kLanes;
  }
};

// Where a run's samples go in the stream: its lanes for u and w, and plane
// 0's sums and differences, the other planes `stride` lanes on.
struct StreamAt {
  float *u, *w, *up, *down;
  std::size_t stride;
};

// A row of samples at offset dy from the centre: its samples' dx, from
// dx0 on, fp apart, and its terms of u and w.
struct RowTerms {
  float dx0, fp, cdy, sdy, cx, cy, ia, ib;
};

// W lanes of a run from its lane `at` on: the samples from `up` (plane 0's
// line at the run's first sample; planes `plane_words` apart) and, when
// Mirrored, their mirrors, read backwards from `down`, the lower line at
// the first sample's mirror.
template <int N, bool Wide, bool Mirrored, int W>
[[gnu::always_inline]] inline void append_lanes(const StreamAt& to, const std::uint16_t* up, const std::uint16_t* down,
                                                std::size_t plane_words, std::int32_t at, const RowTerms& t) {
  typedef typename Run<W>::V V;
  V step;
  Run<W>::step(step);
  const V dx = (t.dx0 + static_cast<float>(at) * t.fp) + step * t.fp;
  const V u = ((V{} + t.cdy) - t.cy * dx) * t.ia, w = (t.cx * dx + (V{} + t.sdy)) * t.ib;
  __builtin_memcpy(to.u + at, &u, sizeof u);
  __builtin_memcpy(to.w + at, &w, sizeof w);
#pragma GCC unroll 8
  for (int k = 0; k < N; ++k) {
    V vu;
    Run<W>::template load<Wide, false>(vu, up + k * plane_words + at);
    if (Mirrored) {
      V vd;
      Run<W>::template load<Wide, true>(vd, down + k * plane_words - at - (W - 1));
      const V sum = vu + vd, diff = vu - vd;
      __builtin_memcpy(to.up + k * to.stride + at, &sum, sizeof sum);
      __builtin_memcpy(to.down + k * to.stride + at, &diff, sizeof diff);
    } else {
      __builtin_memcpy(to.up + k * to.stride + at, &vu, sizeof vu);
    }
  }
}

// Appends `count` samples of a row, the first at dx0 (see append_lanes).
// Off the AVX-512 build, which appends rows whole, a run's last eight lanes
// or fewer go as a half vector: for the short runs of the classes' parts
// that halves the work past their ends.
template <int N, bool Wide, bool Mirrored>
[[gnu::always_inline]] inline void append_run(const StreamAt& to, const std::uint16_t* up, const std::uint16_t* down,
                                              std::size_t plane_words, std::int32_t count, const RowTerms& t) {
  std::int32_t at = 0;
  for (; count - at > (Wide ? 0 : kLanes / 2); at += kLanes) append_lanes<N, Wide, Mirrored, kLanes>(to, up, down, plane_words, at, t);
  if (at < count) append_lanes<N, Wide, Mirrored, kLanes / 2>(to, up, down, plane_words, at, t);
}

// Where the lines u = 0, w = 0, u = w and u = -w cut the mirrored rows
// (dy < 0) of one pixel's ellipse, the sample j at dx = -tx + j p. The
// lines run through the centre, so on every such row they come in the same
// order and the runs between them have the same classes. A run's class is
// that of its middle: a sample the lines' rounding puts on the other side
// lies where the weight the class decides is about nothing.
struct RowCuts {
  double m[4];     // the lines' dx per dy, in the order they cut the rows
  int classes[5];  // the classes before, between and after them

  [[gnu::always_inline]] void prepare(double cx, double cy, double ia, double ib) {
    // A line along the rows cuts none; far enough is as good.
    auto slope = [](double n, double d) { return std::fabs(d) > 1e-9 * std::fabs(n) ? n / d : n >= 0 ? 1e9 : -1e9; };
    m[0] = slope(cx, cy);
    m[1] = slope(-cy, cx);
    m[2] = slope(cx * ia - cy * ib, cx * ib + cy * ia);
    m[3] = slope(cx * ia + cy * ib, cy * ia - cx * ib);
    // With dy < 0 the cuts go left to right by falling m.
    auto order = [&](int i, int j) {
      if (m[i] < m[j]) std::swap(m[i], m[j]);
    };
    order(0, 1);
    order(2, 3);
    order(0, 2);
    order(1, 3);
    order(1, 2);
    // At dy = -1 the cuts lie at dx = -m.
    for (int i = 0; i < 5; ++i) {
      const double dx = i == 0 ? -m[0] - 1 : i == 4 ? -m[3] + 1 : -(m[i - 1] + m[i]) / 2;
      classes[i] = class_of((-cx - cy * dx) * ia, (cx * dx - cy) * ib);
    }
  }
  // Cuts samples jlo..jhi of the row at dy: `bounds` gets the runs' first
  // samples and the end, `run_classes` their classes; returns the number of
  // runs.
  [[gnu::always_inline]] int runs(double dy, std::int32_t jlo, std::int32_t jhi, double tx, double inv_p,
                                  std::int32_t* bounds, int* run_classes) const {
    int n = 0;
    std::int32_t from = jlo;
    for (int i = 0; i < 5; ++i) {
      const std::int32_t to =
          i < 4 ? static_cast<std::int32_t>(std::ceil(std::clamp((dy * m[i] + tx) * inv_p, double(jlo), double(jhi + 1))))
                : jhi + 1;
      if (to <= from) continue;
      bounds[n] = from;
      run_classes[n++] = classes[i];
      from = to;
    }
    bounds[n] = jhi + 1;
    return n;
  }
};

}  // namespace photodoc::fast::oil
