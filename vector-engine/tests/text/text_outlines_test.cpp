// Outlines of laid-out text: glyph positions, spacing, small caps, shifts,
// decorations, scale and colour-font layers.

#include <gtest/gtest.h>

#include <cmath>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/tests/text_support.h"

namespace svgscene {
namespace {

using testing::box_span;
using testing::chunk_of;

TextEngine& engine() { return *testing::engine_with_test_fonts(); }

std::vector<Rect> boxes(const std::vector<TextOutlineRun>& runs) {
  std::vector<Rect> out;
  for (const TextOutlineRun& run : runs) out.push_back(path_bounds(run.path));
  return out;
}

void expect_box(const Rect& r, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(r.x0, x0, 1e-6);
  EXPECT_NEAR(r.y0, y0, 1e-6);
  EXPECT_NEAR(r.x1, x1, 1e-6);
  EXPECT_NEAR(r.y1, y1, 1e-6);
}

TEST(TextOutlines, one_outline_per_inked_glyph_where_it_is_drawn) {
  KORVI_REQUIRE_TEST_FONTS();
  const std::vector<TextOutlineRun> runs = engine().collect_text_runs({chunk_of(10, 100, 0, {box_span("B B")})});
  ASSERT_EQ(runs.size(), 2u);
  const std::vector<Rect> b = boxes(runs);
  expect_box(b[0], 20, 50, 60, 100);
  expect_box(b[1], 140, 50, 180, 100);
  for (const TextOutlineRun& run : runs) {
    EXPECT_EQ(run.chunk, 0u);
    EXPECT_EQ(run.span, 0u);
    EXPECT_TRUE(run.fill.empty());
    EXPECT_TRUE(run.fill_opacity.empty());
  }
}

TEST(TextOutlines, anchors_move_the_chunk_by_its_advance) {
  KORVI_REQUIRE_TEST_FONTS();
  struct Case {
    std::int32_t anchor;
    double first_left;
  };
  // "BB" at 100 px advances 120.
  for (const Case& c : std::vector<Case>{{0, 60}, {1, 0}, {2, -60}}) {
    const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(50, 100, c.anchor, {box_span("BB")})}));
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0].x0, c.first_left, 1e-6) << "anchor " << c.anchor;
  }
}

TEST(TextOutlines, letter_spacing_follows_every_cluster_and_the_span) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan spaced = box_span("BBBB");
  spaced.letter_spacing = 3;
  const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {spaced, box_span("B")})}));
  ASSERT_EQ(b.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i].x0, 10 + 60 * i + 3 * i, 1e-6);
  EXPECT_NEAR(b[4].x0, 10 + 240 + 12, 1e-6);
}

TEST(TextOutlines, word_spacing_follows_every_space) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan spaced = box_span("B B");
  spaced.word_spacing = 7;
  const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {spaced, box_span("B")})}));
  ASSERT_EQ(b.size(), 3u);
  EXPECT_NEAR(b[0].x0, 10, 1e-6);
  EXPECT_NEAR(b[1].x0, 130 + 7, 1e-6);
  EXPECT_NEAR(b[2].x0, 190 + 7, 1e-6);
}

// Lower-case letters become capitals at the font's x-height over its
// capital height, 0.8 here; spacing separates every cluster, also where one
// small-caps piece meets the next.
TEST(TextOutlines, small_caps_shrink_lower_case_letters) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan span = box_span("aBc");
  span.small_caps = true;
  const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {span})}));
  ASSERT_EQ(b.size(), 3u);
  expect_box(b[0], 8, 60, 40, 100);
  expect_box(b[1], 58, 50, 98, 100);
  expect_box(b[2], 116, 60, 148, 100);

  span.letter_spacing = 5;
  const std::vector<Rect> spaced = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {span})}));
  ASSERT_EQ(spaced.size(), 3u);
  EXPECT_NEAR(spaced[1].x0, 58 + 5, 1e-6);
  EXPECT_NEAR(spaced[2].x0, 116 + 10, 1e-6);
  // Without the font's heights the scale is 0.7.
  span.letter_spacing = 0;
  span.font.family = "Korvi Box Bare";
  const std::vector<Rect> bare = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {span})}));
  ASSERT_EQ(bare.size(), 3u);
  expect_box(bare[0], 7, 65, 35, 100);
}

