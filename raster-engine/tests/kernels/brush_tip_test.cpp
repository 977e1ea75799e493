/*
 * Checks how brush tips are made: drawn as ellipses, taken from the numbered built-in shapes,
 * rescaled from a sampled tip, or cut out of a document by Define Brush. A tip is a byte plane of
 * coverage, 255 being full, with a centre pixel that the tests pin down for odd and even sizes.
 * The Define Brush cases draw a dark block into a white layer, select the whole canvas and compare
 * the resulting spec with the block.
 */
#include "raster-engine/painting/brush_tip.h"

#include <gtest/gtest.h>

#include "raster-engine/painting/brush_spec.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

TEST(BrushTip, round_tips_and_their_limits) {
  BrushTip tip;
  ASSERT_TRUE(make_round_tip(1, 0, 100, tip, 300, 0));
  // A one-pixel tip is fully covered even at hardness 0.
  EXPECT_EQ(tip.bytes, std::vector<std::uint8_t>{255});
  EXPECT_FALSE(make_round_tip(0, 100, 100, tip, 300, 0));
  EXPECT_FALSE(make_round_tip(301, 100, 100, tip, 300, 0));
  // The refused calls also empty the tip, which still held the one-pixel result from above.
  EXPECT_TRUE(tip.bytes.empty());
  ASSERT_TRUE(make_round_tip(21, 100, 100, tip, 300, 0));
  EXPECT_EQ(tip.centre_row, 10);
  EXPECT_EQ(tip.at(10, 10), 255);
  // Seven pixels from the centre is well within the radius of 10.5, while the corner (0, 0) is
  // about 14.1 away.
  EXPECT_EQ(tip.at(10, 3), 255);
  EXPECT_EQ(tip.at(0, 0), 0);
  // Roundness 0 counts as 1; a flat ellipse along the columns.
  EXPECT_EQ(round_tip_coverage(21, 100, 0, 10, 10, 0), round_tip_coverage(21, 100, 1, 10, 10, 0));
  // Roundness 30 squeezes the half-height to about 10.5 * 0.3 = 3.15, so 8 rows off centre is
  // outside while 8 columns off is still inside.
  EXPECT_EQ(round_tip_coverage(21, 100, 30, 2, 10, 0), 0);
  EXPECT_EQ(round_tip_coverage(21, 100, 30, 10, 2, 0), 255);
  EXPECT_EQ(round_tip_coverage(21, 100, 30, 2, 10, 90), 255);  // turned towards the rows
}

TEST(BrushTip, builtin_shapes_sizes_and_names) {
  struct Case {
    std::int32_t id, rows, cols;
    const char* name;
  };
  // The first and last id of each family. The ids run from 1 without gaps, 10 + 4 + 5 + 5 = 24, so
  // an id's name sits at index id - 1.
  const Case cases[] = {{1, 1, 1, "Soft Round 1"},      {10, 19, 19, "Soft Round 19"}, {11, 7, 7, "Square 7"},
                        {14, 13, 13, "Square 13"},      {15, 3, 1, "Vertical Line 3"}, {19, 11, 1, "Vertical Line 11"},
                        {20, 1, 3, "Horizontal Line 3"}, {24, 1, 11, "Horizontal Line 11"}};
  const std::vector<BrushSpec> names = builtin_brush_names();
  ASSERT_EQ(names.size(), 24u);
  for (const Case& c : cases) {
    BrushTip tip;
    ASSERT_TRUE(make_builtin_tip(c.id, tip));
    EXPECT_EQ(tip.rows, c.rows);
    EXPECT_EQ(tip.cols, c.cols);
    EXPECT_EQ(names[c.id - 1].name, c.name);
    // Only the squares, ids 11 to 14, are listed as hard.
    EXPECT_EQ(names[c.id - 1].hardness, c.id >= 11 && c.id <= 14 ? 100 : 0);
  }
  BrushTip one;
  make_builtin_tip(1, one);
  EXPECT_EQ(one.bytes, std::vector<std::uint8_t>{255});
  BrushTip none;
  EXPECT_FALSE(make_builtin_tip(25, none));
  BrushSpec spec;
  spec.shape_id = 25;
  std::string err;
  EXPECT_FALSE(builtin_brush_tip(spec, none, &err));
  EXPECT_EQ(err, "unknown built-in brush shape 25");
  // The shape id is still the unknown 25, so success here shows that it is ignored once the spec
  // carries its own tip.
  spec.builtin = false;
  spec.tip_rows = 6;
  spec.tip_cols = 4;
  spec.tip_bytes.assign(24, 9);
  ASSERT_TRUE(builtin_brush_tip(spec, none));
  // For even sizes the centre row is the lower middle, (6 - 1) / 2 = 2, and the centre column the
  // upper one, 4 / 2 = 2. The sampled tip below, 40 x 20 with centre 19, 10, follows the same
  // pattern.
  EXPECT_EQ(none.centre_row, 2);
  EXPECT_EQ(none.centre_col, 2);
}

