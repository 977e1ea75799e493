// Whole-plane separation: mark the colours that occur, separate each distinct
// colour once in key order (the fast path), then write every pixel from its
// colour's slot.

#include <atomic>
#include <bit>
#include <memory>

#include "raster-engine/colour/colour_arithmetic.h"
#include "raster-engine/colour/parallel_loops.h"
#include "raster-engine/colour/rgb_linearizer.h"
#include "raster-engine/colour/separation_impl.h"

namespace photodoc::color {

namespace {

constexpr std::size_t kPresenceWords = (std::size_t{1} << 24) / 64;
constexpr std::uint64_t kWordsPerChunk = 256;

std::uint32_t rgb_key(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

// Sets the presence bit of every colour in rows [row0, row1).
void mark_colours(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, std::ptrdiff_t stride,
                  int cols, int row0, int row1, std::uint64_t* presence) {
  std::uint32_t previous = ~0u;
  for (int row = row0; row < row1; ++row) {
    const std::ptrdiff_t at = row * stride;
    for (int col = 0; col < cols; ++col) {
      std::uint32_t key = rgb_key(r[at + col], g[at + col], b[at + col]);
      if (key == previous) continue;
      previous = key;
      std::atomic_ref<std::uint64_t> word(presence[key >> 6]);
      std::uint64_t bit = std::uint64_t{1} << (key & 63);
      if ((word.load(std::memory_order_relaxed) & bit) == 0) word.fetch_or(bit, std::memory_order_relaxed);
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

// One popcount per pixel of a new colour: the clone with the processor's
// popcount instruction saves a library call on every one.
[[gnu::target_clones("popcnt", "default")]] void write_results(
    const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, std::ptrdiff_t src_stride, std::uint8_t* c,
    std::uint8_t* m, std::uint8_t* y, std::uint8_t* k, std::ptrdiff_t dst_stride, int cols, int row0, int row1,
    const ResultIndex& index) {
  std::uint32_t previous = ~0u, packed = 0;
  for (int row = row0; row < row1; ++row) {
    const std::ptrdiff_t at = row * src_stride;
    const std::ptrdiff_t out = row * dst_stride;
    for (int col = 0; col < cols; ++col) {
      std::uint32_t key = rgb_key(r[at + col], g[at + col], b[at + col]);
      if (key != previous) {
        const std::uint64_t below = (std::uint64_t{1} << (key & 63)) - 1;
        const CountedWord& word = index.words[key >> 6];
        packed = index.results[word.before + std::popcount(word.bits & below)];
        previous = key;
      }
      unpack_cmyk_u8(packed, c, m, y, k, out + col);
    }
  }
}

}  // namespace

void Separation::separate_planes_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b,
                                    std::ptrdiff_t src_stride, std::uint8_t* c, std::uint8_t* m, std::uint8_t* y,
                                    std::uint8_t* k, std::ptrdiff_t dst_stride, std::int32_t rows,
                                    std::int32_t cols, const RgbLinearizer* linearizer) const {
  if (rows < 1 || cols < 1) return;
  Impl& impl = *impl_;
  impl.ensure_lut();

  auto presence = std::make_unique<std::uint64_t[]>(kPresenceWords);
  build_lut_parallel(rows, [&](int row0, int row1) {
    mark_colours(r, g, b, src_stride, cols, row0, row1, presence.get());
  });

  auto counted = std::make_unique_for_overwrite<CountedWord[]>(kPresenceWords);
  std::uint32_t distinct = 0;
  for (std::size_t w = 0; w < kPresenceWords; ++w) {
    counted[w] = {presence[w], distinct};
    distinct += static_cast<std::uint32_t>(std::popcount(presence[w]));
  }
  presence.reset();
  auto results = std::make_unique_for_overwrite<std::uint32_t[]>(distinct);

  parallel_chunks(kPresenceWords, kWordsPerChunk, [&](std::uint64_t w0, std::uint64_t w1) {
    // The chunk's colours in key order fill consecutive result slots; they
    // are separated a span at a time, so that those to solve share the
    // solver's lanes however sparse the words are.
    constexpr int kSpan = 256;
    std::uint8_t cr[kSpan], cg[kSpan], cb[kSpan];
    int count = 0;
    std::uint32_t slot = counted[w0].before;
    auto separate_span = [&] {
      if (linearizer == nullptr) {
        impl.separate_fast_u8(cr, cg, cb, count, &results[slot]);
      } else {
        float linearised[kSpan * 3];
        linearizer->linearize_u8(cr, cg, cb, linearised, count);
        double encoded[kSpan][3], linear[kSpan][3], cmyk[kSpan][4];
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
        if (++count == kSpan) separate_span();
      }
    }
    if (count > 0) separate_span();
  });

  const ResultIndex index{counted.get(), results.get()};
  build_lut_parallel(rows, [&](int row0, int row1) {
    write_results(r, g, b, src_stride, c, m, y, k, dst_stride, cols, row0, row1, index);
  });
}

}  // namespace photodoc::color
