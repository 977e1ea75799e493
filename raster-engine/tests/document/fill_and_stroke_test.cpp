// Fill and Stroke on pixel layers: the colour bytes of every source per
// mode, the blend and opacity arithmetic, growth and undo, patterns adapted
// to other modes, stroke bands and their placement, 16-bit twins.
#include "raster-engine/edits/fill_and_stroke.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;
using testing::at;
using testing::layered_doc;

// Takes document coordinates and subtracts the layer's current origin, so it still reads the right
// pixel after a fill has grown the layer. There is no range check: the point must lie within the
// layer's bounds.
std::uint8_t bytes_of(const PixelLayer& layer, std::size_t k, std::int32_t row, std::int32_t col) {
  return layer.planes[k].row(row - layer.bounds.top)[col - layer.bounds.left];
}

TEST(FillSelection, gray_sources_take_each_modes_own_bytes) {
  struct Case {
    Mode mode;
    std::uint8_t source;
    std::array<std::uint8_t, 4> expected;  // per plane; unused planes 0
  };
  // CMYK bytes run inverted, 255 meaning no ink, so black is full K alone and 50 % gray is K at
  // 128. Lab keeps its two colour planes at the neutral 128 and varies only the first. Bitmap has
  // no middle value, and 50 % gray lands on white.
  const Case cases[] = {
      {Mode::RGB, kFillGray50, {128, 128, 128, 0}},
      {Mode::Grayscale, kFillWhite, {255, 0, 0, 0}},
      {Mode::Bitmap, kFillGray50, {255, 0, 0, 0}},
      {Mode::Bitmap, kFillBlack, {0, 0, 0, 0}},
      {Mode::CMYK, kFillBlack, {255, 255, 255, 0}},
      {Mode::CMYK, kFillGray50, {255, 255, 255, 128}},
      {Mode::Lab, kFillGray50, {128, 128, 128, 0}},
      {Mode::Lab, kFillBlack, {0, 128, 128, 0}},
      // Entries 2 (90, 90, 90) and 3 (160, 160, 160): 128 is nearer 160.
      {Mode::Indexed, kFillGray50, {3, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto doc = layered_doc(c.mode, 6, 6);
    if (c.mode == Mode::Indexed) {
      doc->color_table = ColorTable{};
      // The other entries become white, 127 away from 128, so they cannot win against entry 3 at a
      // distance of 32 or entry 2 at 38.
      for (int i = 0; i < 256; ++i) doc->color_table.r[i] = doc->color_table.g[i] = doc->color_table.b[i] = 255;
      const std::uint8_t grays[] = {0, 30, 90, 160};
      for (int i = 0; i < 4; ++i) doc->color_table.r[i] = doc->color_table.g[i] = doc->color_table.b[i] = grays[i];
    }
    History history;
    // Rows 1 to 2 and columns 1 to 3: pixel (2, 2) is inside and (4, 4) is outside.
    doc->selection.bounds = {1, 1, 3, 4};
    FillOptions options;
    options.source = c.source;
    std::string error;
    ASSERT_TRUE(fill_selection(*doc, history, doc->active_layer, options, &error)) << error;
    const PixelLayer& layer = *doc->background_layer();
    for (std::size_t k = 0; k < layer.planes.size(); ++k) {
      EXPECT_EQ(bytes_of(layer, k, 2, 2), c.expected[k]) << mode_name(c.mode) << " plane " << k;
      // Compares two pixels that both lie outside the selection, which works because the fixture's
      // background starts out uniform.
      EXPECT_EQ(bytes_of(layer, k, 4, 4), at(layer.planes[k], 5, 5)) << "outside the selection";
    }
    EXPECT_EQ(history.undo_label(), "Fill");
  }
}

// Checks the blend arithmetic on a single gray plane, where each expected byte can be worked out
// by hand.
TEST(FillSelection, modes_and_opacity_blend_as_the_painter_does) {
  struct Case {
    int mode;
    int opacity;
    std::uint8_t expected;  // over 200 with source 100
  };
  // Multiply of 100 over 200: 78; at 37 % (opacity 94): (94·78 + 161·200 + 127) / 255.
  const Case cases[] = {
      {kPaintNormal, 255, 100},
      {kPaintMultiply, 255, 78},
      {kPaintMultiply, 94, static_cast<std::uint8_t>((94 * 78 + 161 * 200 + 127) / 255)},
      {kPaintDarkenOnly, 255, 100},
      {kPaintLightenOnly, 255, 200},
      {8, 255, 100},
  };
  for (const Case& c : cases) {
    auto doc = layered_doc(Mode::Grayscale, 4, 4);
    doc->background_layer()->planes[0].fill(200);
    History history;
    FillOptions options;
    // The source is left at its default, which paints color_a; a gray document reads just the
    // first byte.
    options.color_a[0] = 100;
    options.mode = static_cast<std::uint8_t>(c.mode);
    options.opacity = static_cast<std::uint8_t>(c.opacity);
    ASSERT_TRUE(fill_selection(*doc, history, doc->active_layer, options, nullptr));
    EXPECT_EQ(at(doc->background_layer()->planes[0], 3, 3), c.expected) << c.mode << " at " << c.opacity;
  }
}

// With no selection the fill covers the whole canvas, so a layer smaller than the canvas has to
// grow first. One undo must take back both the growth and the pixels.
TEST(FillSelection, without_selection_grows_a_small_layer_and_undo_restores_it) {
  auto doc = layered_doc(Mode::RGB, 20, 30);
  History history;
  PixelLayer* layer = add_pixels(*doc, "Small", {5, 5, 10, 10}, {10, 20, 30}, 255);
  FillOptions options;
  options.source = kFillBackground;
  options.color_b[0] = 7;
  options.color_b[1] = 8;
  options.color_b[2] = 9;
  std::string error;
  ASSERT_TRUE(fill_selection(*doc, history, layer->id, options, &error)) << error;
  EXPECT_TRUE(layer->bounds.contains({0, 0, 20, 30}));
  // The far corner (19, 29) and the origin both lay outside the old 5 x 5 layer, so these bytes
  // exist only if the planes were enlarged.
  EXPECT_EQ(bytes_of(*layer, 2, 19, 29), 9);
  EXPECT_EQ(bytes_of(*layer, 0, 0, 0), 7);
  ASSERT_TRUE(history.undo(*doc));
  // The layer pointer from before the fill is still used here, so fill and undo have to change the
  // layer in place and not replace the object.
  EXPECT_EQ(layer->bounds, (IRect{5, 5, 10, 10}));
  // Plane coordinates this time: (0, 0) is document pixel (5, 5) again once the old bounds are
  // back, and 20 is its old green.
  EXPECT_EQ(at(layer->planes[1], 0, 0), 20);
}

TEST(FillSelection, preserve_transparency_keeps_alpha_and_refusals_change_nothing) {
  auto doc = layered_doc(Mode::RGB, 8, 8);
  History history;
  PixelLayer* layer = add_pixels(*doc, "Half", {0, 0, 8, 8}, {0, 0, 0}, 0);
  // The left four columns become opaque and the right four stay transparent, so columns 2 and 6
  // stand for the two cases.
  layer->alpha->fill_rect({0, 0, 8, 4}, 255);
  FillOptions options;
  options.color_a[0] = 255;
  options.preserve_transparency = 1;
  // The colour must reach the opaque half while alpha keeps both of its values; a normal fill
  // would have made column 6 opaque as well.
  ASSERT_TRUE(fill_selection(*doc, history, layer->id, options, nullptr));
  EXPECT_EQ(at(layer->planes[0], 2, 2), 255);
  EXPECT_EQ(at(*layer->alpha, 2, 6), 0);
  EXPECT_EQ(at(*layer->alpha, 2, 2), 255);

  struct Refusal {
    std::uint8_t source;
    Mode mode;
    bool selected;
    const char* sentence;
  };
  // Each row breaks one rule. The pattern row leaves options.pattern unset, and the Indexed row
  // does have a selection, so that its refusal comes from the mode and not from the missing
  // selection.
  const Refusal refusals[] = {
      {kFillPattern, Mode::RGB, true, "Fill: no pattern defined"},
      {kFillContentAware, Mode::RGB, false, "Fill: Content-Aware needs a selection"},
      {kFillContentAware, Mode::Indexed, true, "Fill: Content-Aware is not available in Bitmap or Indexed Color mode"},
  };
  for (const Refusal& r : refusals) {
    auto d = layered_doc(r.mode, 8, 8);
    History h;
    if (r.selected) d->selection.bounds = {1, 1, 4, 4};
    FillOptions o;
    o.source = r.source;
    std::string error;
    EXPECT_FALSE(fill_selection(*d, h, d->active_layer, o, &error));
    EXPECT_EQ(error, r.sentence);
    // A refused fill must leave no step behind, or the user would find an undo entry that does
    // nothing.
    EXPECT_TRUE(h.labels().empty());
  }
}

TEST(FillSelection, patterns_tile_from_the_canvas_origin_and_convert_to_the_document) {
  // A 2 x 3 RGB tile of pure red, green and blue columns over white rows.
  Pattern tile;
  tile.mode = Mode::RGB;
  tile.rows = 2;
  tile.cols = 3;
  // The planes start at 255, so row 1 stays white; the loop below rewrites row 0 only, leaving 255
  // in the plane whose index equals the column.
  for (int k = 0; k < 3; ++k) tile.planes.push_back(Plane8::allocate(2, 3, 255));
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k) tile.planes[k].row(0)[c] = k == c ? 255 : 0;

  auto rgb = layered_doc(Mode::RGB, 5, 7);
  History history;
  FillOptions options;
  options.source = kFillPattern;
  // The options hold a pointer, so the tile has to outlive the fill calls that use it, here for
  // three documents.
  options.pattern = &tile;
  std::string error;
  ASSERT_TRUE(fill_selection(*rgb, history, rgb->active_layer, options, &error)) << error;
  const PixelLayer& layer = *rgb->background_layer();
  // Tiling is a plain modulo from the canvas origin: pixel (2, 4) takes tile pixel (0, 1), green,
  // and (3, 5) takes (1, 2), white. The size 5 x 7 is no multiple of 2 x 3, so cut-off tiles at
  // the right and bottom are covered too.
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 7; ++x)
      for (std::size_t k = 0; k < 3; ++k)
        ASSERT_EQ(at(layer.planes[k], y, x), at(tile.planes[k], y % 2, x % 3)) << y << "," << x << " plane " << k;

  // Only the order of the three grays is checked, not their exact values, so the conversion
  // weights may change without breaking this test.
  auto gray = layered_doc(Mode::Grayscale, 4, 6);
  ASSERT_TRUE(fill_selection(*gray, history, gray->active_layer, options, &error)) << error;
  const Plane8& g = gray->background_layer()->planes[0];
  EXPECT_EQ(at(g, 1, 1), 255);  // white row
  EXPECT_GT(at(g, 0, 1), at(g, 0, 0));  // green is lighter than red
  EXPECT_GT(at(g, 0, 0), at(g, 0, 2));  // red is lighter than blue

  // CMYK takes foreign pixels only by the clipboard's rules, which refuse
  // RGB: the sentence passes on and nothing changes.
  auto cmyk = layered_doc(Mode::CMYK, 4, 6);
  // A fresh history is needed because the shared one already holds the two successful fills, and
  // the check for no labels would fail on it.
  History cmyk_history;
  EXPECT_FALSE(fill_selection(*cmyk, cmyk_history, cmyk->active_layer, options, &error));
  EXPECT_EQ(error, "cannot paste RGB pixels into a CMYK document; convert the document first");
  EXPECT_TRUE(cmyk_history.labels().empty());
}

