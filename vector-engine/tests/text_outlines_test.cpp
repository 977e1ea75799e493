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

// The pointer is null when the test fonts cannot be made, so a test must run
// KORVI_REQUIRE_TEST_FONTS before its first call here.
TextEngine& engine() { return *testing::engine_with_test_fonts(); }

// Keeps the order of the runs, so box i belongs to run i. The tests rely on this to tell glyphs
// from the decoration bars that follow them.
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
  // At 100 px each letter is a square from 10 to 50 on an advance of 60. From x = 10 the first
  // covers 20 to 60; the space gives no run but still advances 60, so the second starts at 10 +
  // 120 + 10 = 140.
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
  // The chunk starts at 50 and the square 10 further on. Anchor 0 gives 50 + 10 = 60, anchor 1
  // takes off half the advance, 50 - 60 + 10 = 0, and anchor 2 all of it, 50 - 120 + 10 = -60.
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
  // The spacing after the last cluster counts too: four letters make 240 plus 4 × 3 = 12, and the
  // next span begins there.
  EXPECT_NEAR(b[4].x0, 10 + 240 + 12, 1e-6);
}

TEST(TextOutlines, word_spacing_follows_every_space) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan spaced = box_span("B B");
  spaced.word_spacing = 7;
  const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {spaced, box_span("B")})}));
  ASSERT_EQ(b.size(), 3u);
  EXPECT_NEAR(b[0].x0, 10, 1e-6);
  // The extra 7 comes after the space, so it moves the second letter and, through the span's
  // advance, the following span as well.
  EXPECT_NEAR(b[1].x0, 130 + 7, 1e-6);
  EXPECT_NEAR(b[2].x0, 190 + 7, 1e-6);
}

// Lower-case letters become capitals at 0.7 of the size; spacing separates
// every cluster, also where one small-caps piece meets the next.
TEST(TextOutlines, small_caps_shrink_lower_case_letters) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan span = box_span("aBc");
  span.small_caps = true;
  const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {span})}));
  ASSERT_EQ(b.size(), 3u);
  // The small "a" is set at 70 px: its square runs from 7 to 35, is 35 high and advances 42. The
  // full-size "B" therefore starts at 42 + 10 = 52, and the small "c" at 42 + 60 + 7 = 109.
  expect_box(b[0], 7, 65, 35, 100);
  expect_box(b[1], 52, 50, 92, 100);
  expect_box(b[2], 109, 65, 137, 100);

  span.letter_spacing = 5;
  const std::vector<Rect> spaced = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {span})}));
  ASSERT_EQ(spaced.size(), 3u);
  EXPECT_NEAR(spaced[1].x0, 52 + 5, 1e-6);
  // Two clusters precede the third letter, so it moves by 2 × 5.
  EXPECT_NEAR(spaced[2].x0, 109 + 10, 1e-6);
}

TEST(TextOutlines, transforms_and_digit_shapes_reach_the_glyphs) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan upper = box_span("ab");
  upper.transform = 1;
  upper.small_caps = true;  // upper-cased first: nothing is left to shrink
  const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {upper})}));
  ASSERT_EQ(b.size(), 2u);
  // A full-size capital reaches up to 50; one shrunk to 0.7 would stop at 65.
  EXPECT_NEAR(b[1].y0, 50, 1e-6);
  TextSpan digits = box_span("12");
  digits.font.digits = 1;
  // Only the number of outlines is checked: each digit must still find an inked glyph after its
  // shape is changed.
  EXPECT_EQ(engine().collect_text_runs({chunk_of(0, 100, 0, {digits})}).size(), 2u);
}

TEST(TextOutlines, super_and_sub_shift_by_half_the_font_height) {
  KORVI_REQUIRE_TEST_FONTS();
  // Kind 1 raises the baseline from 100 to 50 and kind 2 lowers it to 150, both with no shift
  // value given. Kind 3 uses the span's own shift, where positive is up: 100 - 12 = 88.
  struct Case {
    std::int32_t kind;
    double shift;
    double bottom;
  };
  // Ascent 80 and descent 20 at 100 px: half the height is 50.
  for (const Case& c : std::vector<Case>{{1, 0, 50}, {2, 0, 150}, {3, 12, 88}}) {
    TextSpan span = box_span("B");
    span.shift_kind = c.kind;
    span.shift = c.shift;
    span.decoration = 1;
    const std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {span})}));
    ASSERT_EQ(b.size(), 2u) << "kind " << c.kind;
    EXPECT_NEAR(b[0].y1, c.bottom, 1e-6) << "kind " << c.kind;
    // The underline moves with the text.
    EXPECT_NEAR(b[1].y0, c.bottom + 10, 1e-6) << "kind " << c.kind;
  }
}

