// Text on a path: the path's arc-length form, the textPath options, sampling,
// the nearest point, glyph placement and the canvas handles.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/text_support.h"
#include "vector-engine/text/text_on_path.h"

namespace svgscene {
namespace {

using testing::box_span;
using testing::chunk_of;

constexpr double kPi = std::numbers::pi;

// The pointer is used unchecked, so a test runs KORVI_REQUIRE_TEST_FONTS before its first call
// here.
TextEngine& engine() { return *testing::engine_with_test_fonts(); }

TextPathGeom geom_of(const std::string& d) { return build_text_path_geom(parse_path_data(d), 0.05); }

// The first element of a parsed fragment.
Node element_of(const std::string& markup) {
  // The node is returned by value because the document ends with this function. Markup without an
  // element gives a default node.
  Document doc = parse_svg(markup);
  for (Node& n : doc.root.children) {
    if (n.type == NodeType::element) return n;
  }
  return {};
}

TEST(TextPathGeometry, contours_of_length_add_up_without_gaps) {
  // A lone move has no length, so the total is 0 and no measures are made.
  EXPECT_EQ(geom_of("M10 10").total, 0);
  EXPECT_EQ(geom_of("M10 10").measures, nullptr);
  EXPECT_TRUE(geom_of("").segments.empty());

  // Each contour starts at the length of those before it: the second at 100, for a total of 150.
  // The jump between them takes up no length.
  const TextPathGeom two = geom_of("M0 0 H100 M0 50 V100");
  ASSERT_TRUE(two.measures);
  ASSERT_EQ(two.measures->contours.size(), 2u);
  EXPECT_DOUBLE_EQ(two.measures->contours[0].start, 0);
  EXPECT_DOUBLE_EQ(two.measures->contours[1].start, 100);
  EXPECT_DOUBLE_EQ(two.total, 150);

  // The middle contour goes nowhere. It is left out of the list instead of being kept with length
  // 0, so the contours on either side of it still meet at 100.
  const TextPathGeom gap = geom_of("M0 0 H100 M5 5 L5 5 M0 50 V100");
  ASSERT_EQ(gap.measures->contours.size(), 2u);
  EXPECT_DOUBLE_EQ(gap.total, 150);

  // A closed contour counts its closing side.
  EXPECT_DOUBLE_EQ(geom_of("M0 0 H10 V10 H0 Z").total, 40);
  // Arcs are drawn as cubics, within 0.03 % of the circle.
  EXPECT_NEAR(geom_of("M0 0 A50 50 0 0 1 100 0").total, 50 * kPi, 0.05);
}

// The line is 10 long in its own coordinates and 30 after scale(3). An element that is no shape,
// or a path without length, measures 0 instead of failing.
TEST(TextPathGeometry, elements_are_measured_with_their_own_transform) {
  const Node line = element_of(R"~(<line x1="0" y1="0" x2="10" y2="0" transform="scale(3)"/>)~");
  EXPECT_DOUBLE_EQ(text_path_geometry(line).total, 30);
  EXPECT_EQ(text_path_geometry(element_of("<g/>")).total, 0);
  EXPECT_EQ(text_path_geometry(element_of(R"(<path d="M5 5 L5 5"/>)")).total, 0);
}

TEST(TextPathSampling, points_and_directions_along_the_path) {
  // The path runs 100 right, then 100 down, so 150 is halfway down the second leg. With y pointing
  // down, that direction is a quarter turn, pi / 2. Both ends belong to the path; a distance
  // outside them, or one that is not a number, is refused and not clamped.
  const TextPathGeom geom = geom_of("M0 0 H100 V100");
  struct Case {
    double s;
    bool ok;
    double x, y, angle;
  };
  const std::vector<Case> cases = {
      {0, true, 0, 0, 0},        {-0.0, true, 0, 0, 0},      {50, true, 50, 0, 0},
      {150, true, 100, 50, kPi / 2}, {200, true, 100, 100, kPi / 2}, {200.001, false, 0, 0, 0},
      {-1, false, 0, 0, 0},      {std::nan(""), false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double x = 0, y = 0, angle = 0;
    ASSERT_EQ(text_path_point_at(geom, c.s, x, y, angle), c.ok) << c.s;
    // After a refusal the outputs are not compared, so nothing here fixes what they hold.
    if (!c.ok) continue;
    EXPECT_NEAR(x, c.x, 1e-9) << c.s;
    EXPECT_NEAR(y, c.y, 1e-9) << c.s;
    EXPECT_NEAR(angle, c.angle, 1e-9) << c.s;
  }

  // Points on a curve lie on it (an arc is drawn as cubics, within 0.03 %
  // of the circle), the tangent at right angles to the radius.
  const TextPathGeom arc = geom_of("M0 0 A50 50 0 0 1 100 0");
  for (double s = 0; s <= arc.total; s += arc.total / 7) {
    double x = 0, y = 0, angle = 0;
    ASSERT_TRUE(text_path_point_at(arc, s, x, y, angle));
    EXPECT_NEAR(std::hypot(x - 50, y), 50, 0.015);
    // The dot product of the unit tangent and the radius, divided by 50, is the cosine of the
    // angle between them, so it is 0 where they are at right angles.
    EXPECT_NEAR((std::cos(angle) * (x - 50) + std::sin(angle) * y) / 50, 0, 2e-3);
  }
  // The same for an exact cubic: its points from the curve itself.
  const TextPathGeom cubic = geom_of("M0 0 C0 100 100 100 100 0");
  // The curve is symmetric, so half its length falls at parameter 0.5. There x is 37.5 + 12.5 = 50
  // and y is 37.5 + 37.5 = 75, with a level tangent.
  double x = 0, y = 0, angle = 0;
  ASSERT_TRUE(text_path_point_at(cubic, cubic.total / 2, x, y, angle));
  EXPECT_NEAR(x, 50, 1e-6);
  EXPECT_NEAR(y, 75, 1e-6);
  EXPECT_NEAR(angle, 0, 1e-6);
}

TEST(TextPathSampling, flattened_segments_are_sampled_the_same_way) {
  TextPathGeom geom;
  // Without measures, sampling falls back on these segments. Each holds a start point, the offset
  // to its end, its length and the distance before it. At 125 the second segment is 25 of its 50
  // along, which gives (100, 25).
  geom.segments = {{0, 0, 100, 0, 100, 0}, {100, 0, 0, 50, 50, 100}};
  geom.total = 150;
  double x = 0, y = 0, angle = 0;
  ASSERT_TRUE(text_path_point_at(geom, 125, x, y, angle));
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_DOUBLE_EQ(y, 25);
  EXPECT_DOUBLE_EQ(angle, kPi / 2);
  EXPECT_TRUE(text_path_point_at(geom, 150, x, y, angle));
  EXPECT_DOUBLE_EQ(y, 50);
}

TEST(TextPathSampling, the_nearest_point_prefers_the_earlier_of_equal_ones) {
  const TextPathGeom geom = geom_of("M0 0 H100 V10 H0");
  // The four outputs come before the point that is searched for, which is passed last.
  double s = 0, x = 0, y = 0, angle = 0;
  ASSERT_TRUE(text_path_nearest(geom, s, x, y, angle, 40, -3));
  EXPECT_NEAR(s, 40, 1e-3);
  EXPECT_NEAR(y, 0, 1e-9);
  // The point (0, 5) is 5 away from the path's start and just as far from its end at 210; the
  // start wins.
  ASSERT_TRUE(text_path_nearest(geom, s, x, y, angle, 0, 5));
  EXPECT_NEAR(s, 0, 1e-3);
  // A point that is not a number and a path without length both have no nearest point, and the
  // call reports that by returning false.
  EXPECT_FALSE(text_path_nearest(geom, s, x, y, angle, std::nan(""), 0));
  EXPECT_FALSE(text_path_nearest(geom_of("M0 0"), s, x, y, angle, 0, 0));
}

TEST(TextPathOptions, offsets_read_units_and_percentages_of_the_path) {
  struct Case {
    std::string value;
    bool ok;
    double result;
  };
  // Absolute units convert at 96 to the inch, so 72pt and 25.4mm both give 96, and 50% is taken of
  // the path length 200. An em is not scaled by any font size here: 5em gives 5.
  const std::vector<Case> cases = {
      {"50%", true, 100}, {"1in", true, 96},   {"72pt", true, 96},  {" 10 px ", true, 10}, {"2pc", true, 32},
      {"25.4mm", true, 96}, {"2.54cm", true, 96}, {"5em", true, 5},  {"-5", true, -5},     {"abc", false, 0},
      {"", false, 0},     {"  ", false, 0},
  };
  for (const Case& c : cases) {
    // The flag starts as the opposite of what is expected, so a call that leaves it unset fails
    // the check.
    bool ok = !c.ok;
    EXPECT_NEAR(parse_offset_length(c.value, ok, 200), c.result, 1e-9) << c.value;
    EXPECT_EQ(ok, c.ok) << c.value;
  }
}

TEST(TextPathOptions, attributes_set_offsets_alignment_and_flip) {
  struct Case {
    std::string attributes;
    double start;
    double end;
    std::int32_t align;
    bool flip;
  };
  // An end offset of -1 means no limit, and a negative value becomes that, while 0 is kept as a
  // real limit. The alignment attribute wins over dominant-baseline, and its value is trimmed and
  // read without regard to case. The flip attribute accepts "1" but not "true".
  const std::vector<Case> cases = {
      {R"(startOffset="25%")", 50, -1, 0, false},
      {R"(startOffset="abc" data-wexo-tp-end="-5")", 0, -1, 0, false},
      {R"(data-wexo-tp-end="0")", 0, 0, 0, false},
      {R"(data-wexo-tp-align="descender" dominant-baseline="hanging")", 0, -1, 1, false},
      {R"(data-wexo-tp-align=" CENTER ")", 0, -1, 3, false},
      {R"(dominant-baseline="ideographic")", 0, -1, 2, false},
      {R"(dominant-baseline="middle")", 0, -1, 3, false},
      {R"(side="Right")", 0, -1, 0, true},
      {R"(data-wexo-tp-flip=" 1 ")", 0, -1, 0, true},
      {R"(data-wexo-tp-flip="true")", 0, -1, 0, false},
  };
  for (const Case& c : cases) {
    const Node tp = element_of("<textPath " + c.attributes + "/>");
    // The anchor is handed in by the caller and comes back unchanged; 200 is the length that
    // percentages refer to, so 25% gives 50.
    const TextPathOpts opts = text_path_options(tp, 2, 200);
    EXPECT_EQ(opts.anchor, 2);
    EXPECT_DOUBLE_EQ(opts.start_offset, c.start) << c.attributes;
    EXPECT_DOUBLE_EQ(opts.end_offset, c.end) << c.attributes;
    EXPECT_EQ(opts.align, c.align) << c.attributes;
    EXPECT_EQ(opts.flip, c.flip) << c.attributes;
  }
  // The shift brings the chosen line to 0, with the ascent at -80 and the descent at 20. Alignment
  // 1 moves the ascent there (80), 2 the descent (-20), and 3 the middle between them, which lies
  // at -30 (30). Alignment 0 leaves the baseline in place.
  EXPECT_DOUBLE_EQ(text_path_baseline_shift(1, -80, 20), 80);
  EXPECT_DOUBLE_EQ(text_path_baseline_shift(2, -80, 20), -20);
  EXPECT_DOUBLE_EQ(text_path_baseline_shift(3, -80, 20), 30);
  EXPECT_DOUBLE_EQ(text_path_baseline_shift(0, -80, 20), 0);
}

// On the straight path y = 100 a glyph's centre lands at start + its centre
// along the text; the box font's squares are 40 wide on advances of 60.
TEST(TextOnPath, glyph_centres_follow_the_path_from_the_start_offset) {
  KORVI_REQUIRE_TEST_FONTS();
  const TextPathGeom geom = geom_of("M0 100 H1000");
  TextPathOpts opts;
  opts.start_offset = 20;
  std::vector<GlyphPlacement> placements;
  std::vector<TextOutlineRun> runs;
  EXPECT_EQ(engine().layout_on_path(nullptr, chunk_of(0, 0, 0, {box_span("B B")}), geom, opts, &placements, &runs), 0);
  ASSERT_EQ(placements.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(placements[i].placed);
    // Advances are measured along the text from 0, without the start offset. The arc adds that
    // offset and half the advance, so the centres are at 50, 110 and 170.
    EXPECT_DOUBLE_EQ(placements[i].advance_start, 60 * i);
    EXPECT_DOUBLE_EQ(placements[i].arc, 20 + 60 * i + 30);
    EXPECT_DOUBLE_EQ(placements[i].x, 20 + 60 * i + 30);
    EXPECT_DOUBLE_EQ(placements[i].y, 100);
  }
  EXPECT_DOUBLE_EQ(placements[2].advance_end, 180);
  // The space has no outline: listed, but not collected.
  ASSERT_EQ(runs.size(), 2u);
  const Rect first = path_bounds(runs[0].path);
  // The first advance begins at 20 and the square 10 further on, so it spans 30 to 70. It stands
  // 50 high on the baseline at y = 100.
  EXPECT_NEAR(first.x0, 30, 1e-6);
  EXPECT_NEAR(first.x1, 70, 1e-6);
  EXPECT_NEAR(first.y0, 50, 1e-6);
  EXPECT_NEAR(first.y1, 100, 1e-6);
}

TEST(TextOnPath, end_anchored_text_before_the_path_start_is_listed_unplaced) {
  KORVI_REQUIRE_TEST_FONTS();
  const TextPathGeom geom = geom_of("M0 100 H1000");
  std::vector<GlyphPlacement> placements;
  std::vector<TextOutlineRun> runs;
  // Anchor 2 ends the text at the start offset, here 0. The text is 120 long, so its glyph centres
  // fall at -90 and -30, before the path begins. Glyphs that find no place keep their entry, so
  // callers can still match placements to the text.
  engine().layout_on_path(nullptr, chunk_of(0, 0, 2, {box_span("BB")}), geom, TextPathOpts{}, &placements, &runs);
  ASSERT_EQ(placements.size(), 2u);
  for (const GlyphPlacement& p : placements) {
    EXPECT_FALSE(p.placed);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.angle, 0);
  }
  EXPECT_TRUE(runs.empty());
}

TEST(TextOnPath, the_end_offset_limits_glyph_centres) {
  KORVI_REQUIRE_TEST_FONTS();
  const TextPathGeom geom = geom_of("M0 100 H1000");
  // A centre may pass the limit by a rounding error: 1e-10 is forgiven and 1e-8 is not.
  for (const auto& [end, placed] : std::vector<std::pair<double, bool>>{{90 - 1e-10, true}, {90 - 1e-8, false}}) {
    TextPathOpts opts;
    opts.end_offset = end;
    std::vector<GlyphPlacement> placements;
    engine().layout_on_path(nullptr, chunk_of(0, 0, 0, {box_span("BB")}), geom, opts, &placements, nullptr);
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_TRUE(placements[0].placed);
    EXPECT_EQ(placements[1].placed, placed) << end;  // its centre is at 90
  }
}

TEST(TextOnPath, flipped_text_runs_back_from_the_end_turned_half_a_turn) {
  KORVI_REQUIRE_TEST_FONTS();
  const TextPathGeom geom = geom_of("M0 100 H1000");
  TextPathOpts opts;
  opts.flip = true;
  std::vector<GlyphPlacement> placements;
  std::vector<TextOutlineRun> runs;
  engine().layout_on_path(nullptr, chunk_of(0, 0, 0, {box_span("B")}), geom, opts, &placements, &runs);
  ASSERT_EQ(placements.size(), 1u);
  // Flipped text is measured back from the path's end: the glyph's centre, 30 into the text, lands
  // at 1000 - 30 = 970. The square reaches 20 to either side, hence the left edge at 950.
  EXPECT_DOUBLE_EQ(placements[0].arc, 970);
  EXPECT_DOUBLE_EQ(placements[0].angle, kPi);
  ASSERT_EQ(runs.size(), 1u);
  const Rect b = path_bounds(runs[0].path);
  // Upside down above the path becomes below it.
  EXPECT_NEAR(b.y0, 100, 1e-6);
  EXPECT_NEAR(b.y1, 150, 1e-6);
  EXPECT_NEAR(b.x0, 950, 1e-6);
}

TEST(TextOnPath, alignment_hangs_the_text_from_its_ascent_line) {
  KORVI_REQUIRE_TEST_FONTS();
  const TextPathGeom geom = geom_of("M0 100 H1000");
  TextPathOpts opts;
  // Alignment 1 puts the baseline at y = 100 + 80 = 180, and the square's top is 50 above that.
  opts.align = 1;
  const std::vector<TextOutlineRun> runs =
      text_path_outline_runs(engine(), chunk_of(0, 0, 0, {box_span("B")}), geom, opts);
  ASSERT_EQ(runs.size(), 1u);
  // The ascent (80) moves onto the path: the square's top, 30 below it, is at 130.
  EXPECT_NEAR(path_bounds(runs[0].path).y0, 130, 1e-6);
}

TEST(TextOnPath, letter_spacing_keeps_a_letter_and_its_mark_together) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const TextPathGeom geom = geom_of("M0 100 H1000");
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // escape before it.
  TextSpan span = box_span("q\xCC\x81" "a", 20);  // no precomposed form: two glyphs
  span.font.family = "DejaVu Sans";
  std::vector<GlyphPlacement> plain;
  std::vector<GlyphPlacement> spaced;
  testing::shared_engine().layout_on_path(nullptr, chunk_of(0, 0, 0, {span}), geom, TextPathOpts{}, &plain, nullptr);
  span.letter_spacing = 10;
  testing::shared_engine().layout_on_path(nullptr, chunk_of(0, 0, 0, {span}), geom, TextPathOpts{}, &spaced, nullptr);
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_EQ(spaced.size(), 3u);
  // Spacing goes after the letter and its mark as a unit, so the mark does not move and "a" starts
  // 10 later. The end of "a" is 20 later because it also counts the spacing after "a" itself.
  EXPECT_DOUBLE_EQ(spaced[1].advance_start, plain[1].advance_start);
  EXPECT_DOUBLE_EQ(spaced[2].advance_start, plain[2].advance_start + 10);
  EXPECT_DOUBLE_EQ(spaced[2].advance_end, plain[2].advance_end + 20);
}

// A spaced glyph's middle on the path is taken over its own advance: the
// spacing moves each glyph along, and the brackets still span the spaced
// text from its start.
TEST(TextOnPath, spaced_glyphs_are_centred_over_their_own_advance) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  const TextPathGeom geom = geom_of("M0 100 H1000");
  TextSpan span = box_span("AVA", 20);
  span.font.family = "DejaVu Sans";
  TextEngine& e = testing::shared_engine();
  std::vector<GlyphPlacement> plain, spaced;
  e.layout_on_path(nullptr, chunk_of(0, 0, 0, {span}), geom, TextPathOpts{}, &plain, nullptr);
  span.letter_spacing = 10;
  // The text has no space, so word spacing must change nothing; the shifts below come from letter
  // spacing alone.
  span.word_spacing = 4;
  e.layout_on_path(nullptr, chunk_of(0, 0, 0, {span}), geom, TextPathOpts{}, &spaced, nullptr);
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_EQ(spaced.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(spaced[i].arc, plain[i].arc + 10 * static_cast<double>(i), 1e-9) << i;
    // With no start offset and no anchor shift, the centre within the text and the distance along
    // the path are the same number.
    EXPECT_NEAR(spaced[i].centre, spaced[i].arc, 1e-9) << i;
  }
  const TextPathBrackets b = text_path_brackets(e, chunk_of(0, 0, 0, {span}), geom, TextPathOpts{});
  ASSERT_TRUE(b.valid);
  EXPECT_NEAR(b.start_shift, 0, 1e-9);
  // The spacing after the last letter counts too: three letters at 10 each add 30, not 20.
  EXPECT_NEAR(b.advance, plain.back().advance_end + 30, 1e-9);
  Point end;
  // The end point is taken from the placements and has to agree with the advance that the brackets
  // worked out from the chunk.
  ASSERT_TRUE(text_path_end_point(geom, TextPathOpts{}, spaced, &end));
  EXPECT_NEAR(end.x, b.advance, 1e-9);
}

