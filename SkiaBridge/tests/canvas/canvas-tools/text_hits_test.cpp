// Text as laid out for hit testing: boxes of point, area and on-path text,
// the text under a click and orphaned area-text frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

namespace {

// Parses small SVG documents and checks where their text is boxed, which text a click hits and
// when measures and boxes are kept. Tests build a scene with scene_of, address elements by their
// id attribute through id_of and local_box, and share this one engine, made on first use. Expected
// edges mostly come from the engine's own measure of the same string, so they hold for whichever
// fonts are installed. Tests that shape text start with NEED_FONTS; the cage box and orphaned
// frame tests need no fonts.
svgscene::TextEngine& engine() {
  static svgscene::TextEngine e;
  return e;
}

// The wrapper declares the xlink prefix because the text on a path names its path through
// xlink:href.
svgscene::Scene scene_of(const std::string& body) {
  return svgscene::Scene(svgscene::parse_svg(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">" + body + "</svg>"));
}

// An id that is not in the scene gives 0, which is also what the hit tests return for a miss, so
// an expected id must match the document exactly.
std::uint64_t id_of(const svgscene::Scene& scene, const char* id) {
  const svgscene::Node* n = find_by_id_attribute(scene.root, id);
  return n ? n->id : 0;
}

// A missing element or a refused box fails the test with the id in the message but does not stop
// it; the box then comes back as it stands.
svgscene::Rect local_box(const svgscene::Scene& scene, const char* id) {
  svgscene::Rect box;
  const svgscene::Node* n = find_by_id_attribute(scene.root, id);
  EXPECT_TRUE(n && te_text_local_box(scene.root, engine(), *n, &box)) << id;
  return box;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// leave the test body itself.
#define NEED_FONTS() \
  if (!engine().ready()) GTEST_SKIP() << "no fonts to shape with"

}  // namespace

TEST(TextHits, boxes_of_point_area_and_empty_text) {
  NEED_FONTS();
  svgscene::Scene scene = scene_of(
      "<text id='a' x='10' y='50' font-size='20'>Hello</text>"
      "<text id='m' x='100' y='50' font-size='20' text-anchor='middle'>Hello</text>"
      "<text id='s' x='10' y='50' font-size='20'>He<tspan font-size='40'>llo</tspan></text>"
      "<text id='area' x='5' y='6' data-wexo-area='0,0'>x</text>"
      "<text id='area2' x='5' y='6' data-wexo-area='30.5,-4'>x</text>"
      "<text id='e' x='7' y='9' font-size='20'></text>"
      "<rect id='r' width='5' height='5'/>");
  svgscene::TextFont font;
  // The texts name no family, so a default font at their size of 20 measures the same letters.
  font.size = 20;
  const svgscene::TextMeasure m = engine().measure("Hello", font);
  const svgscene::Rect a = local_box(scene, "a");
  EXPECT_NEAR(a.x0, 10, 1e-9);
  EXPECT_NEAR(a.x1, 10 + m.advance, 1e-6);
  // y grows downwards and the ascent is negative, so adding it to the baseline at 50 gives the top
  // edge.
  EXPECT_NEAR(a.y0, 50 + m.ascent, 1e-9);
  EXPECT_NEAR(a.y1, 50 + m.descent, 1e-9);
  const svgscene::Rect mid = local_box(scene, "m");
  EXPECT_NEAR((mid.x0 + mid.x1) / 2, 100, 1e-6);
  // A bigger run widens and heightens the box.
  const svgscene::Rect s = local_box(scene, "s");
  EXPECT_GT(s.x1 - s.x0, a.x1 - a.x0 + 10);
  // The larger run raises the top of the whole box, not just of its own part.
  EXPECT_LT(s.y0, a.y0);

  // An area side below 1 counts as 1: 0,0 at (5, 6) ends at (6, 7). In the second frame the width
  // of 30.5 is kept, giving 35.5, while the height of -4 becomes 1 and again ends at 7.
  const svgscene::Rect area = local_box(scene, "area");
  EXPECT_DOUBLE_EQ(area.x0, 5);
  EXPECT_DOUBLE_EQ(area.x1, 6);
  EXPECT_DOUBLE_EQ(area.y1, 7);
  const svgscene::Rect area2 = local_box(scene, "area2");
  EXPECT_DOUBLE_EQ(area2.x1, 35.5);
  EXPECT_DOUBLE_EQ(area2.y1, 7);

  // Empty text has no width but keeps a line's height around its baseline at 9, so there is still
  // something to show.
  const svgscene::Rect empty = local_box(scene, "e");
  EXPECT_DOUBLE_EQ(empty.x0, 7);
  EXPECT_DOUBLE_EQ(empty.x1, 7);
  EXPECT_LT(empty.y0, 9);
  EXPECT_GT(empty.y1, 9);

  svgscene::Rect none;
  // An element that is not text is refused, not given an empty box.
  EXPECT_FALSE(te_text_local_box(scene.root, engine(), *find_by_id_attribute(scene.root, "r"), &none));
}

// Lines placed by their offset from the line before (as other programs and
// hand-written files place them) are boxed where they are drawn.
// The box holds what the renderer draws: the blanks of the source's
// indentation collapse, and a line's leading and trailing ones are gone,
// unless the text keeps them.
TEST(TextHits, a_texts_box_holds_its_blanks_as_they_are_drawn) {
  NEED_FONTS();
  svgscene::Scene scene = scene_of(
      "<text id='plain' x='120' y='40' font-size='24' text-anchor='middle'>black cat</text>"
      "<text id='indented' x='120' y='40' font-size='24' text-anchor='middle'>\n    black \n\t cat\n  </text>"
      "<text id='spans' x='120' y='40' font-size='24' text-anchor='middle'>  black <tspan> cat </tspan> </text>"
      "<text id='kept' x='10' y='40' font-size='24' xml:space='preserve'>  black cat</text>");
  const svgscene::Rect plain = local_box(scene, "plain");
  // Both texts are centred, so a blank left in would push out the left and right edges alike. In
  // the second, the blanks on either side of the tspan's start must collapse into one across the
  // element boundary.
  for (const char* id : {"indented", "spans"}) {
    const svgscene::Rect box = local_box(scene, id);
    EXPECT_NEAR(box.x0, plain.x0, 1e-6) << id;
    EXPECT_NEAR(box.x1, plain.x1, 1e-6) << id;
  }
  svgscene::TextFont font;
  font.size = 24;
  const svgscene::Rect kept = local_box(scene, "kept");
  // The expected width is that of the string with its two leading blanks, as xml:space='preserve'
  // keeps them.
  EXPECT_NEAR(kept.x1 - kept.x0, engine().measure("  black cat", font).advance, 1e-6);
}

TEST(TextHits, lines_placed_by_their_offsets_are_boxed_where_they_stand) {
  NEED_FONTS();
  svgscene::Scene scene = scene_of(
      "<text id='one' x='10' y='50' font-size='20'>Hello</text>"
      "<text id='em' x='10' y='50' font-size='20'>Hello<tspan x='10' dy='2em'>Hello</tspan></text>"
      "<text id='px' x='10' y='50' font-size='20'>Hello<tspan x='10' dy='30'>Hello</tspan>"
      "<tspan x='10' dy='30px'>Hello</tspan></text>"
      "<text id='dx' x='10' y='50' font-size='20'><tspan x='10' dx='5'>Hello</tspan></text>");
  const svgscene::Rect one = local_box(scene, "one");
  const svgscene::Rect em = local_box(scene, "em");
  // The first line has not moved, so only the lower edge may differ from the single line.
  EXPECT_NEAR(em.y0, one.y0, 1e-9);
  EXPECT_NEAR(em.y1, one.y1 + 40, 1e-9) << "the second line 2em = 40 below the first";
  const svgscene::Rect px = local_box(scene, "px");
  EXPECT_NEAR(px.y1, one.y1 + 60, 1e-9) << "each line 30 below the one before";
  const svgscene::Rect dx = local_box(scene, "dx");
  // The dx is added to the tspan's x and moves both edges by 5, leaving the width alone.
  EXPECT_NEAR(dx.x0, one.x0 + 5, 1e-9);
  EXPECT_NEAR(dx.x1, one.x1 + 5, 1e-9);
}

TEST(TextHits, a_click_within_three_own_units_hits_the_topmost_shown_text) {
  NEED_FONTS();
  // Two texts overlap; a scaled copy measures its margin in its own units;
  // hidden and never-drawn texts are not picked.
  svgscene::Scene scene = scene_of(
      "<text id='under' x='10' y='50' font-size='20'>Hello</text>"
      "<text id='over' x='20' y='50' font-size='20'>Hello</text>"
      "<g transform='translate(0 200) scale(4)'><text id='big' x='0' y='20' font-size='10'>Hi</text></g>"
      "<g display='none'><text id='gone' x='500' y='50' font-size='20'>Hidden</text></g>"
      "<text id='ghost' x='500' y='150' font-size='20' visibility='hidden'>Hidden</text>"
      "<defs><text id='def' x='500' y='250' font-size='20'>Def</text></defs>");
  // The cases near an edge are built from the measured boxes, since the edges depend on the
  // installed font.
  const svgscene::Rect under = local_box(scene, "under");
  const svgscene::Rect big = local_box(scene, "big");
  struct Case {
    const char* what;
    svgscene::Point world;
    const char* expected;  // null: nothing
  };
  // The margin is 3 units in the text's own scale. At x 12 the later text, which starts at 20, is
  // 8 away and out of reach. Under the scale of 4, 14 world units are 3.5 own units and miss. The
  // 4 added to y puts those points one own unit below the top edge, so only the horizontal
  // distance decides. The hidden texts are clicked where they would lie if they were drawn.
  const Case cases[] = {
      {"where both lie the later wins", {25, 45}, "over"},
      {"left of the later, the first", {12, 45}, "under"},
      {"2 units left of the first still hits", {under.x0 - 2, 45}, "under"},
      {"4 units left misses", {under.x0 - 4, 45}, nullptr},
      {"2 units below hits", {12, under.y1 + 2}, "under"},
      {"4 units below misses", {12, under.y1 + 4}, nullptr},
      // 10 world units are 2.5 of the scaled text's own.
      {"scaled: 10 world units outside hits", {big.x0 * 4 - 10, 200 + 4 * big.y0 + 4}, "big"},
      {"scaled: 14 world units outside misses", {big.x0 * 4 - 14, 200 + 4 * big.y0 + 4}, nullptr},
      {"display none", {510, 45}, nullptr},
      {"visibility hidden", {510, 145}, nullptr},
      {"inside defs", {510, 245}, nullptr},
  };
  // Measured afresh, then through one memo twice (the second pass from it).
  TextMeasureMemo memo;
  // The cast gives all three entries one pointer type, without which the list's type could not be
  // deduced. The memo may save work but must not change an answer.
  for (TextMeasureMemo* m : {static_cast<TextMeasureMemo*>(nullptr), &memo, &memo}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(te_text_hit_at_world(scene, engine(), c.world, m), c.expected ? id_of(scene, c.expected) : 0u);
    }
  }
}

