// Content-Aware synthesis and its channel command, Defringe, and pattern
// definition and pattern fill layers.
#include "raster-engine/edits/content_aware_fill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "raster-engine/edits/defringe.h"
#include "raster-engine/edits/pattern.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;
using testing::at;
using testing::layered_doc;

// A hole mask in which each pixel is to be filled.
Plane8 full_hole(std::int32_t rows, std::int32_t cols) { return Plane8::allocate(rows, cols, 255); }

TEST(SynthesizeFill, flat_plane_fills_with_its_colour_and_only_the_hole_is_written) {
  Plane8 flat = Plane8::allocate(40, 40, 77);
  Plane8 hole = Plane8::allocate(6, 8, 0);
  // The outermost ring of the 6 x 8 mask stays 0, so the test can tell filled pixels from those
  // inside the hole's rectangle that must be left alone.
  hole.fill_rect({1, 1, 5, 7}, 255);
  std::vector<Plane8> out;
  std::string error;
  // The result has the size of the hole's rectangle, not of the source plane, and is indexed from
  // the rectangle's corner. Pixels outside the mask are expected to be 0 there rather than a copy
  // of the source.
  ASSERT_TRUE(synthesize_fill({&flat}, nullptr, {0, 0, 40, 40}, {10, 10, 16, 18}, hole, out, &error)) << error;
  ASSERT_EQ(out.size(), 1u);
  for (std::int32_t r = 0; r < 6; ++r)
    for (std::int32_t c = 0; c < 8; ++c) EXPECT_EQ(at(out[0], r, c), at(hole, r, c) ? 77 : 0) << r << "," << c;
}

TEST(SynthesizeFill, gradient_hole_is_close_to_the_gradient_and_repeatable) {
  // A horizontal ramp with a 12 x 12 hole; the fill follows the ramp.
  Plane8 ramp = Plane8::allocate(64, 64, 0);
  // The last column gives 63 * 3 + 20 = 209, so the ramp never wraps in 8 bits.
  for (std::int32_t r = 0; r < 64; ++r)
    for (std::int32_t c = 0; c < 64; ++c) ramp.row(r)[c] = static_cast<std::uint8_t>(c * 3 + 20);
  const IRect hole_rect{26, 26, 38, 38};
  const Plane8 hole = full_hole(12, 12);
  std::vector<Plane8> first;
  std::vector<Plane8> second;
  ASSERT_TRUE(synthesize_fill({&ramp}, nullptr, {0, 0, 64, 64}, hole_rect, hole, first, nullptr));
  ASSERT_TRUE(synthesize_fill({&ramp}, nullptr, {0, 0, 64, 64}, hole_rect, hole, second, nullptr));
  for (std::int32_t r = 0; r < 12; ++r)
    for (std::int32_t c = 0; c < 12; ++c) {
      // Column c of the result is column c + 26 of the ramp, so the expected values run from 98 to
      // 131. The tolerance of 3 is the difference between two neighbouring columns.
      const int expected = (c + 26) * 3 + 20;
      EXPECT_LE(std::abs(at(first[0], r, c) - expected), 3) << r << "," << c;
      // Both runs got the same input, so a synthesis that depended on changing random numbers
      // would fail here.
      ASSERT_EQ(at(first[0], r, c), at(second[0], r, c));
    }
}

TEST(SynthesizeFill, transparent_pixels_are_never_sources) {
  // Left half 200 but transparent, right half 50 and opaque.
  Plane8 plane = Plane8::allocate(30, 30, 50);
  Plane8 alpha = Plane8::allocate(30, 30, 255);
  plane.fill_rect({0, 0, 30, 15}, 200);
  alpha.fill_rect({0, 0, 30, 15}, 0);
  std::vector<Plane8> out;
  // The hole starts at column 15, right beside the transparent half. The 200s are its direct
  // neighbours on the left, and a single one used as a source would show up against the expected
  // 50.
  ASSERT_TRUE(synthesize_fill({&plane}, &alpha, {0, 0, 30, 30}, {12, 15, 16, 19}, full_hole(4, 4), out, nullptr));
  for (std::int32_t r = 0; r < 4; ++r)
    for (std::int32_t c = 0; c < 4; ++c) EXPECT_EQ(at(out[0], r, c), 50);
}

