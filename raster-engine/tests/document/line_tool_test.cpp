// The Line tool: stroke and arrowhead geometry, the shortened body, the
// clip to the layer and the selection, the width clamp, hard edges without
// anti-aliasing, refusals, and one step undone and redone byte for byte.
#include "raster-engine/edits/line_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/kernels/line_shape.h"
#include "raster-engine/tests/history_test_support.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;
using testing::at;
using testing::layered_doc;
using testing::snapshot;

constexpr std::uint8_t kInk[4] = {10, 20, 30, 0};

// Points go in as x, then y, the reverse of IRect's row-first order. The defaults give a plain
// line without arrowheads.
LineSpec spec_of(int x0, int y0, int x1, int y1, int weight, bool start = false, bool end = false, int width = 5,
                 int length = 7, int concavity = 0) {
  LineSpec s;
  s.x0 = x0;
  s.y0 = y0;
  s.x1 = x1;
  s.y1 = y1;
  s.weight = weight;
  s.arrow_at_start = start;
  s.arrow_at_end = end;
  s.arrow_width = width;
  s.arrow_length = length;
  s.concavity = concavity;
  return s;
}

// These bodies are axis-aligned with edges on pixel borders, so each pixel in the bounds must be
// fully 255. Both end pixels count: weight 1 from x 0 to 10 is 11 columns wide. Weight 4 from x 5
// to 9 runs from 5 - 2 = 3 to 9 + 2 = 11.
TEST(LineShape, bodies_and_bounds) {
  struct Case {
    const char* name;
    LineSpec spec;
    IRect bounds;
  };
  const Case cases[] = {
      {"weight 1, horizontal", spec_of(0, 0, 10, 0, 1), {0, 0, 1, 11}},
      {"weight 4 squares from x − 2 to x + 2", spec_of(5, 5, 9, 5, 4), {3, 3, 7, 11}},
      {"equal points: one square, no arrowhead", spec_of(4, 4, 4, 4, 3, true, true), {3, 3, 6, 6}},
      {"weight 0 acts as 1", spec_of(2, 2, 2, 6, 0), {2, 2, 7, 3}},
  };
  for (const Case& c : cases) {
    const LineShape shape = line_shape(c.spec);
    EXPECT_EQ(shape.bounds, c.bounds) << c.name;
    EXPECT_TRUE(shape.start_arrow.empty() && shape.end_arrow.empty()) << c.name;
    // The plane has the size of the rectangle passed to the rasterizer, which writes through the
    // raw pointer and stride. It starts at 0, so a pixel the body misses fails the check.
    Plane8 plane = Plane8::allocate(shape.bounds.height(), shape.bounds.width(), 0);
    rasterize_line_shape(shape, shape.bounds, plane.data, plane.stride);
    for (std::int32_t r = 0; r < plane.rows; ++r)
      for (std::int32_t col = 0; col < plane.cols; ++col) ASSERT_EQ(at(plane, r, col), 255) << c.name;
  }
  EXPECT_EQ(swept_square_hull(0, 0, 10, 0, 1).size(), 4u) << "collinear corners dropped";
}

