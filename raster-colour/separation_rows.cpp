// Per-colour entry points and row conversions of a separation. Rows take the
// fast path and repeat the previous pixel's result for runs of one colour;
// 16-bit and float rows keep a small direct-mapped cache per thread and input
// kind (8-bit rows find their kept colours in the separation instead).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "raster-colour/clamp01.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/separation_impl.h"

namespace photodoc::color {

namespace {

std::atomic<std::uint8_t> g_row_cache_enabled{1};

constexpr int kRowCacheSlots = 4096;
constexpr std::uint64_t kOccupied = std::uint64_t{1} << 63;
constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

struct RowCacheSlot {
  std::uint64_t key;
  std::uint64_t mark;  // kOccupied, or the second key word for float input
  std::uint64_t packed;
};

struct RowCache {
  std::int64_t serial = 0;
  std::unique_ptr<RowCacheSlot[]> slots;

  // Ready for `owner`; clears the marks when it was filled for another separation.
  void claim(std::int64_t owner) {
    if (!slots) slots = std::make_unique<RowCacheSlot[]>(kRowCacheSlots);
    if (serial != owner) {
      for (int i = 0; i < kRowCacheSlots; ++i) slots[i].mark = 0;
      serial = owner;
    }
  }
};

enum RowKind { kRowU16, kRowFloatU8, kRowFloatU16, kRowKinds };

thread_local RowCache t_row_caches[kRowKinds];

// The output side of a row: how inks become samples and pack into a word.
template <typename Sample>
struct InkOutput {
  static constexpr int kBits = sizeof(Sample) * 8;
  static Sample convert(double v) {
    if constexpr (sizeof(Sample) == 1) return ink_to_u8(v);
    else return ink_to_u16(v);
  }
  static std::uint64_t pack(const double cmyk[4]) {
    std::uint64_t packed = 0;
    for (int i = 0; i < 4; ++i) packed |= static_cast<std::uint64_t>(convert(cmyk[i])) << (kBits * i);
    return packed;
  }
  static Sample unpack(std::uint64_t packed, int i) {
    return static_cast<Sample>(packed >> (kBits * i));
  }
};

// Integer planes: the key is the three samples, the slot a multiplicative hash.
template <typename Sample>
struct IntegerInput {
  const Sample* r;
  const Sample* g;
  const Sample* b;
  const float* decode;
  static constexpr int kBits = sizeof(Sample) * 8;
  static constexpr double kScale = sizeof(Sample) == 1 ? 255.0 : 65535.0;

  bool same_as_previous(int i) const { return r[i] == r[i - 1] && g[i] == g[i - 1] && b[i] == b[i - 1]; }
  void key(int i, std::uint64_t* key, std::uint64_t* mark, int* slot) const {
    *key = (static_cast<std::uint64_t>(r[i]) << (2 * kBits)) | (static_cast<std::uint64_t>(g[i]) << kBits) | b[i];
    *mark = kOccupied;
    *slot = static_cast<int>(((*key * kGolden) >> 52) ^ 0x800);
  }
  void colour(int i, double encoded[3], double linear[3]) const {
    const Sample v[3] = {r[i], g[i], b[i]};
    for (int c = 0; c < 3; ++c) {
      encoded[c] = v[c] / kScale;
      linear[c] = decode[v[c]];
    }
  }
};

// Interleaved linear floats: keyed by their bit patterns.
struct FloatInput {
  const float* rgb;

