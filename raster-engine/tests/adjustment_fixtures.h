#pragma once

// Documents for the adjustment tests: one pixel layer whose planes hold
// distinct patterns (in 16 bits with low bytes of their own), a History, and
// a way to run an edit with every band loop on one worker.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/worker_pool.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::testing {

// 8-bit sample of plane p at (y, x): every value occurs in a 16 x 16 block.
inline std::uint8_t pattern8(int p, int y, int x) { return static_cast<std::uint8_t>(x * 7 + y * 16 * 11 + p * 50); }
// 16-bit sample: coprime steps spread the values over the whole range.
inline std::uint16_t pattern16(int p, int y, int x) {
  return static_cast<std::uint16_t>(x * 1789 + y * 4099 * 3 + p * 12345);
}

// A `rows` x `cols` document of `mode` at `depth` bits with its History;
// Indexed documents get a colour table whose three tables differ.
struct AdjustScene {
  std::unique_ptr<DivuzDocument> doc;
  History history;
  std::uint64_t id = 0;

  AdjustScene(Mode mode, int depth, int rows = 48, int cols = 64) {
    doc = DivuzDocument::create(mode, rows, cols, false);
    id = doc->active_layer;
    PixelLayer& px = layer();
    for (std::size_t p = 0; p < px.planes.size(); ++p)
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) px.planes[p].row(y)[x] = pattern8(static_cast<int>(p), y, x);
    if (mode == Mode::Bitmap)
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) px.planes[0].row(y)[x] = (x + y) % 3 == 0 ? 255 : 0;
    if (mode == Mode::Indexed)
      for (int k = 0; k < 256; ++k) {
        doc->color_table.r[k] = static_cast<std::uint8_t>(k);
        doc->color_table.g[k] = static_cast<std::uint8_t>(255 - k);
        doc->color_table.b[k] = static_cast<std::uint8_t>(k / 2 + 64);
      }
    if (depth == 16) {
      convert_depth(*doc, 16);
      for (std::size_t p = 0; p < px.deep_planes.size(); ++p)
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < cols; ++x) px.deep_planes[p].row(y)[x] = pattern16(static_cast<int>(p), y, x);
      px.proxy_from_deep({0, 0, rows, cols});
    }
  }

  PixelLayer& layer() { return *static_cast<PixelLayer*>(doc->layers.find(id)); }
};

using Rgb = std::array<int, 3>;

// One 8-bit pixel through an adjustment's row operation (params, red row,
// green row, blue row, count).
template <class Params>
Rgb one_pixel(void (*row)(const Params&, std::uint8_t*, std::uint8_t*, std::uint8_t*, std::size_t),
              const Params& params, Rgb in) {
  std::uint8_t r = static_cast<std::uint8_t>(in[0]), g = static_cast<std::uint8_t>(in[1]),
               b = static_cast<std::uint8_t>(in[2]);
  row(params, &r, &g, &b, 1);
  return {r, g, b};
}

// Runs `edit` inside a pool band, where every nested band loop runs on the
// calling thread: the edit sees a single worker.
template <class Edit>
void on_one_worker(Edit&& edit) {
  platform::parallel_for(0, 2, [&](int first, int) {
    if (first == 0) edit();
  });
}

}  // namespace photodoc::testing