// Along a straight path from the baseline's start, glyphs land exactly where
// straight text puts them, marks raised by the shaper included.
TEST(TextOnPath, a_straight_path_gives_the_straight_outlines) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  TextSpan span = box_span("Q\xCC\x81 Af", 30);  // no precomposed Q acute: the mark is raised
  span.font.family = "DejaVu Sans";
  span.letter_spacing = 2;
  TextEngine& e = testing::shared_engine();
  // The straight chunk carries the baseline itself, at y = 100. On the path the chunk stays at the
  // origin and the path supplies the same baseline.
  const std::vector<TextOutlineRun> straight = e.collect_text_runs({chunk_of(0, 100, 0, {span})});
  const std::vector<TextOutlineRun> along =
      text_path_outline_runs(e, chunk_of(0, 0, 0, {span}), geom_of("M0 100 H1000"), TextPathOpts{});
  // Five characters give four outlines: Q, its mark, A and f. The space has none.
  ASSERT_EQ(straight.size(), 4u);
  ASSERT_EQ(along.size(), straight.size());
  for (std::size_t i = 0; i < along.size(); ++i) {
    const Rect a = path_bounds(along[i].path), b = path_bounds(straight[i].path);
    EXPECT_NEAR(a.x0, b.x0, 1e-6) << i;
    EXPECT_NEAR(a.y0, b.y0, 1e-6) << i;
    EXPECT_NEAR(a.x1, b.x1, 1e-6) << i;
    EXPECT_NEAR(a.y1, b.y1, 1e-6) << i;
  }
}