  bool same_as_previous(int i) const {
    const float* p = rgb + 3 * i;
    return p[0] == p[-3] && p[1] == p[-2] && p[2] == p[-1];
  }
  void key(int i, std::uint64_t* key, std::uint64_t* mark, int* slot) const {
    const float* p = rgb + 3 * i;
    std::uint64_t h = (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(p[0])) << 32) |
                      std::bit_cast<std::uint32_t>(p[1]);
    std::uint64_t l = std::bit_cast<std::uint32_t>(p[2]) + kOccupied;
    *key = h;
    *mark = l;
    *slot = static_cast<int>((((l * 0xD6E8FEB86659FD93ull) ^ h) * kGolden) >> 52);
  }
  void colour(int i, double encoded[3], double linear[3]) const {
    const float* p = rgb + 3 * i;
    for (int c = 0; c < 3; ++c) {
      linear[c] = clamp01(p[c]);
      encoded[c] = srgb_encode(linear[c]);
    }
  }
};

template <typename Input, typename Sample>
void convert_row(Separation::Impl& impl, RowKind kind, const Input& input, Sample* c, Sample* m, Sample* y,
                 Sample* k, int count) {
  using Out = InkOutput<Sample>;
  impl.ensure_lut();
  const bool cached = g_row_cache_enabled.load(std::memory_order_relaxed) != 0;
  RowCache& cache = t_row_caches[kind];
  if (cached) cache.claim(impl.serial);
  Sample* planes[4] = {c, m, y, k};
  // The row goes in spans: the colours the row cache lacks are separated
  // together, so that those to solve share the solver's lanes.
  constexpr int kSpan = 256;
  std::uint64_t packed[kSpan];
  bool repeat[kSpan];
  int missing[kSpan];
  std::uint64_t last = 0;
  for (int start = 0; start < count; start += kSpan) {
    const int end = std::min(start + kSpan, count);
    int misses = 0;
    for (int i = start; i < end; ++i) {
      repeat[i - start] = i > 0 && input.same_as_previous(i);
      if (repeat[i - start]) continue;
      if (cached) {
        std::uint64_t key = 0, mark = 0;
        int slot = 0;
        input.key(i, &key, &mark, &slot);
        const RowCacheSlot& entry = cache.slots[slot];
        if (entry.mark == mark && entry.key == key) {
          packed[i - start] = entry.packed;
          continue;
        }
      }
      missing[misses++] = i;
    }
    if (misses > 0) {
      std::uint64_t found[kSpan];
      double encoded[kSpan][3], linear[kSpan][3], cmyk[kSpan][4];
      for (int j = 0; j < misses; ++j) input.colour(missing[j], encoded[j], linear[j]);
      impl.separate_fast(encoded, linear, misses, cmyk);
      for (int j = 0; j < misses; ++j) found[j] = Out::pack(cmyk[j]);
      for (int j = 0; j < misses; ++j) {
        const int i = missing[j];
        packed[i - start] = found[j];
        if (cached) {
          std::uint64_t key = 0, mark = 0;
          int slot = 0;
          input.key(i, &key, &mark, &slot);
          cache.slots[slot] = {key, mark, found[j]};
        }
      }
    }
    for (int i = start; i < end; ++i) {
      if (!repeat[i - start]) last = packed[i - start];
      for (int p = 0; p < 4; ++p) planes[p][i] = Out::unpack(last, p);
    }
  }
}

// Moves the distinct colours of r, g, b[0, count) to their front, in order
// of first appearance; unique_of[j] is the place of colour j there. count is
// at most 4096. Returns how many are distinct.
int gather_unique_colours(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, int count, std::uint16_t* unique_of) {
  constexpr int kSlots = 8192;
  std::uint32_t keys[kSlots];  // key + 1; 0 empty
  std::uint16_t places[kSlots];
  std::memset(keys, 0, sizeof keys);
  int uniques = 0;
  for (int j = 0; j < count; ++j) {
    const std::uint32_t key = static_cast<std::uint32_t>(r[j]) << 16 | g[j] << 8 | b[j];
    std::uint32_t slot = (key * 0x9E3779B1u) >> 19;
    while (keys[slot] != 0 && keys[slot] != key + 1) slot = (slot + 1) & (kSlots - 1);
    if (keys[slot] == 0) {
      keys[slot] = key + 1;
      places[slot] = static_cast<std::uint16_t>(uniques);
      r[uniques] = r[j];
      g[uniques] = g[j];
      b[uniques] = b[j];
      ++uniques;
    }
    unique_of[j] = places[slot];
  }
  return uniques;
}

// 8-bit rows to 8-bit planes, in spans. A photograph's neighbouring pixels
// rarely repeat a colour, and what a pixel costs is the cache misses of its
// table nodes or of its kept colour: so each pixel's cell is found first and
// the lines it will read are requested for the whole span, then the span is
// interpolated and its kept colours looked up. Colours neither serves wait
// for the end of a chunk of spans, so that they fill the solver's batches.
// The bytes are those of `separate_fast_u8`.
void convert_byte_row(const Separation::Impl& impl, const std::uint8_t* r, const std::uint8_t* g,
                      const std::uint8_t* b, std::uint8_t* c, std::uint8_t* m, std::uint8_t* y, std::uint8_t* k,
                      int count) {
  constexpr int kSpan = 256;
  constexpr int kChunk = 8 * kSpan;
  std::uint32_t packed[kChunk], solved[kChunk];
  std::uint8_t mr[kChunk], mg[kChunk], mb[kChunk];
  std::uint16_t missing[kChunk];
  LutCell cells[kSpan];
  std::uint16_t smooth[kSpan], kept[kSpan];
  const float* nodes = impl.lut_cmyk.data();
  std::uint32_t last = 0;
  for (int chunk = 0; chunk < count; chunk += kChunk) {
    const int chunk_end = std::min(chunk + kChunk, count);
    int misses = 0;
    for (int start = chunk; start < chunk_end; start += kSpan) {
      const int end = std::min(start + kSpan, chunk_end);
      int smooth_count = 0, kept_count = 0;
      for (int i = start; i < end; ++i) {
        if (i > 0 && r[i] == r[i - 1] && g[i] == g[i - 1] && b[i] == b[i - 1]) continue;
        const int cell = (impl.code_cell[r[i]] * kLutCellSide + impl.code_cell[g[i]]) * kLutCellSide +
                         impl.code_cell[b[i]];
        if (impl.cell_is_smooth(cell)) {
          LutCell& found = cells[smooth_count];
          impl.lut_cell_u8(r[i], g[i], b[i], &found);
          for (int j = 0; j < 4; ++j) __builtin_prefetch(nodes + static_cast<std::size_t>(found.node[j]) * 4);
          smooth[smooth_count++] = static_cast<std::uint16_t>(i - chunk);
        } else {
          impl.solved_u8->prefetch(static_cast<std::uint32_t>(r[i]) << 16 | g[i] << 8 | b[i]);
          kept[kept_count++] = static_cast<std::uint16_t>(i - chunk);
        }
      }
      for (int j = 0; j < smooth_count; ++j) packed[smooth[j]] = impl.interpolate_cell_u8(cells[j]);
      for (int j = 0; j < kept_count; ++j) {
        const int i = chunk + kept[j];
        if (impl.solved_u8->find(static_cast<std::uint32_t>(r[i]) << 16 | g[i] << 8 | b[i], &packed[kept[j]]))
          continue;
        mr[misses] = r[i];
        mg[misses] = g[i];
        mb[misses] = b[i];
        missing[misses++] = kept[j];
      }
    }
    if (misses > 0) {
      // A noisy photograph repeats a colour within a chunk before it is
      // kept: each colour is solved once.
      std::uint16_t unique_of[kChunk];
      const int uniques = gather_unique_colours(mr, mg, mb, misses, unique_of);
      impl.separate_fast_u8(mr, mg, mb, uniques, solved);
      for (int j = 0; j < misses; ++j) packed[missing[j]] = solved[unique_of[j]];
    }
    for (int i = chunk; i < chunk_end; ++i) {
      if (i == 0 || r[i] != r[i - 1] || g[i] != g[i - 1] || b[i] != b[i - 1]) last = packed[i - chunk];
      unpack_cmyk_u8(last, c, m, y, k, i);
    }
  }
}

bool any_null(std::initializer_list<const void*> pointers) {
  return std::any_of(pointers.begin(), pointers.end(), [](const void* p) { return p == nullptr; });
}

// One colour by the chosen mode; unknown modes solve exactly.
void separate_colour(Separation::Impl& impl, const double encoded[3], const double linear[3], double cmyk_out[4],
                     std::uint8_t* flag_out, std::int32_t mode, std::uint8_t* how_out) {
  if (mode == kSeparateHinted) {
    impl.ensure_lut();
    impl.solve_hinted(encoded, linear, cmyk_out, flag_out, how_out);
  } else if (mode == kSeparateInterpolated) {
    impl.ensure_lut();
    impl.interpolate_lut(encoded, cmyk_out);
    if (flag_out != nullptr) *flag_out = 0;
    if (how_out != nullptr) *how_out = 0;
  } else {
    impl.solve(encoded, linear, cmyk_out, flag_out, nullptr, nullptr, nullptr);
    if (how_out != nullptr) *how_out = 3;
  }
}

template <int kMax>
void to_cmyk_samples(Separation::Impl& impl, const std::vector<float>& decode, std::uint32_t r, std::uint32_t g,
                     std::uint32_t b, double cmyk_out[4], std::uint8_t* flag_out, std::int32_t mode,
                     std::uint8_t* how_out) {
  const std::uint32_t v[3] = {std::min<std::uint32_t>(r, kMax), std::min<std::uint32_t>(g, kMax),
                              std::min<std::uint32_t>(b, kMax)};
  double encoded[3], linear[3];
  for (int c = 0; c < 3; ++c) {
    encoded[c] = v[c] / static_cast<double>(kMax);
    linear[c] = decode[v[c]];
  }
  separate_colour(impl, encoded, linear, cmyk_out, flag_out, mode, how_out);
}

}  // namespace

