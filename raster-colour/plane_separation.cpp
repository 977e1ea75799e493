// Whole-plane separation: mark the colours that occur, separate each distinct
// colour once in key order (the fast path), then write every pixel from its
// colour's slot.

#include <algorithm>
#include <bit>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/worker_pool.h"
#include "raster-colour/colour_arithmetic.h"
#include "platform/worker_pool.h"
#include "raster-colour/rgb_linearizer.h"
#include "raster-colour/separation_impl.h"

namespace photodoc::color {

namespace {

constexpr std::size_t kPresenceWords = (std::size_t{1} << 24) / 64;
constexpr std::uint64_t kWordsPerChunk = 256;

std::uint32_t rgb_key(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

// Both pixel passes go a span of a row at a time: the span's keys first, then
// their lookups, each loading the line needed `kAhead` pixels later. A photo's
// neighbouring pixels rarely share a colour, so nearly every lookup misses the
// core's caches; issued ahead, the misses overlap instead of queueing.
constexpr int kSpan = 512;
constexpr int kAhead = 24;

void span_keys(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, int n, std::uint32_t* keys) {
  for (int i = 0; i < n; ++i) keys[i] = rgb_key(r[i], g[i], b[i]);
}

// Sets the presence bit of every colour in rows [row0, row1) in a bitmap no
// other thread touches.
void mark_colours(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, std::ptrdiff_t stride,
                  int cols, int row0, int row1, std::uint64_t* presence) {
  std::uint32_t keys[kSpan];
  for (int row = row0; row < row1; ++row) {
    const std::ptrdiff_t at = row * stride;
    for (int col0 = 0; col0 < cols; col0 += kSpan) {
      const int n = std::min(kSpan, cols - col0);
      span_keys(r + at + col0, g + at + col0, b + at + col0, n, keys);
      for (int i = 0; i < std::min(n, kAhead); ++i) __builtin_prefetch(&presence[keys[i] >> 6], 1);
      for (int i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(&presence[keys[i + kAhead] >> 6], 1);
        presence[keys[i] >> 6] |= std::uint64_t{1} << (keys[i] & 63);
      }
    }
  }
}

// A word of the presence bitmap beside the number of colours in the words
// before it, so that the write pass finds both on one cache line.
struct CountedWord {
  std::uint64_t bits;
  std::uint32_t before;
};

// Where each colour's result sits: the count before its word plus the set
// bits below it.
struct ResultIndex {
  const CountedWord* words;
  const std::uint32_t* results;
};

// Turns a span's keys into result slots in place. One popcount per pixel: the
// clone with the processor's popcount instruction saves a library call on
// every one.
[[gnu::target_clones("popcnt", "default")]] void keys_to_slots(const CountedWord* words, int n,
                                                                std::uint32_t* keys) {
  for (int i = 0; i < std::min(n, kAhead); ++i) __builtin_prefetch(&words[keys[i] >> 6]);
  for (int i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&words[keys[i + kAhead] >> 6]);
    const std::uint32_t key = keys[i];
    const CountedWord& word = words[key >> 6];
    const std::uint64_t below = (std::uint64_t{1} << (key & 63)) - 1;
    keys[i] = word.before + static_cast<std::uint32_t>(std::popcount(word.bits & below));
  }
}

// Replaces a span's slots by their results in place.
void slots_to_results(const std::uint32_t* results, int n, std::uint32_t* slots) {
  for (int i = 0; i < std::min(n, kAhead); ++i) __builtin_prefetch(&results[slots[i]]);
  for (int i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&results[slots[i + kAhead]]);
    slots[i] = results[slots[i]];
  }
}

// Spreads packed results over the four planes.
void unpack_span(const std::uint32_t* packed, int n, std::uint8_t* c, std::uint8_t* m, std::uint8_t* y,
                 std::uint8_t* k) {
  int i = 0;
#if defined(__SSE2__)
  // 16 pixels a step: each plane's bytes masked or shifted down, then packed.
  const __m128i low = _mm_set1_epi32(0xff);
  for (; i + 16 <= n; i += 16) {
    __m128i v[4];
    for (int j = 0; j < 4; ++j) v[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + i + 4 * j));
    auto plane = [&](int shift, std::uint8_t* out) {
      __m128i w[4];
      for (int j = 0; j < 4; ++j) w[j] = _mm_and_si128(_mm_srli_epi32(v[j], shift), low);
      const __m128i words = _mm_packs_epi32(w[0], w[1]), words2 = _mm_packs_epi32(w[2], w[3]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words2));
    };
    plane(0, c);
    plane(8, m);
    plane(16, y);
    plane(24, k);
  }