TEST(SynthesizeFill, refuses_inputs_that_do_not_fit) {
  Plane8 plane = Plane8::allocate(10, 10, 1);
  Plane8 wrong = Plane8::allocate(9, 10, 1);
  std::vector<Plane8> out;
  struct Case {
    std::vector<const Plane8*> planes;
    const Plane8* alpha;
    IRect hole_rect;
    Plane8 hole;
    const char* sentence;
  };
  // Each row breaks one condition and keeps the others in order, so the sentence names that
  // condition. The bounds are always 10 x 10: the wrong plane is one row short, and the 3 x 2 hole
  // does not fit its 2 x 2 rectangle. In the last row the hole covers the whole plane and leaves
  // no source.
  Case cases[] = {
      {{}, nullptr, {1, 1, 3, 3}, full_hole(2, 2), "no planes to synthesize from"},
      {{&wrong}, nullptr, {1, 1, 3, 3}, full_hole(2, 2), "the planes do not match their bounds"},
      {{&plane}, &wrong, {1, 1, 3, 3}, full_hole(2, 2), "the alpha plane does not match the bounds"},
      {{&plane}, nullptr, {1, 1, 3, 3}, full_hole(3, 2), "the hole does not match its rect"},
      {{&plane}, nullptr, {1, 1, 3, 3}, Plane8::allocate(2, 2, 0), "the selection has no pixel to fill"},
      {{&plane}, nullptr, {0, 0, 10, 10}, full_hole(10, 10), "nothing around the selection to sample from"},
  };
  for (Case& c : cases) {
    std::string error;
    EXPECT_FALSE(synthesize_fill(c.planes, c.alpha, {0, 0, 10, 10}, c.hole_rect, c.hole, out, &error));
    EXPECT_EQ(error, c.sentence);
    // The same vector is passed to each call, so this also shows that no refusal leaves partial
    // planes in it.
    EXPECT_TRUE(out.empty());
  }
}

TEST(FillContentAware, channel_fill_is_one_step_inside_the_selection) {
  auto doc = layered_doc(Mode::RGB, 30, 30);
  History history;
  AlphaChannel channel;
  channel.plane = Plane8::allocate(30, 30, 90);
  // A 4 x 4 patch of 250 on a flat 90. The selection set later reaches one pixel beyond it on each
  // side, so nothing but 90 remains outside to sample from and the result is exact.
  channel.plane.fill_rect({10, 10, 14, 14}, 250);
  doc->alpha_channels.push_back(std::move(channel));
  const EditTarget target = make_edit_target(kAlphaChannelTarget, 0);
  std::string error;
  // Layer id 0 is enough here because the target is an alpha channel, not a plane of a layer.
  EXPECT_FALSE(fill_content_aware(*doc, history, 0, target, 255, "Fill", &error, true));
  EXPECT_EQ(error, "Fill: Content-Aware needs a selection");
  doc->selection.bounds = {9, 9, 15, 15};
  EXPECT_FALSE(fill_content_aware(*doc, history, 0, make_edit_target(kAlphaChannelTarget, 3), 255, "Fill", &error,
                                  true));
  EXPECT_EQ(error, "the targeted channel no longer exists");
  ASSERT_TRUE(fill_content_aware(*doc, history, 0, target, 255, "Fill", &error, true)) << error;
  // A reference, so the checks after the fill and after the undo read the channel's current pixels
  // through it.
  const Plane8& p = doc->alpha_channels[0].plane;
  EXPECT_EQ(at(p, 12, 12), 90);
  EXPECT_EQ(at(p, 20, 20), 90);
  // The two refused calls above left no step, so the list holds the one successful fill.
  EXPECT_EQ(history.labels(), std::vector<std::string>{"Fill"});
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(at(p, 12, 12), 250);
}