TEST(TextOnPath, a_span_with_nothing_to_show_still_adds_its_spacing) {
  KORVI_REQUIRE_TEST_FONTS();
  // The line break gives no glyph and no placement, yet its span's spacing of 7 still moves the
  // pen, so the second B starts at 60 + 7 = 67.
  TextSpan empty = box_span("\n");
  empty.letter_spacing = 7;
  std::vector<GlyphPlacement> placements;
  engine().layout_on_path(nullptr, chunk_of(0, 0, 0, {box_span("B"), empty, box_span("B")}), geom_of("M0 100 H1000"),
                          TextPathOpts{}, &placements, nullptr);
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_DOUBLE_EQ(placements[1].advance_start, 67);
}

TEST(TextOnPath, small_caps_pieces_are_laid_along_the_path) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan span = box_span("Ab c");
  span.small_caps = true;
  std::vector<GlyphPlacement> placements;
  engine().layout_on_path(nullptr, chunk_of(0, 0, 0, {span}), geom_of("M0 100 H1000"), TextPathOpts{}, &placements,
                          nullptr);
  ASSERT_EQ(placements.size(), 4u);
  // The small "b" advances 48, which is 0.8 of the full 60, so the space starts at 108. The space
  // keeps its full 60, which puts "c" at 168.
  const std::vector<double> starts = {0, 60, 108, 168};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(placements[i].advance_start, starts[i], 1e-9);
}