TEST(TextOutlines, decorations_follow_the_font_metrics_or_their_defaults) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan lined = box_span("BB");
  lined.decoration = 1 | 2 | 4;
  std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {lined})}));
  // The two letters come first, then the three bars. The bars span the whole advance, 0 to 120,
  // not just the ink from 10 to 110.
  ASSERT_EQ(b.size(), 5u);
  expect_box(b[2], 0, 110, 120, 115);  // underline: top 10 below the baseline, 5 thick
  expect_box(b[3], 0, 70, 120, 75);    // line-through: bottom 25 above, 5 thick
  expect_box(b[4], 0, 20, 120, 25);    // overline: at the ascent, underline thick

  TextSpan bare = lined;
  bare.font.family = "Korvi Box Bare";
  b = boxes(engine().collect_text_runs({chunk_of(0, 100, 0, {bare})}));
  ASSERT_EQ(b.size(), 5u);
  expect_box(b[2], 0, 110, 120, 116.25);  // 0.1 × size below, size / 16 thick
  // Without metrics the line-through has its bottom at 0.28 × size above the baseline, y = 72, and
  // is as thick as the underline, 100 / 16 = 6.25.
  expect_box(b[3], 0, 100 - 28 - 6.25, 120, 100 - 28);
}

TEST(TextOutlines, an_underlined_space_still_gives_its_underline) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan space = box_span(" ");
  space.decoration = 1;
  const std::vector<TextOutlineRun> runs = engine().collect_text_runs({chunk_of(0, 100, 0, {box_span("B"), space})});
  // One run is the "B" and the other the bar; the space has no outline of its own. The bar belongs
  // to span 1 and starts where the "B" ends its advance, at 60.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].span, 1u);
  expect_box(path_bounds(runs[1].path), 60, 110, 120, 115);
}

TEST(TextOutlines, the_first_spans_scale_applies_around_the_chunk_start) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan wide = box_span("BB");
  wide.font.scale_x = 2;
  // The centred origin is 50 - 60 = -10, and doubling its distance from 50 gives -70. The square's
  // edges at 10 and 50 become 20 and 100, hence -50 to 30; heights stay as they were.
  std::vector<Rect> b = boxes(engine().collect_text_runs({chunk_of(50, 100, 1, {wide})}));
  ASSERT_EQ(b.size(), 2u);
  // Unscaled the origin is -10; doubled around x = 50 it is -70.
  expect_box(b[0], -50, 50, 30, 100);
  // Zero, NaN and negative scales are treated as 1, so the first square is back at -10 + 10 = 0.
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
  // The opacity is the palette's alpha as a fraction: 128 / 255 is 0.502 to three places.
  EXPECT_EQ(runs[1].fill_opacity, "0.502");
  // An empty fill means that the layer brings no palette colour, as with the outline of an
  // ordinary glyph.
  EXPECT_EQ(runs[2].fill, "");
  EXPECT_EQ(runs[2].fill_opacity, "");
  expect_box(path_bounds(runs[1].path), 20, 60, 40, 100);
}

TEST(TextOutlines, empty_spans_give_nothing_but_keep_their_index) {
  KORVI_REQUIRE_TEST_FONTS();
  const std::vector<TextOutlineRun> runs =
      engine().collect_text_runs({chunk_of(0, 100, 0, {box_span("\n"), box_span(""), box_span("B")})});
  ASSERT_EQ(runs.size(), 1u);
  // The index counts the spans passed in, not those that gave outlines, so callers can map a run
  // back to its source. The two spans before it take no room either: the "B" starts at 10.
  EXPECT_EQ(runs[0].span, 2u);
  EXPECT_NEAR(path_bounds(runs[0].path).x0, 10, 1e-6);
}

}  // namespace
}  // namespace svgscene