// A layer whose colour is red in an opaque 20 x 20 core and green in a
// half-transparent ring around it.
PixelLayer* haloed_layer(DivuzDocument& doc, const IRect& bounds) {
  // The layer starts out green and fully transparent. The loop then makes a 24 x 24 square visible
  // and paints its inner 20 x 20 red, which leaves a green band 2 pixels wide at alpha 120.
  PixelLayer* layer = add_pixels(doc, "Cut out", bounds, {0, 255, 0}, 0);
  const IRect ring{10, 10, 34, 34};
  const IRect core{12, 12, 32, 32};
  for (std::int32_t r = ring.top; r < ring.bottom; ++r)
    for (std::int32_t c = ring.left; c < ring.right; ++c) {
      const bool in_core = r >= core.top && r < core.bottom && c >= core.left && c < core.right;
      // The ring and the core are in canvas coordinates, while the planes are indexed from the
      // layer's own corner.
      const std::int32_t lr = r - bounds.top;
      const std::int32_t lc = c - bounds.left;
      layer->alpha->row(lr)[lc] = in_core ? 255 : 120;
      if (in_core) {
        layer->planes[0].row(lr)[lc] = 255;
        layer->planes[1].row(lr)[lc] = 0;
      }
    }
  return layer;
}

TEST(Defringe, fringe_takes_the_core_colour_and_alpha_stays) {
  struct Case {
    std::int32_t width;
    bool accepted;
    const char* sentence;
  };
  // The core is 20 pixels wide. A width of 1 leaves plenty of it, 64 is within the accepted range
  // but leaves none, and 65 and 0 are outside the range and are refused for that reason.
  const Case cases[] = {
      {1, true, ""},
      {64, false, "Defringe: 'Cut out' has no opaque core wider than the width"},
      {65, false, "Defringe: width must be 1 \u2026 64"},
      {0, false, "Defringe: width must be 1 \u2026 64"},
  };
  for (const Case& c : cases) {
    auto doc = layered_doc(Mode::RGB, 44, 44);
    History history;
    PixelLayer* layer = haloed_layer(*doc, {0, 0, 44, 44});
    const Plane8 before = layer->alpha->clone();
    std::string error;
    EXPECT_EQ(defringe(*doc, history, layer->id, c.width, &error), c.accepted) << c.width;
    EXPECT_EQ(error, c.sentence);
    if (!c.accepted) {
      EXPECT_TRUE(history.labels().empty());
      continue;
    }
    // Row 10 is in the band, two rows above the core's first row 12, and it still takes the red at
    // width 1.
    EXPECT_EQ(at(layer->planes[0], 10, 20), 255) << "ring pixel took the core's red";
    EXPECT_EQ(at(layer->planes[1], 10, 20), 0);
    EXPECT_EQ(at(layer->planes[1], 2, 2), 255) << "transparent pixels keep their colour";
    // Compared row by row over the 44 pixels, so that padding between rows would not count.
    for (std::int32_t r = 0; r < 44; ++r)
      ASSERT_EQ(std::memcmp(layer->alpha->row(r), before.row(r), 44), 0) << r;
  }
}

TEST(Defringe, sixty_four_keeps_a_wide_core_and_refuses_layers_off_the_canvas) {
  auto doc = layered_doc(Mode::RGB, 300, 300);
  History history;
  PixelLayer* layer = add_pixels(*doc, "Wide", {0, 0, 300, 300}, {9, 9, 9}, 0);
  // The opaque square is 280 pixels wide. Taking 64 off each side leaves 152, so the largest width
  // still finds a core.
  layer->alpha->fill_rect({10, 10, 290, 290}, 255);
  layer->planes[0].fill_rect({140, 140, 160, 160}, 200);
  std::string error;
  ASSERT_TRUE(defringe(*doc, history, layer->id, 64, &error)) << error;
  EXPECT_EQ(history.undo_label(), "Defringe");

  PixelLayer* away = add_pixels(*doc, "Away", {400, 400, 420, 420}, {1, 1, 1}, 255);
  EXPECT_FALSE(defringe(*doc, history, away->id, 3, &error));
  EXPECT_EQ(error, "Defringe: 'Away' lies outside the canvas");
  // The Background stands for a layer without an alpha plane, which has no fringe to clean.
  EXPECT_FALSE(defringe(*doc, history, doc->background_layer()->id, 3, &error));
  EXPECT_EQ(error, "Defringe needs a layer with transparency");
}