TEST(StrokeSelection, bands_lie_inside_centred_or_outside_the_outline) {
  struct Case {
    std::int32_t width;
    std::int32_t location;
    std::int32_t first;  // first painted column along the middle row
    std::int32_t last;   // last painted column left of the centre
  };
  // Selection columns 10..29 on a 40-wide row.
  const Case cases[] = {
      {5, 1, 7, 11},   // centred: 3 out, 2 in
      {4, 1, 8, 11},   // centred even: 2 out, 2 in
      {5, 0, 10, 14},  // inside
      {5, 2, 5, 9},    // outside
      {0, 2, 9, 9},    // width 0 counts as 1
  };
  for (const Case& c : cases) {
    auto doc = layered_doc(Mode::Grayscale, 40, 40);
    History history;
    // The square selection lies symmetrically on the canvas, which lets the same numbers serve for
    // the left and the top edge.
    doc->selection.bounds = {10, 10, 30, 30};
    const std::uint8_t black[4] = {0, 0, 0, 0};
    std::string error;
    ASSERT_TRUE(stroke_selection(*doc, history, doc->active_layer, c.width, c.location, black, 255, 0, &error))
        << error;
    const Plane8& p = doc->background_layer()->planes[0];
    // Stops at the centre, so the walk along row 20 meets the left band and never the right one.
    for (std::int32_t x = 0; x < 20; ++x) {
      const bool painted = x >= c.first && x <= c.last;
      EXPECT_EQ(at(p, 20, x), painted ? 0 : 255) << "width " << c.width << " location " << c.location << " x " << x;
      // Swapping row and column must give the same byte; a band that treats the two axes
      // differently fails here.
      EXPECT_EQ(at(p, x, 20), at(p, 20, x)) << "top and left edges alike";
    }
    EXPECT_EQ(history.undo_label(), "Stroke");
  }
}

