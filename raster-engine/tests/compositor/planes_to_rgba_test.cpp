/*
 * Compares planes_to_argb32 with a plain per-pixel calculation over noise-filled layers, for each
 * mix of RGB or grey and opaque or transparent. Short widths and shifted starts are what exercise
 * the leftover pixels around block-wise row code.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster-engine/compositor/planes_to_rgba.h"

namespace photodoc {
namespace {

// Rows of every width up to a few vector blocks, read from odd columns, equal
// the words packed one pixel at a time, opaque and with transparency, for RGB
// and grey planes.
TEST(PlanesToRgba, argb_rows_of_any_width_and_start_equal_pixels_packed_one_by_one) {
  constexpr std::int32_t kRows = 3, kCols = 83;
  // A fixed seed makes each run use the same pixels, and the top byte is taken because the low
  // bits of such a generator repeat quickly.
  std::uint32_t noise = 7;
  const auto next = [&] {
    noise = noise * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(noise >> 24);
  };
  for (const bool transparent : {false, true}) {
    for (const std::int32_t channels : {3, 1}) {
      PixelLayer layer;
      layer.allocate_planes({0, 0, kRows, kCols}, channels, transparent, 0, 255);
      for (auto& plane : layer.planes)
        for (std::int32_t y = 0; y < kRows; ++y)
          for (std::int32_t x = 0; x < kCols; ++x) plane.row(y)[x] = next();
      if (transparent)
        for (std::int32_t y = 0; y < kRows; ++y)
          for (std::int32_t x = 0; x < kCols; ++x) layer.alpha->row(y)[x] = next();
      const Mode mode = channels == 3 ? Mode::RGB : Mode::Grayscale;
      for (std::int32_t x = 0; x < 5; ++x) {
        for (std::int32_t width = 1; x + width <= kCols; ++width) {
          // The filler makes a pixel that was never written stand out.
          std::vector<Argb32> out(static_cast<std::size_t>(width) * 2, 0xDEADBEEFu);
          planes_to_argb32(layer, mode, nullptr, x, 1, width, 2, out.data(), static_cast<std::size_t>(width), -1,
                           nullptr);
          // The output begins at layer row 1, hence y - 1 in the index below.
          for (std::int32_t y = 1; y < 3; ++y) {
            for (std::int32_t i = 0; i < width; ++i) {
              const std::uint32_t r = layer.planes[0].row(y)[x + i];
              const std::uint32_t g = layer.planes[channels == 3 ? 1 : 0].row(y)[x + i];
              const std::uint32_t b = layer.planes[channels == 3 ? 2 : 0].row(y)[x + i];
              const std::uint32_t a = transparent ? layer.alpha->row(y)[x + i] : 255u;
              // Colours are premultiplied with rounding: 200 at alpha 128 gives 100, and alpha 255
              // changes nothing.
              const Argb32 want = make_argb(a, (r * a + 127) / 255, (g * a + 127) / 255, (b * a + 127) / 255);
              ASSERT_EQ(out[static_cast<std::size_t>((y - 1) * width + i)], want)
                  << "transparent " << transparent << ", channels " << channels << ", from " << x << ", width "
                  << width << ", pixel " << i;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace photodoc