TEST(BrushTip, rescale_and_spacing) {
  BrushTip sampled;
  sampled.rows = 40;
  sampled.cols = 20;
  sampled.centre_row = 19;
  sampled.centre_col = 10;
  sampled.bytes.assign(800, 200);
  // 40 rows become 10 and the columns keep the proportion, 20 * 10 / 40 = 5.
  const BrushTip small = rescale_tip(sampled, TipRecipe{}, 10);
  EXPECT_EQ(small.rows, 10);
  EXPECT_EQ(small.cols, 5);
  EXPECT_EQ(small.bytes, std::vector<std::uint8_t>(50, 200));
  EXPECT_EQ(rescale_tip(sampled, TipRecipe{}, 40).bytes, sampled.bytes);
  const BrushTip round = rescale_tip(sampled, TipRecipe{true, 40, 100, 0, 100}, 12);
  EXPECT_EQ(round.rows, 12);
  struct Case {
    std::int32_t rows, cols, percent, px;
  };
  // Spacing is a percentage of the tip size, rounded to nearest and never below one pixel: 19 *
  // 0.25 = 4.75 gives 5, and 1 * 1.5 gives 2.
  for (const Case& c : {Case{19, 19, 25, 5}, Case{19, 19, 0, 1}, Case{1, 1, 149, 1}, Case{1, 1, 150, 2}}) {
    EXPECT_EQ(spacing_px(c.rows, c.cols, c.percent), c.px) << c.rows << " " << c.percent;
  }
}

TEST(DefineBrush, takes_the_dark_pixels_of_the_selection) {
  struct Case {
    Mode mode;
    int planes;
    int dark_width;  // dark columns, 0: all white
    // Null means the brush is expected to be defined; otherwise this is the exact error text.
    const char* sentence;
  };
  const Case cases[] = {
      {Mode::RGB, 3, 64, nullptr},
      {Mode::RGB, 3, 65, "Brush too large: the selection's dark area must fit in 64 × 64 pixels"},
      {Mode::Grayscale, 1, 0, "the selection is entirely white (no density)"},
      {Mode::Grayscale, 1, 10, nullptr},
      {Mode::Indexed, 1, 10, "Define Brush is not available in Bitmap or Indexed mode"},
  };
  for (const Case& c : cases) {
    auto doc = testing::layered_doc(c.mode, 80, 80);
    PixelLayer* layer =
        testing::add_pixels(*doc, "Layer 1", {0, 0, 80, 80}, std::vector<std::uint8_t>(c.planes, 255), 255);
    doc->active_layer = layer->id;
    for (int r = 5; r < 15; ++r)
      for (int x = 2; x < 2 + c.dark_width; ++x)
        for (int k = 0; k < c.planes; ++k) layer->planes[k].row(r)[x] = static_cast<std::uint8_t>(k == 0 ? 0 : 100);
    // The selection is far larger than the dark block, so the expected 10 rows by dark_width
    // columns can only come from trimming to the dark pixels.
    doc->selection.bounds = {0, 0, 80, 80};
    BrushSpec spec;
    spec.spacing = 0;
    std::string err;
    const bool ok = define_brush(*doc, spec, &err);
    EXPECT_EQ(ok, c.sentence == nullptr) << err;
    if (!ok) {
      EXPECT_EQ(err, c.sentence);
      // A refused call leaves the spec marked as built-in.
      EXPECT_TRUE(spec.builtin);
      continue;
    }
    EXPECT_FALSE(spec.builtin);
    EXPECT_EQ(spec.name, "Custom");
    // The spacing of 0 set above is replaced by 25 when a brush is defined.
    EXPECT_EQ(spec.spacing, 25);
    EXPECT_EQ(spec.tip_rows, 10);
    EXPECT_EQ(spec.tip_cols, c.dark_width);
    // Luminance weights of 30, 59 and 11 percent: (0 + 5900 + 1100 + 50) / 100 = 70, so the tip
    // byte is 185. The single-plane case is pure black and gives 255.
    const int grey = c.planes == 3 ? (30 * 0 + 59 * 100 + 11 * 100 + 50) / 100 : 0;
    EXPECT_EQ(spec.tip_bytes[0], 255 - grey);
  }
  auto doc = testing::layered_doc(Mode::RGB, 8, 8);
  BrushSpec spec;
  EXPECT_FALSE(define_brush(*doc, spec));
  std::string err;
  define_brush(*doc, spec, &err);
  EXPECT_EQ(err, "Define Brush needs a selection");
}

}  // namespace
}  // namespace photodoc