// The calls run in the order of the checks, and each one clears the obstacle that stopped the call
// before it.
TEST(StrokeSelection, refuses_without_selection_colour_or_layer_under_the_band) {
  auto doc = layered_doc(Mode::RGB, 40, 40);
  History history;
  PixelLayer* small = add_pixels(*doc, "Corner", {0, 0, 5, 5}, {1, 2, 3});
  const std::uint8_t colour[4] = {9, 9, 9, 0};
  std::string error;
  EXPECT_FALSE(stroke_selection(*doc, history, small->id, 3, 0, colour, 255, 0, &error));
  EXPECT_EQ(error, "Stroke: no selection");
  doc->selection.bounds = {20, 20, 30, 30};
  // This inside band would miss the small layer as well, yet the sentence is about the colour:
  // that check has to come before the one for the band.
  EXPECT_FALSE(stroke_selection(*doc, history, small->id, 3, 0, nullptr, 255, 0, &error));
  EXPECT_EQ(error, "Stroke: no colour");
  // An outside band of width 3 covers rows and columns 17 to 32 around the selection, while the
  // layer ends at 5.
  EXPECT_FALSE(stroke_selection(*doc, history, small->id, 3, 2, colour, 255, 0, &error));
  EXPECT_EQ(error, "Stroke: the band does not touch 'Corner'");
  EXPECT_TRUE(history.labels().empty());
}