void Separation::to_cmyk(double cmyk_out[4], std::uint8_t* flag_out, std::int32_t mode, std::uint8_t* how_out,
                         double r, double g, double b) const {
  double linear[3] = {clamp01(r), clamp01(g), clamp01(b)};
  double encoded[3] = {srgb_encode(linear[0]), srgb_encode(linear[1]), srgb_encode(linear[2])};
  separate_colour(*impl_, encoded, linear, cmyk_out, flag_out, mode, how_out);
}

void Separation::to_cmyk_u8(std::uint32_t r, std::uint32_t g, std::uint32_t b, double cmyk_out[4],
                            std::uint8_t* flag_out, std::int32_t mode, std::uint8_t* how_out) const {
  to_cmyk_samples<255>(*impl_, impl_->decode8, r, g, b, cmyk_out, flag_out, mode, how_out);
}

void Separation::to_cmyk_u16(std::uint32_t r, std::uint32_t g, std::uint32_t b, double cmyk_out[4],
                             std::uint8_t* flag_out, std::int32_t mode, std::uint8_t* how_out) const {
  to_cmyk_samples<65535>(*impl_, impl_->decode16, r, g, b, cmyk_out, flag_out, mode, how_out);
}

void Separation::convert_row_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b,
                                std::uint8_t* c, std::uint8_t* m, std::uint8_t* y, std::uint8_t* k,
                                int count) const {
  if (count < 1 || any_null({r, g, b, c, m, y, k})) return;
  impl_->ensure_lut();
  convert_byte_row(*impl_, r, g, b, c, m, y, k, count);
}

