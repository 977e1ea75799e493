// The metrics of the text being edited: fonts and anchors resolved down the
// tree, caret stops of one line, of several and along a path, the caret
// queries and the UTF-16 caret index.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "SkiaBridge/canvas-tools/text_metrics.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

namespace {

// Checks the caret geometry of a text being edited, from the fonts it resolves to the caret that a
// point lands on. Edited parses a document, opens an editor on its text and fills the metrics; the
// tests then read the stops and put queries to them. Stops are indexed by caret, so a line of n
// letters has n + 1, and teGraphemeBytes turns a caret into a byte offset. Several lines keep
// their stops per line in teML, and text on a path keeps its points in teTPCaret.
svgscene::TextEngine& engine() {
  static svgscene::TextEngine e;
  return e;
}

// A document, the text with id "t" in it, its editor and its metrics as the
// edit session sets them up.
struct Edited {
  explicit Edited(const std::string& body)
      : scene(svgscene::parse_svg("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\">" +
                                  body + "</svg>")) {
    const svgscene::Node* t = find_by_id_attribute(scene.root, "t");
    id = t ? t->id : 0;
    editor = std::make_unique<svgscene::TextEditor>(scene, id);
    // The font, the anchor, the element's position and the path flag are all set before
    // rebuildTextMetrics, which builds the stops from the metrics' current state.
    TextEditMetrics::resolveTextFontFor(&scene, id, metrics.teFont, metrics.teAnchor);
    metrics.teElemX = t ? t->num_attr("x", 0) : 0;
    metrics.teElemY = t ? t->num_attr("y", 0) : 0;
    // Taken from the editor, so the editor has to exist by this point.
    metrics.teTextPath = editor->on_path;
    metrics.rebuildTextMetrics(&scene, editor.get(), engine());
  }

  // Declared ahead of the editor that is made over it, so it is built first and destroyed last.
  svgscene::Scene scene;
  std::uint64_t id = 0;
  std::unique_ptr<svgscene::TextEditor> editor;
  TextEditMetrics metrics;
};

// Used by the tests that measure letters. The two TextMetricsFont tests only resolve properties
// and run without any fonts.
#define NEED_FONTS() \
  if (!engine().ready()) GTEST_SKIP() << "no fonts to shape with"

}  // namespace

