#pragma once

// Per-pixel colour functions run over the rows of three colour planes. A
// colour function rewrites three runs of floats (red, green, blue, nominally
// 0..1) in place; a byte function does the same on three runs of bytes. The
// runners call them on blocks of at most 256 pixels and spread rows over the
// worker pool, so both kinds of function must be safe to call concurrently
// on different rows.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace photodoc::fast {

using ColorRowFn = std::function<void(float* red, float* green, float* blue, std::size_t n)>;
using ByteRowFn = std::function<void(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue, std::size_t n)>;

// The three row pointers of one row.
struct RowPtrs8 {
  std::uint8_t* red = nullptr;
  std::uint8_t* green = nullptr;
  std::uint8_t* blue = nullptr;
};
struct RowPtrs16 {
  std::uint16_t* red = nullptr;
  std::uint16_t* green = nullptr;
  std::uint16_t* blue = nullptr;
};

// Every row y of [0, rows) gets row_ptrs(y) and then the function over cols
// pixels, in row pieces of about 16,384 pixels (threads 0 or less: every
// worker). Nothing for rows or cols below 1.
void map_rows_u8(const ColorRowFn& fn, int rows, int cols, const std::function<RowPtrs8(int)>& row_ptrs,
                 int threads);
void map_rows_u16(const ColorRowFn& fn, int rows, int cols, const std::function<RowPtrs16(int)>& row_ptrs,
                  int threads);
void map_rows_bytes(const ByteRowFn& fn, int rows, int cols, const std::function<RowPtrs8(int)>& row_ptrs,
                    int threads);

}  // namespace photodoc::fast

namespace photodoc::pixel_ops {

// Converts n pixels to floats (b / 255, v / 65535), calls `fn` block by
// block and writes back floor(min(x, 1) x 255 + 0.5) (65535 for 16 bits);
// negative and NaN results write 0.
void map_rgb_planes_u8(const fast::ColorRowFn& fn, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue,
                       std::size_t n);
void map_rgb_planes_u16(const fast::ColorRowFn& fn, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue,
                        std::size_t n);

// A byte function that runs `fn` (copied) through map_rgb_planes_u8.
fast::ByteRowFn byte_fn_of(const fast::ColorRowFn& fn);

}  // namespace photodoc::pixel_ops