TEST(Patterns, define_takes_colour_only_and_names_a_missed_layer) {
  auto doc = layered_doc(Mode::RGB, 20, 20);
  PixelLayer* layer = add_pixels(*doc, "Spot", {5, 5, 10, 10}, {10, 20, 30}, 128);
  Pattern tile;
  std::string error;
  EXPECT_FALSE(define_pattern(*doc, layer->id, tile, &error));
  EXPECT_EQ(error, "Define Pattern: no selection");
  doc->selection.bounds = {12, 12, 15, 15};
  EXPECT_FALSE(define_pattern(*doc, layer->id, tile, &error));
  EXPECT_EQ(error, "Define Pattern: the selection does not touch 'Spot'");
  // The tile is the part of the selection that the layer covers. Rows 3 to 7 meet rows 5 to 10 in
  // 5 to 7, and columns 3 to 12 meet 5 to 10 in 5 to 10, which gives 2 rows and 5 columns.
  doc->selection.bounds = {3, 3, 7, 12};
  ASSERT_TRUE(define_pattern(*doc, layer->id, tile, &error)) << error;
  EXPECT_EQ(tile.rows, 2);
  EXPECT_EQ(tile.cols, 5);
  EXPECT_FALSE(tile.alpha);
  // The layer is half transparent at 128, yet the tile keeps the full 30: the colour is taken as
  // stored and not weighted by alpha.
  EXPECT_EQ(at(tile.planes[2], 1, 4), 30);
}

TEST(Patterns, fill_layer_tiles_from_the_origin_and_masks_by_the_selection) {
  Pattern tile;
  tile.mode = Mode::RGB;
  tile.rows = 3;
  tile.cols = 2;
  for (int k = 0; k < 3; ++k) {
    tile.planes.push_back(Plane8::allocate(3, 2, 0));
    // The value 100 * k + 10 * r + c differs for each plane, row and column and ends at 221, so a
    // wrong offset or swapped plane cannot go unnoticed.
    for (std::int32_t r = 0; r < 3; ++r)
      for (std::int32_t c = 0; c < 2; ++c) tile.planes[k].row(r)[c] = static_cast<std::uint8_t>(100 * k + 10 * r + c);
  }
  auto doc = layered_doc(Mode::RGB, 7, 5);
  History history;
  std::string error;
  // An empty name makes the command choose a numbered one. The returned id is 0 when it refuses,
  // as the last checks show.
  const std::uint64_t id = new_pattern_fill_layer(*doc, history, tile, "", 0, &error);
  ASSERT_NE(id, 0u) << error;
  const auto& layer = *static_cast<PixelLayer*>(doc->layers.find(id));
  EXPECT_EQ(layer.name, "Pattern Fill 1");
  EXPECT_EQ(doc->active_layer, id);
  EXPECT_FALSE(layer.mask);
  // Row 6 is 0 modulo 3 and column 4 is 0 modulo 2, so this pixel repeats the tile's first one. In
  // the next check, row 5 and column 3 fall on tile row 2 and column 1, giving 121.
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(at(layer.planes[k], 6, 4), at(tile.planes[k], 0, 0)) << k;
  EXPECT_EQ(at(layer.planes[1], 5, 3), 100 + 20 + 1);

  // With a selection present the command turns it into the new layer's mask and clears it. Both
  // belong to one step, so a single undo removes the layer and brings the selection back.
  doc->selection.bounds = {1, 1, 3, 3};
  const std::uint64_t masked = new_pattern_fill_layer(*doc, history, tile, "Tiles", 0, &error);
  ASSERT_NE(masked, 0u) << error;
  const auto& second = *static_cast<PixelLayer*>(doc->layers.find(masked));
  ASSERT_TRUE(second.mask);
  EXPECT_EQ(at(second.mask->plane, 2, 2), 255);
  EXPECT_EQ(at(second.mask->plane, 4, 4), 0);
  EXPECT_TRUE(doc->selection.bounds.empty());
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(doc->selection.bounds, (IRect{1, 1, 3, 3}));
  EXPECT_EQ(doc->layers.find(masked), nullptr);

  auto indexed = layered_doc(Mode::Indexed, 4, 4);
  EXPECT_EQ(new_pattern_fill_layer(*indexed, history, tile, "", 0, &error), 0u);
  EXPECT_EQ(error, "Indexed documents hold a single Background layer; convert the mode first");
  EXPECT_EQ(new_pattern_fill_layer(*doc, history, Pattern{}, "", 0, &error), 0u);
  EXPECT_EQ(error, "New Fill Layer: no pattern defined");
}

}  // namespace
}  // namespace photodoc