TEST(TextOnPath, brackets_mark_the_start_middle_and_end_of_the_text) {
  KORVI_REQUIRE_TEST_FONTS();
  const TextPathGeom geom = geom_of("M0 100 H1000");
  TextPathOpts opts;
  // Middle-anchored text 120 long is shifted back by 60, so it runs from 440 to 560 around the
  // offset of 500.
  opts.start_offset = 500;
  const TextPathBrackets b = text_path_brackets(engine(), chunk_of(0, 0, 1, {box_span("BB")}), geom, opts);
  ASSERT_TRUE(b.valid);
  EXPECT_DOUBLE_EQ(b.path_length, 1000);
  EXPECT_DOUBLE_EQ(b.advance, 120);
  EXPECT_DOUBLE_EQ(b.start_shift, -60);
  EXPECT_DOUBLE_EQ(b.start_arc, 440);
  EXPECT_DOUBLE_EQ(b.middle_arc, 500);
  EXPECT_DOUBLE_EQ(b.end_arc, 560);
  EXPECT_DOUBLE_EQ(b.half_length, 60);
  EXPECT_DOUBLE_EQ(b.end.x, 560);
  EXPECT_DOUBLE_EQ(b.end.y, 100);

  // The limit cuts the end from 560 to 470 but leaves the start at 440, so half the length is (470
  // - 440) / 2 = 15.
  opts.end_offset = 470;
  const TextPathBrackets limited = text_path_brackets(engine(), chunk_of(0, 0, 1, {box_span("BB")}), geom, opts);
  EXPECT_DOUBLE_EQ(limited.end_arc, 470);
  EXPECT_DOUBLE_EQ(limited.half_length, 15);

  const TextPathBrackets none = text_path_brackets(engine(), chunk_of(0, 0, 1, {box_span("BB")}), geom_of("M0 0"), opts);
  EXPECT_FALSE(none.valid);
  // On a path without length the limit of 470 set above is not carried over; the result holds -1,
  // no limit.
  EXPECT_EQ(none.end_offset, -1);
}

}  // namespace
}  // namespace svgscene

