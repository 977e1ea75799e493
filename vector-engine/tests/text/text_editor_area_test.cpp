/*
 * Checks how text laid out inside frames is read from SVG attributes, wrapped, and written back as
 * positioned tspans. Each test parses a small scene, opens a TextEditor on one text element, and
 * compares parsed records, measured widths or serialized markup. Layout needs area_measure to be
 * set; the half_em callback makes a character half its font size wide, so line breaks can be
 * worked out by hand. Tests that assign content directly must rebuild the boundaries, and they
 * open a transaction before write_back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/area_text_support.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/utf8_text.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

using testing::frame_children;
using testing::half_em;

// A missing, zero or unknown size falls back to 1, so a frame never has an empty side here: "300"
// gives 300 by 1. Position comes from x and y and defaults to 0, and a px suffix is accepted.
TEST(TextEditorArea, frames_read_their_size_with_floors_of_one) {
  struct Case {
    const char* markup;
    AreaFrame frame;
  } cases[] = {
      {R"(<text id="t" x="5" y="6" data-wexo-area="100,50"/>)", {5, 6, 100, 50}},
      {R"(<text id="t" data-wexo-area="0,0"/>)", {0, 0, 1, 1}},
      {R"(<text id="t" data-wexo-area="300"/>)", {0, 0, 300, 1}},
      {R"(<text id="t" data-wexo-area="12px, 7.5px"/>)", {0, 0, 12, 7.5}},
      {R"(<text id="t" x="3" y="4"/>)", {3, 4, 1, 1}},
  };
  for (const Case& c : cases) {
    SceneFixture f(c.markup);
    EXPECT_EQ(TextEditor(f.scene, f.id("t")).area_frame(f.id("t")), c.frame) << c.markup;
  }
  // An id that matches no element yields the default frame instead of failing.
  SceneFixture f(R"(<text id="t"/>)");
  EXPECT_EQ(TextEditor(f.scene, f.id("t")).area_frame(9999), (AreaFrame{0, 0, 1, 1}));
}

TEST(TextEditorArea, attributes_read_into_the_area_records) {
  // Each call builds a fresh 60 by 100 frame, so cases cannot affect one another; the inset limits
  // below depend on that size.
  const auto read = [](const std::string& attrs) {
    SceneFixture f(R"(<text id="t" data-wexo-area="60,100" )" + attrs + "/>");
    return TextEditor(f.scene, f.id("t")).area_attrs(f.id("t"));
  };
  // An absent family gets the default, but an explicitly empty one is kept as empty.
  EXPECT_EQ(read("").font.family, "sans-serif");
  EXPECT_EQ(read(R"(font-family="")").font.family, "");
  // Zero and unparsable sizes become 16, while a negative size passes through unchanged. Automatic
  // leading is 1.2 times the size, so 25 gives 30.
  EXPECT_EQ(read(R"(font-size="0")").font.size, 16);
  EXPECT_EQ(read(R"(font-size="big")").font.size, 16);
  EXPECT_EQ(read(R"(font-size="-12")").font.size, -12);
  EXPECT_DOUBLE_EQ(read(R"(font-size="25")").leading, 30);

  // Zero leading means automatic, hence 16 * 1.2 = 19.2. A negative number counts as an explicit
  // value and is kept.
  const AreaAttrs zero = read(R"(data-wexo-leading="0")");
  EXPECT_TRUE(zero.leading_auto);
  EXPECT_DOUBLE_EQ(zero.leading, 19.2);
  EXPECT_TRUE(read(R"(data-wexo-leading="auto")").leading_auto);
  const AreaAttrs negative = read(R"(data-wexo-leading="-5")");
  EXPECT_FALSE(negative.leading_auto);
  EXPECT_EQ(negative.leading, -5);

  // An unrecognised vertical alignment falls back to top; "center" is the accepted spelling, not
  // "middle".
  EXPECT_EQ(read(R"(data-wexo-valign="middle")").valign, "top");
  EXPECT_EQ(read(R"(data-wexo-valign="center")").valign, "center");
  EXPECT_EQ(read(R"(data-wexo-align="jr")").align, "jr");

  // The value "off" disables kerning, but "false" does not. When both attributes are present,
  // data-wexo-kerning wins over font-kerning.
  EXPECT_TRUE(read(R"(data-wexo-kerning="false")").font.kerning);
  EXPECT_FALSE(read(R"(data-wexo-kerning="off")").font.kerning);
  EXPECT_FALSE(read(R"(font-kerning="none")").font.kerning);
  EXPECT_TRUE(read(R"(font-kerning="none" data-wexo-kerning="yes")").font.kerning);

  // A two-value inset is not read as a vertical and horizontal pair: the first number applies to
  // all four sides.
  const AreaAttrs two = read(R"(data-wexo-inset="10,20")");
  EXPECT_EQ(two.inset_top, 10);
  EXPECT_EQ(two.inset_right, 10);
  EXPECT_EQ(two.inset_bottom, 10);
  EXPECT_EQ(two.inset_left, 10);
  // Oversized insets are cut so that one unit of room remains each way: 60 - 2 * 29.5 = 1 across
  // and 100 - 2 * 49.5 = 1 down.
  const AreaAttrs wide = read(R"(data-wexo-inset="50,50,50,50")");
  EXPECT_DOUBLE_EQ(wide.inset_left, 29.5);
  EXPECT_DOUBLE_EQ(wide.inset_right, 29.5);
  EXPECT_DOUBLE_EQ(wide.inset_top, 49.5);

  // The scale is a percentage turned into a factor, and a negative one is replaced by 1.
  EXPECT_DOUBLE_EQ(read(R"(data-wexo-hscale="150")").font.hscale, 1.5);
  EXPECT_DOUBLE_EQ(read(R"(data-wexo-hscale="-5")").font.hscale, 1);
  // Direction is matched after trimming and without regard to case, and it sets the flag on both
  // the area record and its font.
  const AreaAttrs rtl = read(R"(direction=" RTL ")");
  EXPECT_TRUE(rtl.rtl);
  EXPECT_TRUE(rtl.font.rtl);
  EXPECT_EQ(read(R"(data-wexo-digits="arabic")").font.digits, 1);
  const AreaAttrs ligatures = read(R"(font-variant-ligatures="no-common-ligatures discretionary-ligatures")");
  EXPECT_FALSE(ligatures.font.common_ligatures);
  EXPECT_TRUE(ligatures.font.discretionary_ligatures);

  // Lengths may carry px, and an unparsable one becomes 0. Letter spacing and weight stay as
  // strings, so their units and keywords survive.
  const AreaAttrs paragraph = read(
      R"(data-wexo-indent-left="12px" data-wexo-indent-first="abc" data-wexo-space-after="3" data-wexo-baseline="2" data-wexo-hyphenate="2" data-wexo-para-engine="skia" letter-spacing="1px" font-weight="bold" data-wexo-para="W3siYWxpZ24iOiJjIn1d")");
  EXPECT_EQ(paragraph.indent_left, 12);
  EXPECT_EQ(paragraph.indent_first, 0);
  EXPECT_EQ(paragraph.space_after, 3);
  EXPECT_EQ(paragraph.baseline, 2);
  EXPECT_TRUE(paragraph.hyphenate);
  EXPECT_TRUE(paragraph.skia_engine);
  EXPECT_EQ(paragraph.font.letter_spacing, "1px");
  EXPECT_EQ(paragraph.font.weight, "bold");
  ASSERT_EQ(paragraph.paragraphs.size(), 1u);
  EXPECT_EQ(paragraph.paragraphs[0].align, "c");

  SceneFixture f(R"(<text id="t"/>)");
  EXPECT_EQ(TextEditor(f.scene, f.id("t")).area_attrs(9999).font.size, 16);
}

// The target list mixes commas, spaces, optional # prefixes and empty entries. The frame's own
// shape, the text itself, an unknown id and a defs element give no box, which leaves sq and g2.
TEST(TextEditorArea, wrap_targets_become_boxes_in_the_texts_coordinates) {
  SceneFixture f(R"~(<rect id="frame" width="200" height="200"/>
      <text id="t" data-wexo-area="200,200" data-wexo-area-shape="#frame" data-wexo-wrap-offset="5"
            data-wexo-wrap-targets="frame, #t sq  missing d,g2 ,"/>
      <rect id="sq" x="50" y="60" width="20" height="10"/>
      <defs id="d"><rect width="10" height="10"/></defs>
      <g id="g2" transform="translate(100 0)"><rect width="10" height="10"/></g>
      <text id="turned" transform="rotate(45)" data-wexo-area="100,100" data-wexo-wrap-targets="unit"/>
      <rect id="unit" width="10" height="10"/>
      <text id="flat" transform="scale(0)" data-wexo-area="100,100" data-wexo-wrap-targets="unit"/>)~");
  TextEditor ed(f.scene, f.id("t"));
  // Each box grows by the offset of 5 on every side: sq at 50,60 sized 20 by 10 becomes 45,55
  // sized 30 by 20. The translation moves g2 to 100,0 before it grows to 95,-5.
  EXPECT_EQ(ed.wrap_exclusions(f.id("t")), (std::vector<AreaFrame>{{45, 55, 30, 20}, {95, -5, 20, 20}}));
  EXPECT_EQ(ed.area_attrs(f.id("t")).wrap_boxes.size(), 2u);

  // Boxes are expressed in the text's own coordinates, so the inverse of its 45 degree turn is
  // applied to the square. Its corners land at (0,0), (7.07,-7.07), (7.07,7.07) and (14.14,0), and
  // the bounding box of those is expected.
  const std::vector<AreaFrame> turned = ed.wrap_exclusions(f.id("turned"));
  ASSERT_EQ(turned.size(), 1u);
  const double half = 10 / std::sqrt(2.0);
  EXPECT_NEAR(turned[0].x, 0, 1e-9);
  EXPECT_NEAR(turned[0].y, -half, 1e-9);
  EXPECT_NEAR(turned[0].w, 2 * half, 1e-9);
  EXPECT_NEAR(turned[0].h, 2 * half, 1e-9);

  // A zero scale cannot be inverted, so there are no usable coordinates and the result is empty.
  // An element without targets also gives an empty list.
  EXPECT_TRUE(ed.wrap_exclusions(f.id("flat")).empty());
  EXPECT_TRUE(ed.wrap_exclusions(f.id("sq")).empty());
  // A leading # is stripped but a leading space is not, and 0 stands for no match.
  EXPECT_EQ(ed.findByAttrId("#g2"), f.id("g2"));
  EXPECT_EQ(ed.findByAttrId(" g2"), 0u);
}

// Ranges count characters, not bytes: the four-byte emoji is one character. Ends past the text are
// clamped, so 0 to 99 covers five characters of width 8, giving 40.
TEST(TextEditorArea, styled_measures_group_characters_by_font) {
  SceneFixture f(R"(<text id="t" data-wexo-area="100,100" data-wexo-text="abcd&#x1F600;"/>)");
  TextEditor ed(f.scene, f.id("t"));
  EXPECT_FALSE(ed.areaStyleHooks().width);
  std::vector<std::pair<std::string, double>> calls;
  ed.area_measure = [&](const std::string& s, const AreaFont& font) {
    calls.emplace_back(s, font.size);
    return half_em(s, font);
  };
  EXPECT_FALSE(ed.areaStyleHooks().width);  // no styles yet
  AreaFont font;
  EXPECT_DOUBLE_EQ(ed.measure_range(0, 99, font), 40);
  // One style map per character. The two size 40 characters differ in weight, so they are measured
  // in separate calls, and the superscript is measured at 0.583 of the base size.
  ed.char_styles = {{}, {}, {{"fs", "40"}}, {{"fs", "40"}, {"fw", "bold"}}, {{"bs", "super"}}};
  calls.clear();
  EXPECT_DOUBLE_EQ(ed.measure_range(1, 8, font), 8 + 20 + 20 + 16 * 0.583 / 2);
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, double>>{
                       {"b", 16}, {"c", 40}, {"d", 40}, {"\xF0\x9F\x98\x80", 16 * 0.583}}));
  // The end index is exclusive: 0 to 2 stops before the first size 40 character.
  EXPECT_DOUBLE_EQ(ed.max_font_size(0, 2, font), 16);
  EXPECT_DOUBLE_EQ(ed.max_font_size(0, 99, font), 40);
  EXPECT_DOUBLE_EQ(ed.measure_range(3, 3, font), 0);
  // The hooks are filled once there is both a measuring callback and character styles; with either
  // one missing, the width hook above stays empty.
  const AreaStyleHooks hooks = ed.areaStyleHooks();
  ASSERT_TRUE(hooks.width && hooks.max_size);
  EXPECT_DOUBLE_EQ(hooks.max_size(2, 3, font), 40);
}

// A size 20 line is 24 high, so each 30-high frame holds one line and the paragraph break pushes
// "ccc" into b. Links work with and without the # prefix.
TEST(TextEditorArea, writing_back_lays_the_story_out_in_its_frames) {
  SceneFixture f(R"(<text id="a" x="0" y="0" font-size="20" data-wexo-area="100,30" data-wexo-thread-next="b"/>
                    <text id="b" x="0" y="100" font-size="20" data-wexo-area="100,30" data-wexo-thread-next="#c"/>
                    <text id="c" x="0" y="200" font-size="20" data-wexo-area="100,30" data-wexo-charstyles="old"/>)");
  const std::string before = f.scene.to_xml();
  {
    TextEditor ed(f.scene, f.id("a"));
    ASSERT_TRUE(ed.is_area);
    ed.content = "aaa <b>b\nccc";
    ed.rebuild_boundaries();
    ed.ensure_tx();
    ed.write_back();  // no measure: nothing happens
    ed.area_measure = half_em;
    ed.write_back();
  }
  // The head keeps the whole story, in escaped form, while its tspan shows just the first line.
  // Later frames store their own share, and c, which receives nothing, still gets an empty line
  // and loses its stale styles.
  EXPECT_EQ(f.attr("a", "data-wexo-text"), "aaa &lt;b&gt;b\nccc");
  EXPECT_EQ(frame_children(f.scene, "a"), R"(<tspan x="0" y="16" xml:space="preserve">aaa &lt;b&gt;b</tspan>)");
  EXPECT_EQ(f.attr("b", "data-wexo-text"), "ccc");
  EXPECT_EQ(frame_children(f.scene, "b"), R"(<tspan x="0" y="116" xml:space="preserve">ccc</tspan>)");
  EXPECT_EQ(f.attr("c", "data-wexo-text"), "");
  EXPECT_EQ(frame_children(f.scene, "c"), R"(<tspan x="0" y="216" xml:space="preserve"></tspan>)");
  EXPECT_FALSE(f.has("c", "data-wexo-charstyles"));
  // Changes to three elements form a single history entry, so one undo restores the exact starting
  // markup.
  ASSERT_EQ(f.scene.history.size(), 1u);
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);
}

// With no data-wexo-text, the content comes from the element's own text with runs of white space
// collapsed and the ends trimmed. The loose text is then replaced by one tspan.
TEST(TextEditorArea, words_written_straight_in_the_element_survive_a_reflow) {
  SceneFixture f("<text id=\"a\" x=\"0\" y=\"0\" font-size=\"20\" data-wexo-area=\"100,60\">\n"
                 "  aaa   bbb\n</text>");
  {
    TextEditor ed(f.scene, f.id("a"));
    ed.area_measure = half_em;
    ed.ensure_tx();
    ed.write_back();
  }
  EXPECT_EQ(f.attr("a", "data-wexo-text"), "aaa bbb");
  EXPECT_EQ(frame_children(f.scene, "a"), R"(<tspan x="0" y="16" xml:space="preserve">aaa bbb</tspan>)");
}

// At 10 per character the nine characters need 90, so the 60-wide frame breaks at the space and
// "bbbb" goes to b. Style indexes run over the whole story: 5 to 9 is "bbbb".
TEST(TextEditorArea, later_frames_show_the_styles_of_their_own_characters) {
  SceneFixture f(R"(<text id="a" font-size="20" data-wexo-area="60,30" data-wexo-thread-next="b" data-wexo-text="aaaa bbbb"/>
                    <text id="b" y="100" font-size="20" data-wexo-area="60,30" data-wexo-charstyles="x"/>)");
  TextEditor ed(f.scene, f.id("a"));
  ed.area_measure = half_em;
  ed.apply_char_style(5, 9, {{"fw", "bold"}});
  ed.apply_char_style(1, 2, {{"fi", "italic"}});
  ed.flush();
  EXPECT_EQ(frame_children(f.scene, "a"),
            R"(<tspan x="0" y="16" xml:space="preserve">a<tspan style="font-style:italic;" xml:space="preserve">a</tspan>aa</tspan>)");
  EXPECT_EQ(frame_children(f.scene, "b"),
            R"(<tspan x="0" y="116" xml:space="preserve"><tspan style="font-weight:bold;" xml:space="preserve">bbbb</tspan></tspan>)");
  // Styles are stored on the head of the chain alone; the old attribute on b is dropped.
  EXPECT_FALSE(f.attr("a", "data-wexo-charstyles").empty());
  EXPECT_FALSE(f.has("b", "data-wexo-charstyles"));

  // Reading the frames back recovers the styles from the stored ranges.
  TextEditor again(f.scene, f.id("a"));
  EXPECT_EQ(again.char_style_at(6).at("fw"), "bold");
  EXPECT_EQ(again.char_style_at(1).at("fi"), "italic");

  // An empty value removes a property, and once no styles remain the attribute itself disappears.
  ed.apply_char_style(0, 9, {{"fw", ""}, {"fi", ""}});
  ed.flush();
  EXPECT_FALSE(f.has("a", "data-wexo-charstyles"));
}

TEST(TextEditorArea, laying_out_again_what_was_read_keeps_the_file_byte_identical) {
  // The rectangle already matches the frame pulled in by half a unit on each side, 10.5 and 99
  // against 10 and 100.
  const std::string source = R"(<svg>
  <rect id="f" x="10.5" y="10.5" width="99" height="59"/>
  <text id="t" x="10" y="10" font-size="20" data-wexo-area="100,60" data-wexo-area-shape="f" data-wexo-thread-next="u"/>
  <text id="u" x="10" y="100" font-size="20" data-wexo-area="100,60"/>
</svg>)";
  Scene first(parse_svg(source));
  {
    TextEditor ed(first, testing::by_element_id(first.root, "t")->id);
    ed.area_measure = half_em;
    ed.content = "Tom & Jerry <b>\nsecond paragraph of the story";
    ed.rebuild_boundaries();
    // Character 4 is the ampersand, so this also checks that an escaped entity counts as one
    // character when ranges are stored and read back.
    ed.apply_char_style(4, 5, {{"fw", "bold"}, {"fsw", "Ink"}, {"fill", "#123"}});
    ed.apply_char_style(30, 36, {{"bs", "super"}});
  }
  const std::string once = first.to_xml();
  Scene second(parse_svg(once));
  {
    TextEditor ed(second, testing::by_element_id(second.root, "t")->id);
    ed.area_measure = half_em;
    EXPECT_EQ(ed.content, "Tom & Jerry <b>\nsecond paragraph of the story");
    EXPECT_EQ(ed.char_style_at(4).at("fsw"), "Ink");
    // Writing without any edit must reproduce the same bytes, otherwise opening and saving a file
    // would alter it.
    ed.ensure_tx();
    ed.write_back();
  }
  EXPECT_EQ(second.to_xml(), once);
}

// Following links must stop at a frame already visited, at a text without an area, and at an id
// that does not exist. The plain text is left untouched.
TEST(TextEditorArea, chains_end_at_loops_and_plain_texts) {
  struct Case {
    const char* markup;
    std::vector<const char*> laid_out;
    std::vector<const char*> untouched;
  } cases[] = {
      {R"(<text id="a" data-wexo-area="100,100" data-wexo-thread-next="#a"/>)", {"a"}, {}},
      {R"(<text id="a" data-wexo-area="100,100" data-wexo-thread-next="b"/><text id="b" y="200" data-wexo-area="100,100" data-wexo-thread-next="a"/>)",
       {"a", "b"}, {}},
      {R"(<text id="a" data-wexo-area="100,100" data-wexo-thread-next="b"/><text id="b"/>)", {"a"}, {"b"}},
      {R"(<text id="a" data-wexo-area="100,100" data-wexo-thread-next="nowhere"/>)", {"a"}, {}},
  };
  for (const Case& c : cases) {
    SceneFixture f(c.markup);
    {
      TextEditor ed(f.scene, f.id("a"));
      ed.area_measure = half_em;
      ed.content = "hi";
      ed.rebuild_boundaries();
      ed.ensure_tx();
      ed.write_back();
    }
    for (const char* id : c.laid_out) EXPECT_TRUE(f.has(id, "data-wexo-text")) << c.markup << " " << id;
    for (const char* id : c.untouched) EXPECT_FALSE(f.has(id, "data-wexo-text")) << c.markup << " " << id;
    // The short word fits one line, so a second child would mean the first frame was laid out
    // twice.
    EXPECT_EQ(testing::by_element_id(f.scene.root, "a")->children.size(), 1u) << c.markup;
  }
}

// Coordinates are rounded to two decimals. The content argument is already escaped markup and is
// inserted as it stands, so &amp; is not escaped again.
TEST(TextEditorArea, line_tspans_write_anchor_and_stretch_only_when_set) {
  AreaLine line;
  line.x = 1.234;
  line.y = 5;
  EXPECT_EQ(to_xml(line_tspan(line, "a&amp;")), R"(<tspan x="1.23" y="5" xml:space="preserve">a&amp;</tspan>)");
  line.anchor = "middle";
  line.justify_width = 80.5;
  EXPECT_EQ(to_xml(line_tspan(line, "")),
            R"(<tspan x="1.23" y="5" xml:space="preserve" text-anchor="middle" textLength="80.5" lengthAdjust="spacing"></tspan>)");
}

}  // namespace
}  // namespace svgscene