#endif
  for (; i < n; ++i) unpack_cmyk_u8(packed[i], c, m, y, k, i);
}

void write_results(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, std::ptrdiff_t src_stride,
                   std::uint8_t* c, std::uint8_t* m, std::uint8_t* y, std::uint8_t* k, std::ptrdiff_t dst_stride,
                   int cols, int row0, int row1, const ResultIndex& index) {
  std::uint32_t span[kSpan];
  for (int row = row0; row < row1; ++row) {
    const std::ptrdiff_t at = row * src_stride;
    const std::ptrdiff_t out = row * dst_stride;
    for (int col0 = 0; col0 < cols; col0 += kSpan) {
      const int n = std::min(kSpan, cols - col0);
      span_keys(r + at + col0, g + at + col0, b + at + col0, n, span);
      keys_to_slots(index.words, n, span);
      slots_to_results(index.results, n, span);
      unpack_span(span, n, c + out + col0, m + out + col0, y + out + col0, k + out + col0);
    }
  }
}

// Fills `counted` with the colours of the picture and returns how many there
// are. Each band marks its rows in a bitmap of its own (2 MiB), so that cores
// share no line while marking; the bitmaps are then ORed word range by word
// range. Bands get two million pixels or more and there are at most eight
// of them, so that the bitmaps stay a byte a pixel or less (the planes take
// seven) at 16 MiB at most.
std::uint32_t mark_and_count(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b,
                             std::ptrdiff_t stride, int rows, int cols, CountedWord* counted) {
  constexpr std::int64_t kPixelsPerMap = std::int64_t{2} << 20;
  constexpr int kMaxMaps = 8;
  const std::int64_t by_size = std::max<std::int64_t>(1, std::int64_t{rows} * cols / kPixelsPerMap);
  const int maps_wanted = static_cast<int>(std::min<std::int64_t>({by_size, kMaxMaps, platform::worker_count()}));
  const platform::BandPlan plan = platform::plan_bands(rows, 1, maps_wanted);
  // One block for all bitmaps, taken on this thread: freed, it goes back
  // whole rather than staying in the pool threads' heaps.
  auto maps = std::make_unique_for_overwrite<std::uint64_t[]>(static_cast<std::size_t>(plan.bands) * kPresenceWords);
  auto map = [&](int band) { return &maps[static_cast<std::size_t>(band) * kPresenceWords]; };
  platform::parallel_bands(rows, plan, [&](int first, int last) {
    const int band = first / plan.band_length;
    std::fill_n(map(band), kPresenceWords, std::uint64_t{0});
    mark_colours(r, g, b, stride, cols, first, last, map(band));
  });
  // Each range of words counts its colours from zero; the ranges' totals
  // then shift the counts into place.
  constexpr std::size_t kRangeWords = 4096;
  constexpr std::size_t kRanges = kPresenceWords / kRangeWords;
  std::uint32_t totals[kRanges];
  platform::parallel_bands(kRanges, platform::bands_of_length(kRanges, 1), [&](std::uint64_t r0, std::uint64_t r1) {
    for (std::uint64_t range = r0; range < r1; ++range) {
      std::uint32_t count = 0;
      for (std::size_t w = range * kRangeWords; w < (range + 1) * kRangeWords; ++w) {
        std::uint64_t bits = 0;
        for (int band = 0; band < plan.bands; ++band) bits |= map(band)[w];
        counted[w] = {bits, count};
        count += static_cast<std::uint32_t>(std::popcount(bits));
      }
      totals[range] = count;
    }
  });
  maps.reset();
  std::uint32_t before[kRanges], distinct = 0;
  for (std::size_t range = 0; range < kRanges; ++range) {
    before[range] = distinct;
    distinct += totals[range];
  }
  platform::parallel_bands(kRanges, platform::bands_of_length(kRanges, 1), [&](std::uint64_t r0, std::uint64_t r1) {
    for (std::uint64_t range = r0; range < r1; ++range)
      for (std::size_t w = range * kRangeWords; w < (range + 1) * kRangeWords; ++w) counted[w].before += before[range];
  });
  return distinct;
}

}  // namespace