void Separation::convert_row_u16(const std::uint16_t* r, const std::uint16_t* g, const std::uint16_t* b,
                                 std::uint16_t* c, std::uint16_t* m, std::uint16_t* y, std::uint16_t* k,
                                 int count) const {
  if (count < 1 || any_null({r, g, b, c, m, y, k})) return;
  convert_row(*impl_, kRowU16, IntegerInput<std::uint16_t>{r, g, b, impl_->decode16.data()}, c, m, y, k, count);
}

void Separation::convert_linear_row_u8(const float* rgb, std::uint8_t* c, std::uint8_t* m, std::uint8_t* y,
                                       std::uint8_t* k, int count) const {
  if (count < 1 || any_null({rgb, c, m, y, k})) return;
  convert_row(*impl_, kRowFloatU8, FloatInput{rgb}, c, m, y, k, count);
}

void Separation::convert_linear_row_u16(const float* rgb, std::uint16_t* c, std::uint16_t* m, std::uint16_t* y,
                                        std::uint16_t* k, int count) const {
  if (count < 1 || any_null({rgb, c, m, y, k})) return;
  convert_row(*impl_, kRowFloatU16, FloatInput{rgb}, c, m, y, k, count);
}

std::atomic<std::uint8_t>* separation_row_cache_flag() { return &g_row_cache_enabled; }

std::uint8_t separation_row_cache_get() { return g_row_cache_enabled.load(); }

void separation_row_cache_set(std::uint8_t value) { g_row_cache_enabled.store(value); }

}  // namespace photodoc::color