namespace svgscene {
namespace {

// The union of every outline the runs hold.
Rect runs_bounds(const std::vector<TextOutlineRun>& runs) {
  // The box starts out empty and grows with each outline, so the result does not depend on how the
  // text is divided into runs.
  Rect box;
  for (const TextOutlineRun& run : runs) box.unite(path_bounds(run.path));
  return box;
}

TEST(TextOnPath, decorations_and_horizontal_scale_on_a_straight_path_match_straight_text) {
  KORVI_REQUIRE_TEST_FONTS();
  struct Case {
    const char* name;
    std::int32_t lines;
    double scale_x;
  };
  // The lines are bits that can be combined: 1 is the underline, 4 the line-through, and 5 asks
  // for both.
  const Case cases[] = {
      {"underline", 1, 1}, {"line-through", 4, 1}, {"both, stretched", 5, 1.5}, {"squeezed", 0, 0.5}};
  TextEngine& e = engine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextSpan span = box_span("BB B", 40);
    span.decoration = c.lines;
    span.font.scale_x = c.scale_x;
    const std::vector<TextOutlineRun> straight = e.collect_text_runs({chunk_of(0, 100, 0, {span})});
    const std::vector<TextOutlineRun> along =
        text_path_outline_runs(e, chunk_of(0, 0, 0, {span}), geom_of("M0 100 H1000"), TextPathOpts{});
    const Rect a = runs_bounds(along), b = runs_bounds(straight);
    // Two empty boxes could agree without showing anything, so the straight text must have
    // produced outlines first.
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(a.x0, b.x0, 1e-6);
    EXPECT_NEAR(a.x1, b.x1, 1e-6);
    EXPECT_NEAR(a.y0, b.y0, 1e-6);
    EXPECT_NEAR(a.y1, b.y1, 1e-6);
    // Only the decorations reach below the baseline of box glyphs.
    EXPECT_EQ(a.y1 > 100 + 1e-6, (c.lines & 1) != 0);
  }
}

TEST(TextOnPath, an_underline_bends_with_the_path_under_its_glyphs) {
  KORVI_REQUIRE_TEST_FONTS();
  TextSpan span = box_span("BBB", 20);
  span.decoration = 1;
  // A half circle of radius 100 about (100, 100), over the top.
  const std::vector<TextOutlineRun> runs = text_path_outline_runs(
      engine(), chunk_of(0, 0, 0, {span}), geom_of("M0 100 A100 100 0 0 1 200 100"), TextPathOpts{});
  // The glyphs' three outlines, then the band.
  ASSERT_EQ(runs.size(), 4u);
  const PathData* band = &runs.back().path;
  // Every point of the band lies just inside the circle: under the glyphs,
  // which stand outward.
  for (const PathSegment& seg : band->segments) {
    // A closing segment leads back to its contour's start, which adds no new point to test.
    if (seg.kind == SegmentKind::close) continue;
    // The distance is taken from the circle's centre. Less than 100 puts the point on the inner
    // side of the path, and more than 90 keeps it close to the curve.
    const double r = std::hypot(seg.p0.x - 100, seg.p0.y - 100);
    EXPECT_LT(r, 100 + 1e-6);
    EXPECT_GT(r, 90);
  }
}

}  // namespace
}  // namespace svgscene