TEST(TextOutlines, transforms_and_digit_shapes_reach_the_glyphs) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan upper = box_span("ab");
  upper.transform = 1;
  upper.small_caps = true;  // upper-cased first: nothing is left to shrink
  const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {upper})}));
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(b[1].y0, 50, 1e-6);
  TextSpan digits = box_span("12");
  digits.font.digits = 1;
  EXPECT_EQ(engine().collect_text_runs({chunk_of(0, 100, 0, {digits})}).size(), 2u);
}

// Super and sub take the font's script offsets, 0.4 and 0.2 em without
// them; nested shifts add up.
TEST(TextOutlines, super_and_sub_shift_by_the_font_script_offsets) {
  KORVI_REQUIRE_TEST_FONTS();
  struct Case {
    const char* family;
    std::vector<std::pair<std::int32_t, double>> shifts;  // kind, amount
    double bottom;
  } cases[] = {
      {"Korvi Box Test", {{1, 0}}, 65},
      {"Korvi Box Test", {{2, 0}}, 115},
      {"Korvi Box Bare", {{1, 0}}, 60},
      {"Korvi Box Bare", {{2, 0}}, 120},
      {"Korvi Box Test", {{3, 12}}, 88},
      {"Korvi Box Test", {{1, 0}, {1, 0}}, 30},
      {"Korvi Box Test", {{1, 0}, {2, 0}, {3, -5}}, 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.shifts.size()));
    TextSpan span = box_span("B");
    span.font.family = c.family;
    for (auto [kind, amount] : c.shifts) span.shifts.push_back({kind, amount, span.font});
    span.decoration = 1;
    const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {span})}));
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0].y1, c.bottom, 1e-6);
    // The underline, 0.1 em below the baseline in both, moves with the text.
    EXPECT_NEAR(b[1].y0, c.bottom + 10, 1e-6);
  }
}

TEST(TextOutlines, decorations_follow_the_font_metrics_or_their_defaults) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan lined = box_span("BB");
  lined.decoration = 1 | 2 | 4;
  std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {lined})}));
  ASSERT_EQ(b.size(), 5u);
  expect_box(b[2], 0, 110, 120, 115);  // underline: top 10 below the baseline, 5 thick
  expect_box(b[3], 0, 70, 120, 75);    // line-through: bottom 25 above, 5 thick
  expect_box(b[4], 0, 20, 120, 25);    // overline: at the ascent, underline thick

  TextSpan bare = lined;
  bare.font.family = "Korvi Box Bare";
  b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {bare})}));
  ASSERT_EQ(b.size(), 5u);
  expect_box(b[2], 0, 110, 120, 116.25);  // 0.1 × size below, size / 16 thick
  expect_box(b[3], 0, 100 - 28 - 6.25, 120, 100 - 28);
}

// The lines of a span take the decorating element's font: a smaller span
// under a larger decorated one keeps the larger one's line.
TEST(TextOutlines, decorations_take_the_decorating_elements_font) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan small = box_span("B", 50);
  small.decoration = 1;
  auto style = std::make_shared<TextDecorationStyle>();
  style->font = box_span("B", 100).font;
  small.decoration_style = style;
  const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {small})}));
  ASSERT_EQ(b.size(), 2u);
  expect_box(b[1], 0, 110, 30, 115);
}

// dx moves the pen before a span, dy moves its glyphs down from the
// chunk's baseline, rotate turns each glyph about its origin.
TEST(TextOutlines, offsets_and_rotations_move_each_span) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan first = box_span("B");
  TextSpan second = box_span("B");
  second.dx = 15;
  second.dy = 7;
  TextSpan third = box_span("B");
  third.dy = 7;
  third.rotate = 90;
  const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {first, second, third})}));
  ASSERT_EQ(b.size(), 3u);
  expect_box(b[0], 10, 50, 50, 100);
  expect_box(b[1], 85, 57, 125, 107);
  // Turned a quarter clockwise about (135, 107): right of the origin becomes below it.
  expect_box(b[2], 135, 117, 185, 157);
}