// Checks that edits on a 16-bit document write the deep planes where they paint and leave the
// exact deep values elsewhere.
TEST(FillAndStroke, sixteen_bit_twins_follow_inside_and_stay_outside) {
  auto doc = layered_doc(Mode::RGB, 16, 16, 16);
  History history;
  PixelLayer& layer = *doc->background_layer();
  ASSERT_TRUE(layer.has_deep_planes());
  // Each pixel of a plane gets its own value, from 40000 to 40255, so a stray write shows up.
  // These values are no multiples of 257 as a rule, so a round trip through 8 bits would show too.
  for (Plane16& p : layer.deep_planes)
    for (std::int32_t r = 0; r < p.rows; ++r)
      for (std::int32_t c = 0; c < p.cols; ++c) p.row(r)[c] = static_cast<std::uint16_t>(40000 + r * 16 + c);
  // Refreshes the 8-bit planes after the direct writes, so that both depths agree before the first
  // edit.
  layer.proxy_from_deep({0, 0, 16, 16});
  doc->selection.bounds = {4, 4, 8, 8};
  FillOptions options;
  options.color_a[0] = 10;
  options.color_a[1] = 20;
  options.color_a[2] = 30;
  ASSERT_TRUE(fill_selection(*doc, history, doc->active_layer, options, nullptr));
  const std::uint8_t colour[4] = {200, 200, 200, 0};
  doc->selection.bounds = {10, 10, 14, 14};
  // Width 1 outside the selection 10 to 13 paints the one-pixel ring at 9 and 14.
  ASSERT_TRUE(stroke_selection(*doc, history, doc->active_layer, 1, 2, colour, 255, 0, nullptr));
  // An 8-bit value widens by 257, which maps 255 to 65535; here 30 becomes 7710. Pixel (5, 5) lies
  // in the fill and (9, 10) on the ring.
  EXPECT_EQ(layer.deep_planes[2].row(5)[5], 30 * 257);
  EXPECT_EQ(layer.deep_planes[0].row(9)[10], 200 * 257);
  for (std::int32_t r = 0; r < 16; ++r)
    for (std::int32_t c = 0; c < 16; ++c) {
      const bool filled = r >= 4 && r < 8 && c >= 4 && c < 8;
      // The ring is the square from 9 to 14 minus the selected square from 10 to 13.
      const bool stroked = r >= 9 && r < 15 && c >= 9 && c < 15 && !(r >= 10 && r < 14 && c >= 10 && c < 14);
      if (filled || stroked) continue;
      ASSERT_EQ(layer.deep_planes[1].row(r)[c], 40000 + r * 16 + c) << r << "," << c;
    }
}

}  // namespace
}  // namespace photodoc
