/*
 * Carries colour functions over integer image rows. run_rows cuts the rows into bands for the
 * worker pool, and map_planes converts each row to floats in short blocks, calls the function and
 * rounds the result back. map_rows_bytes skips that conversion and hands its function the whole
 * row.
 */
#include "raster-engine/adjustments/colour_runners.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/fma_clones.h"
#include "platform/worker_pool.h"

namespace photodoc {

namespace {

constexpr std::size_t kBlock = 256;

const std::array<float, 256>& byte_to_float() {
  // A local static is initialised once even when several workers arrive together, and is only read
  // afterwards.
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<float>(i) / 255.0f;
    return t;
  }();
  return table;
}

// The write-back of a colour function's result; NaN fails `x > 0` and writes 0.
template <class T>
[[gnu::always_inline]] inline T to_sample(float x, float max) {
  if (!(x > 0.0f)) return 0;
  // Adding 0.5 before floor rounds to nearest: 0.5 gives 128 for bytes. Capping x at 1 yields at
  // most 255.5, hence 255; larger results would not fit T.
  return static_cast<T>(std::floor(std::fma(std::min(x, 1.0f), max, 0.5f)));
}

// Inlined into the fused multiply-add clones of its callers.
template <class T, class ToFloat>
[[gnu::always_inline]] inline void map_planes(const fast::ColorRowFn& fn, T* red, T* green, T* blue, std::size_t n, const ToFloat& to_float,
                float max) {
  float r[kBlock], g[kBlock], b[kBlock];
  for (std::size_t at = 0; at < n; at += kBlock) {
    // The last block takes the remainder: 600 pixels run as 256, 256 and 88.
    const std::size_t len = std::min(kBlock, n - at);
    for (std::size_t k = 0; k < len; ++k) {
      r[k] = to_float(red[at + k]);
      g[k] = to_float(green[at + k]);
      b[k] = to_float(blue[at + k]);
    }
    fn(r, g, b, len);
    for (std::size_t k = 0; k < len; ++k) {
      red[at + k] = to_sample<T>(r[k], max);
      green[at + k] = to_sample<T>(g[k], max);
      blue[at + k] = to_sample<T>(b[k], max);
    }
  }
}

}  // namespace

namespace fast {

namespace {

// Every row of [0, rows) through `row(y)`, in pieces of about 16 Ki pixels.
template <class Row>
void run_rows(int rows, int cols, int threads, const Row& row) {
  // Also protects the division by cols below.
  if (rows < 1 || cols < 1) return;
  // The second argument is the rows per piece: 16 for 1000 columns, and 1 once a row exceeds
  // 16,384 pixels.
  platform::parallel_bands(rows, cols <= 16384 ? 16384 / cols : 1, threads, [&](int first, int last) {
    for (int y = first; y < last; ++y) row(y);
  });
}

}  // namespace

void map_rows_u8(const ColorRowFn& fn, int rows, int cols, const std::function<RowPtrs8(int)>& row_ptrs,
                 int threads) {
  // row_ptrs is called inside the bands, so it must allow concurrent calls just like fn.
  run_rows(rows, cols, threads, [&](int y) {
    const RowPtrs8 p = row_ptrs(y);
    pixel_ops::map_rgb_planes_u8(fn, p.red, p.green, p.blue, static_cast<std::size_t>(cols));
  });
}

void map_rows_u16(const ColorRowFn& fn, int rows, int cols, const std::function<RowPtrs16(int)>& row_ptrs,
                  int threads) {
  run_rows(rows, cols, threads, [&](int y) {
    const RowPtrs16 p = row_ptrs(y);
    pixel_ops::map_rgb_planes_u16(fn, p.red, p.green, p.blue, static_cast<std::size_t>(cols));
  });
}

void map_rows_bytes(const ByteRowFn& fn, int rows, int cols, const std::function<RowPtrs8(int)>& row_ptrs,
                    int threads) {
  run_rows(rows, cols, threads, [&](int y) {
    const RowPtrs8 p = row_ptrs(y);
    fn(p.red, p.green, p.blue, static_cast<std::size_t>(cols));
  });
}

}  // namespace fast

namespace pixel_ops {

KORVI_FMA_CLONES void map_rgb_planes_u8(const fast::ColorRowFn& fn, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue,
                       std::size_t n) {
  const auto& table = byte_to_float();
  map_planes(fn, red, green, blue, n, [&](std::uint8_t v) { return table[v]; }, 255.0f);
}

KORVI_FMA_CLONES void map_rgb_planes_u16(const fast::ColorRowFn& fn, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue,
                        std::size_t n) {
  constexpr float kScale = 1.0f / 65535.0f;
  map_planes(fn, red, green, blue, n, [&](std::uint16_t v) { return static_cast<float>(v) * kScale; }, 65535.0f);
}

fast::ByteRowFn byte_fn_of(const fast::ColorRowFn& fn) {
  // Captures a copy of fn, so the result may outlive the argument.
  return [fn](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) { map_rgb_planes_u8(fn, r, g, b, n); };
}

}  // namespace pixel_ops

}  // namespace photodoc