// A chunk that goes on from the one before starts where its pen ended,
// including the earlier chunk's last dy.
TEST(TextOutlines, chunks_that_go_on_start_where_the_pen_ended) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan lowered = box_span("B");
  lowered.dy = 20;
  TextChunk next = chunk_of(0, 0, 0, {box_span("B")});
  next.continue_x = next.continue_y = true;
  TextChunk moved = chunk_of(0, 300, 0, {box_span("B")});
  moved.continue_x = true;
  Point end;
  const std::vector<Rect> b =
      boxes(engine().collect_text_runs({chunk_of(10, 100, 0, {lowered}), next, moved}, &end));
  ASSERT_EQ(b.size(), 3u);
  expect_box(b[1], 80, 70, 120, 120);
  expect_box(b[2], 140, 250, 180, 300);
  EXPECT_NEAR(end.x, 190, 1e-9);
  EXPECT_NEAR(end.y, 300, 1e-9);
}

// Width variations narrow the glyphs and their advances alike.
TEST(TextOutlines, width_variations_narrow_glyphs_and_advances) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan span = box_span("BB");
  span.font.family = "Korvi Width Glyphs";
  span.font.variations = {{make_axis_tag('w', 'd', 't', 'h'), 50}};
  std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {span})}));
  ASSERT_EQ(b.size(), 2u);
  expect_box(b[0], 5, 50, 25, 100);
  expect_box(b[1], 35, 50, 55, 100);
  span.font.variations.clear();
  span.font.stretch = 50;
  b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {span})}));
  ASSERT_EQ(b.size(), 2u);
  expect_box(b[1], 35, 50, 55, 100);
}

TEST(TextOutlines, an_underlined_space_still_gives_its_underline) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan space = box_span(" ");
  space.decoration = 1;
  const std::vector<TextOutlineRun> runs = engine().collect_text_runs({chunk_of(0, 100, 0, {box_span("B"), space})});
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].span, 1u);
  expect_box(path_bounds(runs[1].path), 60, 110, 120, 115);
}

TEST(TextOutlines, the_first_spans_scale_applies_around_the_chunk_start) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan wide = box_span("BB");
  wide.font.scale_x = 2;
  std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(50, 100, 1, {wide})}));
  ASSERT_EQ(b.size(), 2u);
  // Unscaled the origin is -10; doubled around x = 50 it is -70.
  expect_box(b[0], -50, 50, 30, 100);
  for (double bad : {0.0, std::nan(""), -1.0}) {
    wide.font.scale_x = bad;
    b = boxes(engine().collect_text_runs({chunk_of(50, 100, 1, {wide})}));
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0].x0, 0, 1e-6) << bad;
  }
}

TEST(TextOutlines, colour_glyph_layers_carry_their_palette_colours) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan span = box_span("A");
  span.font.family = "Korvi Colour Test";
  const std::vector<TextOutlineRun> runs = engine().collect_text_runs({chunk_of(0, 100, 0, {span})});
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].fill, "#ff0000");
  EXPECT_EQ(runs[0].fill_opacity, "");
  EXPECT_EQ(runs[1].fill, "#0080ff");
  EXPECT_EQ(runs[1].fill_opacity, "0.502");
  EXPECT_EQ(runs[2].fill, "");
  EXPECT_EQ(runs[2].fill_opacity, "");
  expect_box(path_bounds(runs[1].path), 20, 60, 40, 100);
}

TEST(TextOutlines, empty_spans_give_nothing_but_keep_their_index) {
  KORVI_REQUIRE_TEST_FONTS();
  const std::vector<TextOutlineRun> runs =
      engine().collect_text_runs({chunk_of(0, 100, 0, {box_span("\n"), box_span(""), box_span("B")})});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].span, 2u);
  EXPECT_NEAR(path_bounds(runs[0].path).x0, 10, 1e-6);
}

}  // namespace
}  // namespace svgscene