TEST(LineShape, arrowheads_shorten_the_body_and_place_their_notch) {
  // A horizontal line from (0, 10) to (40, 10), weight 3, arrows 9 wide and 12 long.
  for (const int concavity : {0, 50}) {
    const LineShape shape = line_shape(spec_of(0, 10, 40, 10, 3, true, true, 9, 12, concavity));
    // Point 0 is the tip, 1 a base corner and 2 the notch, which lies on the line's axis.
    ASSERT_EQ(shape.end_arrow.size(), 4u);
    const double tip = 40.5 + 0.5;  // the end pixel's centre moved half a pixel on
    EXPECT_DOUBLE_EQ(shape.end_arrow[0].x, tip);
    EXPECT_DOUBLE_EQ(shape.end_arrow[1].x, tip - 12);
    EXPECT_DOUBLE_EQ(std::fabs(shape.end_arrow[1].y - 10.5), 4.5);
    // Concavity pulls the notch toward the tip at 41: it is 41 - 12 = 29 for 0 and 41 - 6 = 35 for
    // 50. The body's end follows it, at 29 + 2 = 31 or 35 + 2 = 37, and its start is at 12 - 3 = 9
    // or 6 - 3 = 3.
    const double notch = tip - (1 - concavity / 100.0) * 12;
    EXPECT_DOUBLE_EQ(shape.end_arrow[2].x, notch) << concavity;
    EXPECT_DOUBLE_EQ(shape.end_arrow[2].y, 10.5);
    // The body ends w − 0.5 beyond the notch, inside the arrowhead.
    EXPECT_EQ(shape.end_x, static_cast<int>(std::lround(notch + 2.5 - 0.5))) << concavity;
    // The start's tip is at 0 (the centre 0.5 moved back half a pixel).
    EXPECT_EQ(shape.start_x, static_cast<int>(std::lround(0 + (1 - concavity / 100.0) * 12 - 2.5 - 0.5)));
    EXPECT_TRUE(shape.has_body);
  }
  // The tips are at 0 and 7 and the arrowheads are 7 long, so the start's notch falls at 7 and the
  // end's at 0. The bounds must still hold the arrowheads.
  const LineShape shortLine = line_shape(spec_of(0, 0, 6, 0, 1, true, true, 5, 7));
  EXPECT_FALSE(shortLine.has_body) << "the shortened ends cross: arrowheads only";
  EXPECT_TRUE(shortLine.body.empty());
  EXPECT_FALSE(shortLine.bounds.empty());
}

TEST(LineMask, clamps_the_width_and_hardens_without_anti_alias) {
  struct Case {
    int width;
    std::int32_t rows;
  };
  // A horizontal line without arrowheads gives a mask as high as its width, so the height shows
  // the clamp to 1..99.
  for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{150, 99}, Case{20, 20}}) {
    IRect rect;
    Plane8 mask;
    const ArrowSpec arrows;
    ASSERT_TRUE(line_mask(100, 100, 200, 100, c.width, false, false, &arrows, true, nullptr, &rect, &mask, nullptr));
    EXPECT_EQ(rect.height(), c.rows) << c.width;
  }
  IRect rect;
  Plane8 mask;
  const ArrowSpec arrows{12, 9, 30};
  ASSERT_TRUE(line_mask(0, 0, 37, 23, 5, true, true, &arrows, false, nullptr, &rect, &mask, nullptr));
  // soft records whether some pixel is neither 0 nor 255. A slanted line has partly covered edge
  // pixels, which must go to one end or the other when anti-aliasing is off.
  bool soft = false;
  for (std::int32_t r = 0; r < mask.rows; ++r)
    for (std::int32_t c = 0; c < mask.cols; ++c) soft = soft || (at(mask, r, c) != 0 && at(mask, r, c) != 255);
  EXPECT_FALSE(soft);
  // soft is still false from the check above, so a true result has to come from the anti-aliased
  // mask.
  ASSERT_TRUE(line_mask(0, 0, 37, 23, 5, true, true, &arrows, true, nullptr, &rect, &mask, nullptr));
  for (std::int32_t r = 0; r < mask.rows; ++r)
    for (std::int32_t c = 0; c < mask.cols; ++c) soft = soft || (at(mask, r, c) != 0 && at(mask, r, c) != 255);
  EXPECT_TRUE(soft) << "anti-aliased edges";
}

