/*
 * Exercises the cached surface that holds a layer's converted pixels, and the plane conversion
 * that fills it. Surface tests go through ensure, then mark_dirty, then flush: ensure sets the
 * size, marks collect tiles with a box inside each, and flush converts those boxes from the
 * layer's planes and empties the set. Conversion tests call planes_to_rgba directly on one-pixel
 * layers. Rectangles are written top, left, bottom, right, so {0, 0, 300, 600} is 300 rows of 600
 * columns.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/log.h"
#include "raster-engine/compositor/layer_surface.h"
#include "raster-engine/compositor/planes_to_rgba.h"

namespace photodoc {
namespace {

// One plane is made per entry of values and filled with that entry. A negative alpha means no
// alpha plane, which leaves 0 usable as a fully clear one.
std::unique_ptr<PixelLayer> make_layer(const IRect& rect, std::vector<std::uint8_t> values,
                                       int alpha = -1) {
  auto layer = std::make_unique<PixelLayer>();
  layer->allocate_planes(rect, static_cast<std::int32_t>(values.size()), alpha >= 0, 0,
                         static_cast<std::uint8_t>(std::max(alpha, 0)));
  for (std::size_t i = 0; i < values.size(); ++i) layer->planes[i].fill(values[i]);
  return layer;
}

// Converts pixel (0, 0) alone into four RGBA bytes. A mask of -1 has all bits set and so shows all
// channels.
std::array<std::uint8_t, 4> first_pixel(const PixelLayer& layer, Mode mode, std::int32_t mask,
                                        const ColorTable* table = nullptr) {
  std::array<std::uint8_t, 4> out{};
  planes_to_rgba(layer, mode, table, 0, 0, 1, 1, out.data(), 4, mask, nullptr);
  return out;
}

TEST(LayerSurface, tiles_cover_the_rect_with_short_edges) {
  LayerSurface s;
  ASSERT_TRUE(s.ensure({0, 0, 300, 600}, false));
  // Two rows of three tiles, and a new surface starts with all six dirty.
  EXPECT_EQ(s.dirty.size(), 6u);
  s.clear_dirty();
  s.mark_dirty({1000, 1000, 1100, 1100});
  EXPECT_TRUE(s.dirty.empty());
  s.mark_dirty({290, 590, 300, 600});
  ASSERT_EQ(s.dirty.size(), 1u);
  // Keys are (column, row): column 590 falls in the third tile across, row 290 in the second one
  // down.
  EXPECT_EQ(*s.dirty.begin(), std::make_pair(2, 1));
  // An empty rectangle stands for the whole surface, not for nothing.
  s.mark_dirty({});
  EXPECT_EQ(s.dirty.size(), 6u);

  auto layer = make_layer({0, 0, 300, 600}, {1, 2, 3});
  ASSERT_TRUE(s.flush(*layer, Mode::RGB, nullptr, -1, nullptr));
  EXPECT_EQ(s.argb_row(299)[599], make_argb(255, 1, 2, 3));
  // Moving keeps the surface and its pixels; a size change by one pixel refuses.
  cairo_surface_t* before = s.surface.get();
  ASSERT_TRUE(s.ensure({10, 10, 310, 610}, false));
  EXPECT_EQ(s.surface.get(), before);
  EXPECT_TRUE(s.dirty.empty());
  auto wider = make_layer({10, 10, 310, 611}, {1, 2, 3});
  // Marked first so that the refused flush has work it could lose: the set must still hold all six
  // tiles afterwards.
  s.mark_dirty({});
  EXPECT_FALSE(s.flush(*wider, Mode::RGB, nullptr, -1, nullptr));
  EXPECT_EQ(s.dirty.size(), 6u);
}

TEST(LayerSurface, flush_converts_only_where_a_tile_was_marked) {
  auto layer = make_layer({100, 100, 400, 700}, {10, 20, 30});
  LayerSurface s;
  ASSERT_TRUE(s.ensure(layer->bounds, false));
  ASSERT_TRUE(s.flush(*layer, Mode::RGB, nullptr, -1, nullptr));
  // The whole layer changes, but only a dab in tile (1, 0) is told.
  for (auto& plane : layer->planes) plane.fill(200);
  // Marks use document coordinates, argb_row uses local ones. With the layer at (100, 100) this
  // dab covers local rows 10 to 19 and columns 300 to 309, so column 295 and row 25 keep the old
  // colour although they share its tile.
  s.mark_dirty({110, 400, 120, 410});
  ASSERT_EQ(s.dirty.size(), 1u);
  ASSERT_TRUE(s.flush(*layer, Mode::RGB, nullptr, -1, nullptr));
  EXPECT_EQ(s.argb_row(15)[305], make_argb(255, 200, 200, 200));
  EXPECT_EQ(s.argb_row(15)[295], make_argb(255, 10, 20, 30));
  EXPECT_EQ(s.argb_row(25)[305], make_argb(255, 10, 20, 30));
  EXPECT_TRUE(s.dirty.empty());
  // A tile dirty as a whole stays whole when a dab lands in it too.
  s.mark_all_dirty();
  s.mark_dirty({110, 400, 120, 410});
  ASSERT_TRUE(s.flush(*layer, Mode::RGB, nullptr, -1, nullptr));
  // Row 200, column 500 is in tile (1, 0) but far from the dab; it would still read 10, 20, 30 if
  // the dab had shrunk the tile's box.
  EXPECT_EQ(s.argb_row(200)[500], make_argb(255, 200, 200, 200));
  // Boxes of one tile unite.
  for (auto& plane : layer->planes) plane.fill(90);
  // The local boxes are pixel (0, 0) and pixel (10, 10). Their union spans rows and columns 0 to
  // 10, so (5, 5) is converted though neither mark touched it, while row 11 stays at 200.
  s.mark_dirty({100, 100, 101, 101});
  s.mark_dirty({110, 110, 111, 111});
  ASSERT_TRUE(s.flush(*layer, Mode::RGB, nullptr, -1, nullptr));
  EXPECT_EQ(s.argb_row(5)[5], make_argb(255, 90, 90, 90));
  EXPECT_EQ(s.argb_row(11)[0], make_argb(255, 200, 200, 200));
}

// Global because the sink below is a lambda without captures and can't reach a local vector.
std::vector<std::string> g_log_lines;

TEST(LayerSurface, a_flush_writes_its_timing_line_unless_the_log_is_switched_off) {
  if (std::getenv("Wexo_DIVUZ_PERF") != nullptr) GTEST_SKIP() << "Wexo_DIVUZ_PERF is set for this run";
  g_log_lines.clear();
  platform::set_log_sink([](platform::LogLevel, std::string_view line) { g_log_lines.emplace_back(line); });
  auto layer = make_layer({0, 0, 300, 600}, {1, 2, 3});
  LayerSurface s;
  ASSERT_TRUE(s.ensure(layer->bounds, false));
  const bool flushed = s.flush(*layer, Mode::RGB, nullptr, -1, nullptr);
  // Nothing dirty: no second line.
  const bool again = s.flush(*layer, Mode::RGB, nullptr, -1, nullptr);
  // The two results are held in bools and asserted after this reset, since a failing ASSERT leaves
  // the test at once and would keep the sink installed.
  platform::set_log_sink(nullptr);
  ASSERT_TRUE(flushed && again);
  ASSERT_EQ(g_log_lines.size(), 1u);
  // Comparing find with 0 tests a prefix, so the measured time that follows may vary. The size is
  // printed width first.
  EXPECT_EQ(g_log_lines[0].find("INFO [ZuvuvEzod]   LayerSurface::flush 600x300 CPU  6 tile(s)  "), 0u)
      << g_log_lines[0];
}

TEST(LayerSurface, alpha_upload_copies_the_plane) {
  LayerSurface s;
  ASSERT_TRUE(s.ensure({0, 0, 3, 5}, true));
  Plane8 plane = Plane8::allocate(3, 5, 77);
  // One column wider than the 3 x 5 plane, so the upload is refused.
  EXPECT_FALSE(s.upload_alpha(plane, {0, 0, 3, 6}));
  ASSERT_TRUE(s.upload_alpha(plane, {0, 0, 3, 5}));
  EXPECT_EQ(s.alpha_row(2)[4], 77);
  EXPECT_NE(s.snapshot(), nullptr);
}

TEST(PlanesToRgba, premultiplies_and_converts_every_mode) {
  // Colour is scaled by alpha: 100 * 128 / 255 is 50.2, stored as 50.
  EXPECT_EQ(first_pixel(*make_layer({0, 0, 1, 1}, {255, 100, 0}, 128), Mode::RGB, -1),
            (std::array<std::uint8_t, 4>{128, 50, 0, 128}));
  EXPECT_EQ(first_pixel(*make_layer({0, 0, 1, 1}, {255, 100, 0}, 0), Mode::RGB, -1),
            (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(first_pixel(*make_layer({0, 0, 1, 1}, {90}), Mode::Grayscale, -1),
            (std::array<std::uint8_t, 4>{90, 90, 90, 255}));
  ColorTable table;
  table.r[7] = 10;
  table.g[7] = 20;
  table.b[7] = 30;
  EXPECT_EQ(first_pixel(*make_layer({0, 0, 1, 1}, {7}), Mode::Indexed, -1, &table),
            (std::array<std::uint8_t, 4>{10, 20, 30, 255}));
  // No ink is paper white; neutral Lab is grey.
  const auto cmyk = first_pixel(*make_layer({0, 0, 1, 1}, {255, 255, 255, 255}), Mode::CMYK, -1);
  EXPECT_GE(cmyk[0], 240);
  EXPECT_EQ(cmyk[3], 255);
  const auto lab = first_pixel(*make_layer({0, 0, 1, 1}, {128, 128, 128}), Mode::Lab, -1);
  EXPECT_NEAR(lab[0], lab[2], 2);
  // A mode without its planes writes zeros.
  EXPECT_EQ(first_pixel(*make_layer({0, 0, 1, 1}, {1, 2}), Mode::RGB, -1),
            (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST(PlanesToRgba, channel_mask_shows_one_channel_as_grey_or_neutralises_hidden_ones) {
  const auto rgb = make_layer({0, 0, 1, 1}, {10, 20, 30});
  // Bit i of the mask stands for plane i. A single set bit shows that plane as grey, two bits
  // leave the hidden blue at 0, and a mask of 0 acts like a full one.
  EXPECT_EQ(first_pixel(*rgb, Mode::RGB, 0b010), (std::array<std::uint8_t, 4>{20, 20, 20, 255}));
  EXPECT_EQ(first_pixel(*rgb, Mode::RGB, 0b011), (std::array<std::uint8_t, 4>{10, 20, 0, 255}));
  EXPECT_EQ(first_pixel(*rgb, Mode::RGB, 0), (std::array<std::uint8_t, 4>{10, 20, 30, 255}));
  // Lab with a hidden b reads it as 128: the same as a neutral b plane.
  const auto hidden = first_pixel(*make_layer({0, 0, 1, 1}, {200, 150, 0}), Mode::Lab, 0b011);
  EXPECT_EQ(hidden, first_pixel(*make_layer({0, 0, 1, 1}, {200, 150, 128}), Mode::Lab, -1));
  // CMYK with hidden inks reads them as no ink.
  const auto inks = first_pixel(*make_layer({0, 0, 1, 1}, {0, 0, 0, 0}), Mode::CMYK, 0b0001);
  EXPECT_EQ(inks[0], inks[1]);  // one channel shown: grey of cyan's value
  const auto two = first_pixel(*make_layer({0, 0, 1, 1}, {0, 0, 0, 0}), Mode::CMYK, 0b0011);
  EXPECT_EQ(two, first_pixel(*make_layer({0, 0, 1, 1}, {0, 0, 255, 255}), Mode::CMYK, -1));
}

}  // namespace
}  // namespace photodoc