TEST(TextHits, the_memo_keys_a_measure_by_every_font_field_and_the_text) {
  NEED_FONTS();
  TextMeasureMemo memo;
  svgscene::TextFont font;
  font.size = 20;
  svgscene::TextFont bigger = font;
  bigger.size = 30;
  svgscene::TextFont spaced = font;
  spaced.letter_spacing = 4;
  // The first pass fills the memo and the second reads from it. Fonts and texts alternate, so a
  // key without the size, the letter spacing or the text would hand back another entry's measure.
  for (int pass = 0; pass < 2; ++pass) {
    for (const svgscene::TextFont& f : {font, bigger, spaced}) {
      for (const char* text : {"Hello", "Hello world"}) {
        const svgscene::TextMeasure direct = engine().measure(text, f);
        const TextMeasureMemo::Measure kept = memo.measure(engine(), text, f);
        EXPECT_DOUBLE_EQ(kept.advance, direct.advance) << text << " at " << f.size;
        EXPECT_DOUBLE_EQ(kept.ascent, direct.ascent);
        EXPECT_DOUBLE_EQ(kept.descent, direct.descent);
      }
    }
  }
}

TEST(TextHits, the_cage_box_is_kept_until_the_picture_or_the_selection_changes) {
  CageBoxCache cache;
  int computed = 0;
  auto box = [&] {
    // The count also goes into the box's lower edge, so a returned box shows which computation it
    // came from.
    ++computed;
    return svgscene::Rect{0, 0, 10, static_cast<double>(computed)};
  };
  // Both selections begin with 7, so comparing only the first element would not tell them apart.
  const std::vector<std::uint64_t> one{7}, two{7, 9};
  struct Step {
    const char* what;
    bool recorded;
    std::uint64_t epoch;
    const std::vector<std::uint64_t>* selection;
    int computedAfter;
  };
  // The steps run in order on one cache, and computedAfter is the running total: a step that
  // repeats the number before it was answered from the cache.
  const Step steps[] = {
      {"first ask", true, 1, &one, 1},
      {"same picture and selection", true, 1, &one, 1},
      {"another selection", true, 1, &two, 2},
      {"the picture recorded anew", true, 2, &two, 3},
      {"kept again", true, 2, &two, 3},
      {"no picture recorded: nothing kept", false, 2, &two, 4},
      {"still none", false, 2, &two, 5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const svgscene::Rect r = cache.get(s.recorded, s.epoch, *s.selection, box);
    EXPECT_EQ(computed, s.computedAfter);
    // A kept box must be the latest one computed, not one left from an earlier selection or
    // picture.
    EXPECT_EQ(r.y1, computed);
  }
  cache.drop();
  // Asks for the same picture and selection as the step that was kept, yet the count goes from 5
  // to 6.
  cache.get(true, 2, two, box);
  EXPECT_EQ(computed, 6) << "dropped with the picture";
}

TEST(TextHits, text_on_a_path_is_boxed_along_it) {
  NEED_FONTS();
  svgscene::Scene scene = scene_of(
      "<path id='p' d='M 0 100 L 400 100'/>"
      "<text id='t' font-size='20'><textPath xlink:href='#p'>Along</textPath></text>"
      "<text id='broken' font-size='20'><textPath xlink:href='#missing'>Along</textPath></text>");
  svgscene::Rect box;
  ASSERT_TRUE(te_text_path_local_box(scene.root, engine(), id_of(scene, "t"), &box));
  svgscene::TextFont font;
  font.size = 20;
  const svgscene::TextMeasure m = engine().measure("Along", font);
  // The path is a straight level line from x 0 at y 100, so the distance along it is x itself and
  // the box is that of an ordinary line on a baseline at 100.
  EXPECT_NEAR(box.x0, 0, 0.5);
  EXPECT_NEAR(box.x1, m.advance, 0.5);
  EXPECT_NEAR(box.y0, 100 + m.ascent, 1e-6);
  EXPECT_NEAR(box.y1, 100 + m.descent, 1e-6);
  // The point lies 5 above the path, inside the letters, which shows that clicks reach text on a
  // path as well.
  EXPECT_EQ(te_text_hit_at_world(scene, engine(), {5, 95}), id_of(scene, "t"));
  // The path it names does not exist, so there is nothing to lay the text along and no box is
  // given.
  EXPECT_FALSE(te_text_path_local_box(scene.root, engine(), id_of(scene, "broken"), &box));
  TextPathRun run;
  ASSERT_TRUE(te_text_path_run(scene.root, engine(), id_of(scene, "t"), run));
  EXPECT_EQ(run.content, "Along");
  // The run's total is the length of the path, 400, and not the width of the text.
  EXPECT_NEAR(run.geom.total, 400, 1e-6);
}

TEST(TextHits, orphaned_area_frames_are_those_whose_text_is_gone) {
  svgscene::Scene scene = scene_of(
      "<rect id='alone' x='10' y='10' width='50' height='20' data-wexo-area-text='#'/>"
      "<rect id='orphan' x='100' y='10' width='50' height='20' data-wexo-area-text='#gone'/>"
      "<rect id='not-text' x='200' y='10' width='50' height='20' data-wexo-area-text='#plain'/>"
      "<rect id='plain' x='0' y='300' width='1' height='1'/>"
      "<rect id='live' x='300' y='10' width='50' height='20' data-wexo-area-text='#story'/>"
      "<text id='story' x='300' y='10' data-wexo-area='50,20' data-wexo-area-shape='#live'>x</text>"
      "<rect id='flat' x='400' y='10' width='0' height='20' data-wexo-area-text='#gone'/>");
  struct Case {
    const char* what;
    svgscene::Point world;
    const char* expected;
  };
  // The orphaned frame starts at x 100, so 98 lies within the margin and 96 beyond it. An element
  // with the named id is not enough, it must be a text. The frame without width is clicked right
  // on its edge and names a missing text, so only its width rules it out.
  const Case cases[] = {
      {"\"#\" alone is never a frame", {20, 20}, nullptr},
      {"a frame naming a missing text", {120, 20}, "orphan"},
      {"2 units outside it", {98, 20}, "orphan"},
      {"4 units outside it", {96, 20}, nullptr},
      {"a frame naming an element that is not text", {220, 20}, "not-text"},
      {"a frame with its text", {320, 20}, nullptr},
      {"a frame without width", {400, 20}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(te_orphan_area_frame_hit_at_world(scene, c.world), c.expected ? id_of(scene, c.expected) : 0u);
  }
}

}  // namespace skiabridge