TEST(LineTool, clipped_to_the_layer_and_weighted_by_the_selection) {
  auto doc = layered_doc(Mode::RGB, 20, 40);
  PixelLayer* layer = add_pixels(*doc, "Layer 1", {0, 0, 20, 20}, {200, 200, 200});
  History history;
  std::string error;
  ASSERT_TRUE(line_tool(*doc, history, layer->id, 5, 10, 35, 10, 1, false, false, nullptr, kInk, 255, true, &error))
      << error;
  EXPECT_EQ(layer->bounds, (IRect{0, 0, 20, 20})) << "never grown";
  // The layer's last column is 19, so the ink stops there although the line goes on to 35. Column
  // 4 is just before its start.
  EXPECT_EQ(at(layer->planes[0], 10, 19), 10);
  EXPECT_EQ(at(layer->planes[0], 10, 4), 200);
  EXPECT_EQ(history.undo_label(), "Line Tool");
  EXPECT_FALSE(line_tool(*doc, history, layer->id, 25, 5, 35, 5, 1, false, false, nullptr, kInk, 255, true, &error));
  EXPECT_EQ(error, "Line: the line does not touch the target");

  // Coverage 102 is 40 percent of 255. The expected byte comes from paint_mix_channel, not from a
  // literal, so the test follows its rounding. Column 12 is past the selection's right edge at 10
  // and keeps 200.
  doc->selection.bounds = {0, 0, 20, 10};
  doc->selection.mask = Plane8::allocate(20, 10, 102);
  ASSERT_TRUE(line_tool(*doc, history, layer->id, 0, 3, 15, 3, 1, false, false, nullptr, kInk, 255, true, &error));
  EXPECT_EQ(at(layer->planes[0], 3, 5), paint_mix_channel(102, 10, 200));
  EXPECT_EQ(at(layer->planes[0], 3, 12), 200);
}

TEST(LineTool, refusals_come_before_any_step) {
  auto doc = layered_doc(Mode::RGB, 20, 40);
  PixelLayer* layer = add_pixels(*doc, "Layer 1", {0, 0, 20, 20}, {200, 200, 200});
  History history;
  std::string error;
  EXPECT_FALSE(line_tool(*doc, history, layer->id, 0, 0, 5, 5, 1, false, false, nullptr, nullptr, 255, true, &error));
  EXPECT_EQ(error, "Line: no colour");
  doc->selection.bounds = {0, 30, 5, 40};
  EXPECT_FALSE(line_tool(*doc, history, layer->id, 0, 0, 5, 5, 1, false, false, nullptr, kInk, 255, true, &error));
  EXPECT_EQ(error, "Line: the selection does not touch 'Layer 1'");
  // The colour is null and the selection still misses the layer, so this call has three reasons to
  // fail and shows which is reported.
  layer->locked = true;
  EXPECT_FALSE(line_tool(*doc, history, layer->id, 0, 0, 5, 5, 1, false, false, nullptr, nullptr, 255, true, &error));
  EXPECT_EQ(error, "'Layer 1' is locked") << "the lock first";
  EXPECT_TRUE(history.undo_label().empty());
}

TEST(LineTool, one_step_undone_and_redone_byte_for_byte_with_twins) {
  // At depth 16 the layer keeps deep planes beside the 8-bit ones, and a stroke must change both.
  for (const int depth : {8, 16}) {
    auto doc = layered_doc(Mode::RGB, 30, 40, depth);
    PixelLayer* layer = add_pixels(*doc, "Layer 1", {0, 0, 30, 40}, {5, 6, 7}, 200);
    testing::fill_pattern(*layer);
    History history;
    const auto before = snapshot(*doc);
    const ArrowSpec arrows{20, 11, 25};
    std::string error;
    ASSERT_TRUE(line_tool(*doc, history, layer->id, 3, 25, 36, 4, 4, true, true, &arrows, kInk, 180, true, &error))
        << error;
    const auto after = snapshot(*doc);
    // A stroke that changed nothing would let the undo and redo comparisons pass without proving
    // anything.
    ASSERT_NE(after, before);
    if (depth == 16) {
      EXPECT_TRUE(layer->deep_planes_consistent());
      // Row 25, column 3 is the stroke's start; the high byte of the deep value must equal the
      // 8-bit one.
      EXPECT_EQ(layer->deep_planes[0].row(25)[3] >> 8, layer->planes[0].row(25)[3]) << "twins follow the bytes";
    }
    ASSERT_TRUE(history.undo(*doc));
    EXPECT_EQ(snapshot(*doc), before) << depth;
    ASSERT_TRUE(history.redo(*doc));
    EXPECT_EQ(snapshot(*doc), after) << depth;
  }
}

}  // namespace
}  // namespace photodoc