TEST(TextMetricsFont, properties_resolve_from_the_root_down_with_style_before_attribute) {
  struct Case {
    const char* what;
    const char* body;
    std::string family;
    double size;
    int weight;
    int slant;
    double letter_spacing;
    int anchor;
  };
  // The anchor is a physical edge: 0 left, 1 middle, 2 right. Under right to left, start is
  // therefore 2 and end is 0. What a child inherits is the logical start, so turning it back to
  // left to right gives 0 again. Lengths are resolved to units: 0.5em at size 20 is 10, and 3pt is
  // 4.
  const Case cases[] = {
      {"defaults", "<text id='t'/>", "Sans", 24, 400, 0, 0, 0},
      {"a group's values reach the text", "<g font-family='Serif' font-size='20' font-weight='bold'><text id='t'/></g>",
       "Serif", 20, 700, 0, 0, 0},
      {"the style declaration wins over the attribute",
       "<text id='t' font-size='10' style='font-size:30;font-style:italic'/>", "Sans", 30, 400, 1, 0, 0},
      {"em spacing takes the size already read", "<text id='t' font-size='20' letter-spacing='0.5em'/>", "Sans", 20,
       400, 0, 10, 0},
      {"pt spacing is 4/3 units", "<text id='t' letter-spacing='3pt'/>", "Sans", 24, 400, 0, 4, 0},
      {"a size of 0 and an unknown weight are ignored", "<text id='t' font-size='0' font-weight='heavy'/>", "Sans", 24,
       400, 0, 0, 0},
      {"middle", "<text id='t' text-anchor='middle'/>", "Sans", 24, 400, 0, 0, 1},
      {"end under right to left is the left edge", "<text id='t' direction='rtl' text-anchor='end'/>", "Sans", 24, 400,
       0, 0, 0},
      {"a right-to-left parent's start reaches a child as its right edge",
       "<g direction='rtl' text-anchor='start'><text id='t'/></g>", "Sans", 24, 400, 0, 0, 2},
      {"a child turning left to right keeps the parent's logical start",
       "<g direction='rtl' text-anchor='start'><text id='t' direction='ltr'/></g>", "Sans", 24, 400, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    svgscene::Scene scene(svgscene::parse_svg(std::string("<svg>") + c.body + "</svg>"));
    svgscene::TextFont font;
    // Starts at 7, which is no anchor, so an expected 0 shows that the resolver wrote it.
    std::int32_t anchor = 7;
    TextEditMetrics::resolveTextFontFor(&scene, find_by_id_attribute(scene.root, "t")->id, font, anchor);
    EXPECT_EQ(font.family, c.family);
    EXPECT_DOUBLE_EQ(font.size, c.size);
    EXPECT_EQ(font.weight, c.weight);
    EXPECT_EQ(font.slant, c.slant);
    EXPECT_DOUBLE_EQ(font.letter_spacing, c.letter_spacing);
    EXPECT_EQ(anchor, c.anchor);
  }
}

TEST(TextMetricsFont, switches_and_character_styles) {
  svgscene::Scene scene(svgscene::parse_svg(
      "<svg><text id='t' font-kerning='none' data-wexo-hscale='150' font-stretch='condensed' "
      "data-wexo-digits='arabic' font-variant-ligatures='no-common-ligatures discretionary-ligatures'/></svg>"));
  svgscene::TextFont font;
  std::int32_t anchor = 0;
  TextEditMetrics::resolveTextFontFor(&scene, find_by_id_attribute(scene.root, "t")->id, font, anchor);
  EXPECT_FALSE(font.kerning);
  // The attribute is a percentage: 150 becomes a factor of 1.5.
  EXPECT_DOUBLE_EQ(font.scale_x, 1.5);
  EXPECT_EQ(font.width, 3);
  EXPECT_EQ(font.digits, 1);
  // The two ligature words are read separately, so one value can turn the common ones off and the
  // discretionary ones on.
  EXPECT_FALSE(font.ligatures);
  EXPECT_TRUE(font.discretionary_ligatures);

  svgscene::TextFont base;
  base.size = 20;
  // A size of 0 is ignored and the base size stays.
  EXPECT_DOUBLE_EQ(te_font_with_char_style(base, {{"fs", "0"}}).size, 20);
  // Tracking is in thousandths of the size: 100 at size 20 is 2.
  EXPECT_DOUBLE_EQ(te_font_with_char_style(base, {{"ts", "100"}}).letter_spacing, 2);
  // Tracking counts in the size the style sets.
  EXPECT_DOUBLE_EQ(te_font_with_char_style(base, {{"fs", "40"}, {"ts", "100"}}).letter_spacing, 4);
  const svgscene::TextFont bold = te_font_with_char_style(base, {{"fw", "bold"}, {"fi", "oblique"}, {"ff", "Mono"}});
  EXPECT_EQ(bold.weight, 700);
  EXPECT_EQ(bold.slant, 2);
  EXPECT_EQ(bold.family, "Mono");
  EXPECT_FALSE(te_same_run_font(base, bold));
  svgscene::TextFont spaced = base;
  spaced.word_spacing = 5;
  spaced.ligatures = false;
  // Word spacing and ligatures do not count in this comparison, so fonts that differ only in them
  // are the same run font; the bold one above is not.
  EXPECT_TRUE(te_same_run_font(base, spaced));
}

TEST(TextMetrics, one_line_stops_follow_the_anchor_and_an_empty_text_has_one) {
  NEED_FONTS();
  struct Case {
    const char* anchor;
    double left_of_width;  // left edge = x - this x width
  };
  const Case cases[] = {{"start", 0}, {"middle", 0.5}, {"end", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor);
    Edited e(std::string("<text id='t' x='50' y='40' font-size='20' text-anchor='") + c.anchor + "'>Wave</text>");
    ASSERT_TRUE(e.editor->editable);
    const svgscene::TextMeasure m = engine().measure("Wave", e.metrics.teFont);
    const std::vector<double>& stops = e.metrics.teMetrics.stops;
    ASSERT_EQ(stops.size(), 5u);
    // With end the factor is 1, so the line begins a full width left of x 50; with middle it
    // begins half a width left.
    EXPECT_NEAR(stops.front(), 50 - c.left_of_width * m.advance, 1e-9);
    EXPECT_NEAR(stops.back() - stops.front(), m.advance, 1e-6);
    // The ascent is negative, so the top lies above the baseline at 40 and the height is descent
    // minus ascent.
    EXPECT_NEAR(e.metrics.teMetrics.top, 40 + m.ascent, 1e-9);
    EXPECT_NEAR(e.metrics.teMetrics.height, m.descent - m.ascent, 1e-9);
    EXPECT_EQ(e.metrics.teGraphemeBytes, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("empty, ") + c.anchor);
    Edited e(std::string("<text id='t' x='50' y='40' text-anchor='") + c.anchor + "'></text>");
    ASSERT_TRUE(e.editor->editable);
    // With no width to shift by, the three anchors agree on a single stop at x itself. The height
    // stays above zero, so a caret can still be drawn.
    EXPECT_EQ(e.metrics.teMetrics.stops, (std::vector<double>{50}));
    EXPECT_GT(e.metrics.teMetrics.height, 0);
    EXPECT_EQ(e.metrics.teGraphemeBytes, (std::vector<std::size_t>{0}));
  }
}

TEST(TextMetrics, a_styled_run_is_measured_in_its_own_font) {
  NEED_FONTS();
  Edited plain("<text id='t' x='0' y='40' font-size='20'>abcd</text>");
  Edited styled(
      "<text id='t' x='0' y='40' font-size='20'>ab<tspan style='font-size:40px'>cd</tspan></text>");
  ASSERT_TRUE(styled.editor->editable);
  ASSERT_TRUE(styled.editor->has_runs());
  const std::vector<double>& a = plain.metrics.teMetrics.stops;
  const std::vector<double>& b = styled.metrics.teMetrics.stops;
  ASSERT_EQ(a.size(), 5u);
  ASSERT_EQ(b.size(), 5u);
  // The first two letters share a font in both texts, so the stop after them must not move.
  EXPECT_NEAR(b[2], a[2], 1e-6);
  // The big letters are wider and the line box taller.
  EXPECT_GT(b[4] - b[2], 1.5 * (a[4] - a[2]));
  EXPECT_GT(styled.metrics.teMetrics.height, plain.metrics.teMetrics.height);
}

TEST(TextMetrics, several_lines_take_their_tspans_and_the_caret_finds_its_line) {
  NEED_FONTS();
  Edited e(
      "<text id='t' x='10' y='30' font-size='20'><tspan x='10' y='30'>ab</tspan>"
      "<tspan x='100' y='60' text-anchor='end'>cde</tspan></text>");
  ASSERT_TRUE(e.editor->multiline);
  ASSERT_TRUE(e.metrics.teMulti);
  ASSERT_EQ(e.metrics.teML.lines.size(), 2u);
  // Each line takes its baseline from its own tspan's y.
  EXPECT_EQ(e.metrics.teMLBaseline, (std::vector<double>{30, 60}));
  const std::vector<double>& second = e.metrics.teML.lines[1].stops;
  ASSERT_EQ(second.size(), 4u);
  // This line is anchored at its end, so its last stop, not its first, sits at x 100.
  EXPECT_NEAR(second.back(), 100, 1e-6);
  // The line break takes one caret place and one byte: ab uses carets 0 to 2, and cde starts at 3
  // and ends at 6.
  EXPECT_EQ(e.metrics.teGraphemeBytes, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
  // The single-line metrics mirror the first line when there are several.
  EXPECT_EQ(e.metrics.teMetrics.stops, e.metrics.teML.lines[0].stops);

  // The caret at the very end reports the last line.
  e.editor->set_caret(e.editor->count());
  // The addresses are compared, so the result must point at the stored line and not at a copy.
  EXPECT_EQ(e.metrics.teFocusLineMetrics(e.editor.get()), &e.metrics.teML.lines[1]);
  EXPECT_DOUBLE_EQ(e.metrics.teFocusLineBaselineY(e.editor.get()), 60);
  EXPECT_NEAR(e.metrics.teFocusCaretLocalX(e.editor.get()), 100, 1e-6);
  e.editor->set_caret(1);
  EXPECT_DOUBLE_EQ(e.metrics.teFocusCaretLocalX(e.editor.get()), e.metrics.teML.lines[0].stops[1]);

  // Hits: inside a line, above everything, and past the end of a line
  // that is not the last.
  const double mid_first = (e.metrics.teML.lines[0].stops[1] + e.metrics.teML.lines[0].stops[2]) / 2;
  // The y of 25 is just above the first baseline at 30. A point slightly right of the middle
  // between two stops takes the right one, here 2.
  EXPECT_EQ(e.metrics.teHitToCaretAtLocal(e.editor.get(), {mid_first + 0.01, 25}), 2u);
  // Far above the text the first line is used, and the x still decides within it: just left of the
  // middle gives 1.
  EXPECT_EQ(e.metrics.teHitToCaretAtLocal(e.editor.get(), {mid_first - 0.01, -500}), 1u);
  // Past the end of the first line the caret stays at 2, before the break, and does not slip to 3
  // on the next line.
  EXPECT_EQ(e.metrics.teHitToCaretAtLocal(e.editor.get(), {1000, 25}), 2u);
  EXPECT_EQ(e.metrics.teHitToCaretAtLocal(e.editor.get(), {1000, 55}), 6u);
  // Left of the second line gives its first caret, 3: two letters and the break come before it.
  EXPECT_EQ(e.metrics.teHitToCaretAtLocal(e.editor.get(), {-1000, 55}), 3u);
}

TEST(TextMetrics, caret_index_counts_utf16_units) {
  NEED_FONTS();
  struct Case {
    const char* text;
    std::size_t caret;
    std::size_t units;
  };
  // The caret counts letters, the result UTF-16 units. In the second row caret 2 stands after the
  // a and the four-byte letter, which are five bytes but 1 + 2 = 3 units.
  const Case cases[] = {
      {"a\xC3\xA9z", 2, 2},         // a, then a two-byte accented letter
      {"a\xF0\x9F\x98\x80z", 2, 3},  // a four-byte letter is two units
      {"abc", 3, 3},
      {"abc", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Edited e(std::string("<text id='t' x='0' y='20'>") + c.text + "</text>");
    e.editor->set_caret(c.caret);
    EXPECT_EQ(e.metrics.caretJSIndex(e.editor.get()), c.units);
  }
  Edited none("<text id='t'>x</text>");
  // Without an editor the index is 0, so the call can be made with no text open.
  EXPECT_EQ(none.metrics.caretJSIndex(nullptr), 0u);
}

TEST(TextMetrics, single_line_hits_round_to_the_nearer_stop) {
  NEED_FONTS();
  Edited e("<text id='t' x='0' y='20' font-size='20'>abc</text>");
  const std::vector<double>& s = e.metrics.teMetrics.stops;
  ASSERT_EQ(s.size(), 4u);
  const svgscene::TextEditor* ed = e.editor.get();
  EXPECT_EQ(e.metrics.teHitToCaretAtLocal(ed, {-5, 10}), 0u);
  // The middle between two stops is the dividing line: a hair to its left gives the earlier caret,
  // a hair to its right the later.
  EXPECT_EQ(e.metrics.teHitToCaretAtLocal(ed, {(s[1] + s[2]) / 2 - 0.01, 10}), 1u);
  EXPECT_EQ(e.metrics.teHitToCaretAtLocal(ed, {(s[1] + s[2]) / 2 + 0.01, 10}), 2u);
  EXPECT_EQ(e.metrics.teHitToCaretAtLocal(ed, {s[3] + 50, 10}), 3u);
  // The point lies on the last stop, so the 0 comes from the missing editor and not from the
  // position.
  EXPECT_EQ(e.metrics.teHitToCaretAtLocal(nullptr, {s[3], 10}), 0u);
}

TEST(TextMetrics, stops_on_a_short_path_stay_at_its_end) {
  NEED_FONTS();
  // The path is only 30 long, too short for eleven letters at size 20, so the later stops have
  // nowhere further to go.
  Edited e(
      "<path id='p' d='M 0 100 L 30 100'/>"
      "<text id='t' font-size='20'><textPath xlink:href='#p'>Longer text</textPath></text>");
  ASSERT_TRUE(e.editor->on_path);
  const std::vector<WexoTPCaret>& stops = e.metrics.teTPCaret;
  // Letters past the end of the path still get a stop each, so a caret remains a valid index.
  ASSERT_EQ(stops.size(), e.editor->count() + 1);
  EXPECT_NEAR(stops.front().baseX, 0, 1e-6);
  EXPECT_NEAR(stops.front().baseY, 100, 1e-6);
  // The ascent side lies above the path, the descent side below.
  EXPECT_LT(stops.front().topY, 100);
  EXPECT_GT(stops.front().bottomY, 100);
  EXPECT_NEAR(stops.back().baseX, 30, 1e-6);
  EXPECT_NEAR(stops.back().baseY, 100, 1e-6);
  // The path is level here, so the top of the caret stands straight above its foot, with the same
  // x.
  EXPECT_NEAR(stops.back().topX, 30, 1e-6);
  // The plain stops are filled for text on a path too, and begin at 0 where the path does.
  EXPECT_NEAR(e.metrics.teMetrics.stops.at(0), 0, 1e-6);
  // A point before the start of the path goes to the first caret.
  EXPECT_EQ(e.metrics.teHitToCaretAtLocal(e.editor.get(), {-10, 100}), 0u);
}

}  // namespace skiabridge