void Separation::separate_planes_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b,
                                    std::ptrdiff_t src_stride, std::uint8_t* c, std::uint8_t* m, std::uint8_t* y,
                                    std::uint8_t* k, std::ptrdiff_t dst_stride, std::int32_t rows,
                                    std::int32_t cols, const RgbLinearizer* linearizer) const {
  if (rows < 1 || cols < 1) return;
  Impl& impl = *impl_;
  impl.ensure_lut();

  auto counted = std::make_unique_for_overwrite<CountedWord[]>(kPresenceWords);
  const std::uint32_t distinct = mark_and_count(r, g, b, src_stride, rows, cols, counted.get());
  auto results = std::make_unique_for_overwrite<std::uint32_t[]>(distinct);

  const platform::BandPlan word_chunks = platform::bands_of_length(kPresenceWords, kWordsPerChunk);
  platform::parallel_bands(kPresenceWords, word_chunks, [&](std::uint64_t w0, std::uint64_t w1) {
    // The chunk's colours in key order fill consecutive result slots; they
    // are separated a span at a time, so that those to solve share the
    // solver's lanes however sparse the words are.
    constexpr int kColours = 256;
    std::uint8_t cr[kColours], cg[kColours], cb[kColours];
    int count = 0;
    std::uint32_t slot = counted[w0].before;
    auto separate_span = [&] {
      if (linearizer == nullptr) {
        impl.separate_fast_u8(cr, cg, cb, count, &results[slot]);
      } else {
        float linearised[kColours * 3];
        linearizer->linearize_u8(cr, cg, cb, linearised, count);
        double encoded[kColours][3], linear[kColours][3], cmyk[kColours][4];
        for (int i = 0; i < count; ++i) {
          for (int ch = 0; ch < 3; ++ch) {
            double v = linearised[3 * i + ch];
            linear[i][ch] = v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
            encoded[i][ch] = srgb_encode(linear[i][ch]);
          }
        }
        impl.separate_fast(encoded, linear, count, cmyk);
        for (int i = 0; i < count; ++i) results[slot + i] = pack_cmyk_u8(cmyk[i]);
      }
      slot += static_cast<std::uint32_t>(count);
      count = 0;
    };
    for (std::uint64_t w = w0; w < w1; ++w) {
      for (std::uint64_t rest = counted[w].bits; rest != 0; rest &= rest - 1) {
        std::uint32_t key = static_cast<std::uint32_t>(w * 64 + std::countr_zero(rest));
        cr[count] = static_cast<std::uint8_t>(key >> 16);
        cg[count] = static_cast<std::uint8_t>(key >> 8);
        cb[count] = static_cast<std::uint8_t>(key);
        if (++count == kColours) separate_span();
      }
    }
    if (count > 0) separate_span();
  });

  const ResultIndex index{counted.get(), results.get()};
  platform::parallel_bands(rows, 64, 0, [&](int row0, int row1) {
    write_results(r, g, b, src_stride, c, m, y, k, dst_stride, cols, row0, row1, index);
  });
}

}  // namespace photodoc::color
