/*
 * Drives TextEditor from markup to its model and back again. A SceneFixture parses a snippet, the
 * editor reads the text element into content, boundaries and char_styles, and the tests compare
 * those fields or the XML written afterwards. Where a test assigns content directly,
 * rebuild_boundaries has to run before character indices are used, because they count entries of
 * boundaries and not bytes. Writing goes through ensure_tx and then write_back; the step is
 * committed by flush or when the editor is destroyed, so several editors live in an inner block
 * that closes before the scene is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/render/text_layout.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/tests/text_support.h"
#include "vector-engine/text/text_editor.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// What lies inside the svg element.
std::string body_xml(const Scene& scene) {
  const std::string xml = scene.to_xml();
  // The first '>' has to be the end of the svg start tag, so this works on output that has no XML
  // declaration or comment before it.
  const std::size_t open = xml.find('>') + 1;
  return xml.substr(open, xml.rfind("</svg>") - open);
}

// The flags report which structure carried the text, while content holds just the characters.
// Markup such as a span with an id, a comment, an x list with a value per glyph or two text paths
// leaves editable false and content empty.
TEST(TextEditor, reads_the_kinds_of_text_it_understands) {
  struct Case {
    const char* markup;
    bool editable;
    // Entities are decoded here. The story of an area in data-wexo-text is decoded twice, once as
    // XML and once as the stored form, so &amp;lt; in the attribute ends up as a plain < in
    // content.
    std::string content;
    // The flags are filled in declaration order, so a row that sets on_path must also spell out
    // runs and multiline before it.
    bool runs = false;
    bool multiline = false;
    bool on_path = false;
    bool is_area = false;
  } cases[] = {
      {R"(<text id="t"/>)", true, ""},
      {R"(<text id="t">Hello &amp; bye</text>)", true, "Hello & bye"},
      {R"(<text id="t">a<tspan font-weight="bold">b</tspan>c</text>)", true, "abc", true},
      {R"(<text id="t"><tspan style="font-weight:bold">b</tspan><tspan>c</tspan></text>)", true, "bc", true},
      {R"(<text id="t"><tspan>plain</tspan></text>)", true, "plain"},
      {R"(<text id="t">a<tspan x="1">b</tspan></text>)", true, "a\nb", false, true},
      {R"(<text id="t">a<tspan id="s">b</tspan></text>)", false, ""},
      {R"(<text id="t">a<!--note--></text>)", false, ""},
      {R"(<text id="t"><tspan x="0" y="0">a</tspan><tspan x="0" y="20">b<tspan font-weight="bold">c</tspan></tspan></text>)",
       true, "a\nbc", true, true},
      {R"(<text id="t"><tspan x="0" y="0">a</tspan> <tspan x="0" y="20">b</tspan></text>)", true, "a\nb", false, true},
      {R"(<text id="t"><tspan x="0" y="0">a<tspan id="q">b</tspan></tspan></text>)", false, ""},
      {R"(<text id="t"><tspan x="0" y="0">a</tspan><tspan>b</tspan></text>)", true, "ab"},
      {R"(<text id="t"><tspan x="0 9" y="0">ab</tspan></text>)", false, ""},
      {R"(<text id="t">
           <textPath href="#p">on <tspan font-style="italic">path</tspan></textPath>
         </text>)",
       true, "on path", true, false, true},
      {R"(<text id="t"><textPath href="#p"><a>link</a> &lt;here&gt;</textPath></text>)", true, "link <here>", false,
       false, true},
      {R"(<text id="t"><textPath href="#p">a</textPath><textPath href="#p">b</textPath></text>)", false, ""},
      {R"(<text id="t">x<textPath href="#p">a</textPath></text>)", false, ""},
      {R"(<text id="t" data-wexo-area="100,50" data-wexo-text="Hi &amp;lt;there&amp;gt;"><tspan>old</tspan></text>)",
       true, "Hi <there>", false, false, false, true},
      {R"(<text id="t" data-wexo-area="100,50"><tspan>one</tspan><tspan/><tspan>two</tspan></text>)", true, "one two",
       false, false, false, true},
      {"<text id=\"t\" data-wexo-area=\"100,50\">\n  bare   words\n  </text>", true, "bare words", false, false,
       false, true},
      {R"(<text id="t" data-wexo-area="100,50">one<tspan>two</tspan></text>)", true, "one two", false, false, false,
       true},
      {R"(<rect id="t"/>)", false, ""},
  };
  for (const Case& c : cases) {
    SceneFixture f(c.markup);
    TextEditor ed(f.scene, f.id("t"));
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(ed.editable, c.editable);
    EXPECT_EQ(ed.content, c.content);
    EXPECT_EQ(ed.has_runs(), c.runs);
    EXPECT_EQ(ed.multiline, c.multiline);
    EXPECT_EQ(ed.on_path, c.on_path);
    EXPECT_EQ(ed.is_area, c.is_area);
    // back() needs at least one entry, so even an empty or refused element must hold the boundary
    // 0.
    EXPECT_EQ(ed.boundaries.back(), ed.content.size());
    // char_styles is either empty or parallel to the characters with one map for each; a table of
    // another length would give styles to the wrong characters.
    if (!ed.char_styles.empty()) {
      EXPECT_EQ(ed.char_styles.size(), ed.count());
    }
  }
}

// Lines as other programs write them: each tspan with "x" or "y" starts a
// line where SVG's layout starts a chunk, whatever the others carry.
TEST(TextEditor, reads_lines_as_svg_lays_out_their_chunks) {
  struct Case {
    const char* what;
    const char* markup;
    std::string content;
    // A span moved by dy alone stays on its line but counts as a run, although it carries no font
    // style.
    bool runs = false;
  } cases[] = {
      {"lines placed by x and dy",
       R"(<text id="t" x="10" y="20">First<tspan x="10" dy="1.2em">Second</tspan><tspan x="10" dy="24">Third</tspan></text>)",
       "First\nSecond\nThird"},
      {"lines placed by y alone", R"(<text id="t" x="10" y="20"><tspan y="20">a</tspan><tspan y="44">b</tspan></text>)",
       "a\nb"},
      {"indented lines", "<text id=\"t\" x=\"0\" y=\"0\">\n  <tspan x=\"0\" y=\"0\">one</tspan>\n  "
                         "<tspan x=\"0\" dy=\"20\">two</tspan>\n</text>",
       "one\ntwo"},
      {"spans going on along a line",
       R"(<text id="t" x="0" y="0"><tspan x="0" y="0">a<tspan font-weight="bold">b</tspan></tspan><tspan font-style="italic">c</tspan> d<tspan x="0" y="20">e</tspan></text>)",
       "abc d\ne", true},
      {"a shifted span within its line", R"(<text id="t" x="0" y="0"><tspan x="0" y="0">x</tspan><tspan dy="-4">2</tspan></text>)",
       "x2", true},
      {"lines as Inkscape writes them, the first empty",
       "<text xml:space=\"preserve\" id=\"t\" x=\"5\" y=\"30\"><tspan sodipodi:role=\"line\" id=\"l1\" x=\"5\" "
       "y=\"30\"/><tspan sodipodi:role=\"line\" id=\"l2\" x=\"5\" y=\"50\">Two  words</tspan></text>",
       "\nTwo  words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture f(c.markup);
    TextEditor ed(f.scene, f.id("t"));
    ASSERT_TRUE(ed.editable);
    EXPECT_EQ(ed.content, c.content);
    // The line break before the text of an empty first line counts too, so that row is multiline
    // with a single visible line.
    EXPECT_EQ(ed.multiline, c.content.find('\n') != std::string::npos);
    EXPECT_EQ(ed.has_runs(), c.runs);
    // Written back, the lines are the ones read.
    ed.ensure_tx();
    ed.write_back();
    // ed is still alive here, so flush has to commit the step before a second editor reads the
    // written markup.
    ed.flush();
    TextEditor again(f.scene, f.id("t"));
    EXPECT_EQ(again.content, c.content) << body_xml(f.scene);
  }
}

// A file's lines placed by their own offsets (dy in ems or units, a line
// without "y", a shifted span inside a line) stand where they stood after
// typing into another line: each glyph of the other lines keeps its outline.
TEST(TextEditor, an_edit_of_one_line_leaves_the_lines_placed_by_their_own_offsets_where_they_stood) {
  // The outlines compared below come from real glyphs, so the family named in the markup must be
  // there.
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  SceneFixture f(R"(<text id="t" x="10" y="20" font-size="12" font-family="DejaVu Sans">First)"
                 R"(<tspan x="10" dy="2em">Second</tspan><tspan x="10" dy="30">Th<tspan dx="3" dy="-2">ird</tspan></tspan>)"
                 R"(<tspan x="80">Fourth</tspan></text>)");
  // f is captured by reference, so a later call reads the scene as it stands then. The result has
  // one string of path data for each outline piece.
  const auto outlines = [&f] {
    std::vector<std::string> out;
    for (const OutlinePiece& piece : text_outline_pieces(f.scene.root, *f.scene.find(f.id("t")))) out.push_back(piece.d);
    return out;
  };
  const std::vector<std::string> before = outlines();
  // The words have 5, 6, 5 and 6 letters and the line breaks draw nothing, which makes 22 pieces,
  // one to a glyph.
  ASSERT_EQ(before.size(), 5u + 6u + 5u + 6u);
  {
    // The editor goes out of scope before the outlines are taken again, since its destruction
    // commits a step that is still open.
    TextEditor ed(f.scene, f.id("t"));
    ASSERT_TRUE(ed.editable);
    ASSERT_EQ(ed.content, "First\nSecond\nThird\nFourth");
    // Index 5 lies after the last letter of the first word and before the line break, so the typed
    // mark lengthens the first line.
    ed.set_caret(5);
    ed.insert_text("!");
  }
  const std::vector<std::string> after = outlines();
  ASSERT_EQ(after.size(), before.size() + 1) << body_xml(f.scene);
  // The new mark takes place 5 in the list, so an old glyph from 5 on is found one place later:
  // old 5, the S of the second line, is new 6. The comparison starts there because the edited line
  // itself is not under test.
  for (std::size_t i = 5; i < before.size(); ++i) {
    EXPECT_EQ(after[i + 1], before[i]) << "glyph " << i << " moved\n" << body_xml(f.scene);
  }
  TextEditor again(f.scene, f.id("t"));
  EXPECT_EQ(again.content, "First!\nSecond\nThird\nFourth");
}

TEST(TextEditor, two_bare_text_children_are_not_understood) {
  // The markup gives the element one text child. The second is inserted after it, at index 1, and
  // committed before the editor reads the element.
  SceneFixture f(R"(<text id="t">a</text>)");
  Transaction txn = f.scene.begin("setup");
  txn.insert(f.id("t"), 1, make_text_node("b"));
  f.scene.commit(txn);
  EXPECT_FALSE(TextEditor(f.scene, f.id("t")).editable);
}

// A complete UTF-8 sequence is one step, and a byte that belongs to none is a step of its own, so
// the cut-off pair E2 82 gives boundaries 0, 1, 2. Beyond the basic plane a character takes two
// UTF-16 units: the four-byte one followed by b has byte boundaries 0, 4, 5 and UTF-16 offsets 0,
// 2, 3.
TEST(TextEditor, boundaries_follow_the_utf8_step_rule) {
  struct Case {
    std::string content;
    std::vector<std::size_t> boundaries;
    std::vector<std::size_t> utf16;  // utf16_offset of each boundary
  } cases[] = {
      {"", {0}, {0}},
      {"a\n", {0, 1, 2}, {0, 1, 2}},
      {"\xF0\x9F\x98\x80" "b", {0, 4, 5}, {0, 2, 3}},
      {"\xFF", {0, 1}, {0, 1}},
      {"\xE2\x82", {0, 1, 2}, {0, 1, 2}},
      {"a\xC3\xA9", {0, 1, 3}, {0, 1, 2}},
  };
  SceneFixture f(R"(<text id="t"/>)");
  TextEditor ed(f.scene, f.id("t"));
  for (const Case& c : cases) {
    // One editor serves all the rows, so the rebuild must replace the tables of the row before and
    // not add to them.
    ed.content = c.content;
    ed.rebuild_boundaries();
    EXPECT_EQ(ed.boundaries, c.boundaries) << c.content;
    std::vector<std::size_t> utf16;
    // utf16_offset takes a character index, not a byte offset.
    for (std::size_t i = 0; i < c.boundaries.size(); ++i) utf16.push_back(ed.utf16_offset(i));
    EXPECT_EQ(utf16, c.utf16) << c.content;
  }
}

TEST(TextEditor, lines_and_positions_clamp_to_the_text) {
  SceneFixture f(R"(<text id="t"/>)");
  TextEditor ed(f.scene, f.id("t"));
  EXPECT_EQ(ed.line_starts, std::vector<std::size_t>{0});
  EXPECT_EQ(ed.count(), 0u);
  // Six one-byte characters, so byte and character positions coincide here. The final newline
  // opens a third, empty line that starts at 6.
  ed.content = "ab\ncd\n";
  // Both positions lie beyond the end; the rebuild must bring the caret back to the last valid
  // index, 6.
  ed.anchor = ed.caret = 40;
  ed.rebuild_boundaries();
  EXPECT_EQ(ed.caret, 6u);
  EXPECT_EQ(ed.line_starts, (std::vector<std::size_t>{0, 3, 6}));
  EXPECT_TRUE(ed.multiline);
  EXPECT_EQ(ed.line_range(0).start, 0u);
  EXPECT_EQ(ed.line_range(0).length, 2u);
  EXPECT_EQ(ed.line_range(2).start, 6u);
  EXPECT_EQ(ed.line_range(2).length, 0u);
  // A line number past the end is answered with the last line instead of being refused.
  EXPECT_EQ(ed.line_range(9).start, 6u);
  EXPECT_EQ(ed.focus_line(0), 0u);
  EXPECT_EQ(ed.focus_line(3), 1u);
  EXPECT_EQ(ed.focus_line(5), 1u);
  EXPECT_EQ(ed.focus_line(99), 2u);
  // The column is counted from the start of the line: 4 less the line start 3.
  EXPECT_EQ(ed.caret_x(4), 1u);
  EXPECT_EQ(ed.byte_offset(2), 2u);
  EXPECT_EQ(ed.byte_offset(99), 6u);
  EXPECT_EQ(ed.index_at_byte(4), 4u);
  EXPECT_EQ(ed.index_at_byte(99), 6u);
  EXPECT_EQ(ed.paragraph_of(0), 0u);
  EXPECT_EQ(ed.paragraph_of(4), 1u);
  EXPECT_EQ(ed.paragraph_of(99), 2u);
}

// metrics_forward replaces the code point boundaries with grapheme clusters. A table is taken over
// when it starts at 0, rises strictly and ends at the byte length of content; otherwise the old
// one stays.
TEST(TextEditor, grapheme_tables_are_adopted_only_when_valid) {
  SceneFixture f(R"(<text id="t">e&#x301;<tspan font-weight="bold">x</tspan>y</text>)");
  TextEditor ed(f.scene, f.id("t"));
  ASSERT_EQ(ed.content, "e\xCC\x81xy");
  // The letter e and its combining accent count as two characters until a grapheme table joins
  // them.
  ASSERT_EQ(ed.count(), 4u);
  const std::vector<std::size_t> before = ed.boundaries;
  // Content is 5 bytes long. In turn the tables are empty, start at 1, stop at 4, repeat 3, and
  // pass the end before falling back to 5.
  for (const std::vector<std::size_t>& bad : std::vector<std::vector<std::size_t>>{
           {}, {1, 5}, {0, 4}, {0, 3, 3, 5}, {0, 6, 5}}) {
    ed.metrics_forward(bad);
    EXPECT_EQ(ed.boundaries, before);
  }
  // With the accent counted apart, 4 is the end of the text. Once it is joined to its letter there
  // are three characters, so the caret has to end at 3.
  ed.caret = 4;
  ed.metrics_forward({0, 3, 4, 5});
  EXPECT_EQ(ed.boundaries, (std::vector<std::size_t>{0, 3, 4, 5}));
  EXPECT_EQ(ed.caret, 3u);
  // The styles follow their characters into the clusters.
  ASSERT_EQ(ed.char_styles.size(), 3u);
  // The bold x was character 2 and is now 1, so the style table must shrink together with the
  // boundaries.
  EXPECT_TRUE(ed.char_styles[0].empty());
  EXPECT_EQ(ed.char_styles[1].at("fw"), "bold");
  EXPECT_TRUE(ed.char_styles[2].empty());
}

TEST(TextEditor, line_leading_comes_from_the_size_or_the_stored_leading) {
  struct Case {
    const char* attrs;
    double leading;
  } cases[] = {
      {R"(font-size="20" data-wexo-leading="auto")", 24},
      {R"(font-size="20px" data-wexo-leading="0")", 24},
      {R"(font-size="0")", 19.2},
      {R"()", 19.2},
      {R"(font-size="13" data-wexo-leading="17.125")", 17.125},
      {R"(font-size="10.004")", 12},
  };
  for (const Case& c : cases) {
    SceneFixture f(std::string("<text id=\"t\" ") + c.attrs + "/>");
    EXPECT_DOUBLE_EQ(TextEditor(f.scene, f.id("t")).line_leading(), c.leading) << c.attrs;
  }
  SceneFixture f(R"(<text id="t"/>)");
  // An id that finds no element gives the same default as a text without a size.
  EXPECT_DOUBLE_EQ(TextEditor(f.scene, 9999).line_leading(), 19.2);
}

// A single line loses its stored attributes and is written as bare text, with spans just for
// styled stretches. Several lines get one tspan each, placed by the leading: y 10 is followed by
// 10 + 19.2 = 29.2, and 1.5 at font size 10 by 1.5 + 12 = 13.5.
TEST(TextEditor, writes_point_text_back_as_one_text_step) {
  struct Case {
    const char* markup;
    std::string content;
    // Either empty or one map per character, the line break included, so "a\nb&" takes four.
    // Neighbours with equal maps share a span, as b and c do in the third row.
    std::vector<StyleMap> styles;
    // The story in data-wexo-text is escaped once for its own format and again as XML, so an
    // ampersand appears there as &amp;amp; but in the visible line as &amp;.
    const char* written;
  } cases[] = {
      {R"(<text id="t">old</text>)", "New <text> & more", {}, R"(<text id="t">New &lt;text&gt; &amp; more</text>)"},
      {R"(<text id="t" y="10">old</text>)", "ab\n", {},
       "<text id=\"t\" y=\"10\" data-wexo-text=\"ab&#10;\">" R"(<tspan x="0" y="10" xml:space="preserve">ab</tspan><tspan x="0" y="29.2" xml:space="preserve"></tspan></text>)"},
      {R"(<text id="t" data-wexo-text="x" data-wexo-charstyles="AAAA"><tspan x="1" y="2">x</tspan></text>)", "abc",
       {{}, {{"fw", "bold"}}, {{"fw", "bold"}}},
       R"(<text id="t">a<tspan style="font-weight:bold;" xml:space="preserve">bc</tspan></text>)"},
      {R"(<text id="t" x="5" y="1.5" font-size="10">old</text>)", "a\nb&",
       {{{"fi", "italic"}}, {}, {}, {{"fs", "20"}}},
       "<text id=\"t\" x=\"5\" y=\"1.5\" font-size=\"10\" data-wexo-text=\"a&#10;b&amp;amp;\">" R"(<tspan x="5" y="1.5" xml:space="preserve"><tspan style="font-style:italic;" xml:space="preserve">a</tspan></tspan><tspan x="5" y="13.5" xml:space="preserve">b<tspan style="font-size:20px;" xml:space="preserve">&amp;</tspan></tspan></text>)"},
      {R"(<text id="t"><textPath href="#p">old</textPath></text>)", "on path", {},
       R"(<text id="t"><textPath href="#p">on path</textPath></text>)"},
      {R"(<text id="t"><textPath href="#p">old</textPath></text>)", "ab", {{{"fsw", "Red"}, {"fill", "#f00"}}, {}},
       R"(<text id="t"><textPath href="#p"><tspan fill="#f00" se:fill-swatch="Red" xml:space="preserve">a</tspan>b</textPath></text>)"},
  };
  for (const Case& c : cases) {
    SceneFixture f(c.markup);
    const std::string before = f.scene.to_xml();
    {
      TextEditor ed(f.scene, f.id("t"));
      ASSERT_TRUE(ed.editable) << c.markup;
      ed.content = c.content;
      ed.rebuild_boundaries();
      ed.char_styles = c.styles;
      ed.ensure_tx();
      ed.write_back();
      // Repeating the write must replace the first result, neither doubling the children nor
      // adding a history entry.
      ed.write_back();  // a second write in the same burst
    }  // the editor commits when it goes
    EXPECT_EQ(body_xml(f.scene), c.written) << c.markup;
    const bool swatch = std::string(c.written).find("se:fill-swatch") != std::string::npos;
    // The se prefix needs its declaration on the root, which must appear in the row that writes a
    // swatch and stay away in the others.
    EXPECT_EQ(f.scene.to_xml().starts_with(R"(<svg xmlns:se="https://korvi.org/ns/se">)"), swatch);
    ASSERT_EQ(f.scene.history.size(), 1u);
    EXPECT_EQ(f.scene.history.back().label, "Text");
    // One undo has to take back both writes and any namespace declaration added to the root.
    f.scene.undo();
    EXPECT_EQ(f.scene.to_xml(), before);
  }
}

// Reading what the editor wrote and writing it again changes no byte, and
// nothing outside the text moves.
TEST(TextEditor, writing_back_unchanged_text_keeps_the_file_byte_identical) {
  // Mixed quotes, uneven spaces, an XML declaration and a comment make any reformatting outside
  // the text show up. The path is the one that the third text refers to.
  const std::string outside = R"(<?xml version="1.0"?>
<!-- made elsewhere -->
<svg xmlns="http://www.w3.org/2000/svg"  width='100' >
  <rect x = "1" y='2'   width="3" height="4"/>
  <path id="p" d="M0 0 L 100 0"/>
  TEXT
  <g><circle r="2"/></g>
</svg>
)";
  const std::string texts[] = {
      R"(<text id="t" x="3" y="40">One &amp; <tspan font-weight="bold" xml:space="preserve">two</tspan></text>)",
      R"(<text id="t" x="3" y="40">plain</text>)",
      R"(<text id="t"><textPath href="#p">on <tspan style="font-style:italic;" xml:space="preserve">it</tspan></textPath></text>)",
  };
  for (const std::string& text : texts) {
    std::string source = outside;
    source.replace(source.find("TEXT"), 4, text);
    // First pass: the editor's own form of the text.
    Scene first(parse_svg(source));
    const Node* t = testing::by_element_id(first.root, "t");
    {
      TextEditor ed(first, t->id);
      ASSERT_TRUE(ed.editable);
      // Adding a character by hand takes three steps in this order. The rebuild makes count()
      // include the new mark, and the splice then puts in one style entry at its index, removing 0
      // and adding 1. Without the splice a styled text would have one map too few.
      ed.content += "!";
      ed.rebuild_boundaries();
      ed.splice_char_styles(ed.count() - 1, 0, 1);
      ed.ensure_tx();
      ed.write_back();
    }
    const std::string once = first.to_xml();
    // The first pass may rewrite the text element into the editor's own form, so just the parts
    // before and after it are compared with the source.
    EXPECT_EQ(once.substr(0, once.find("<text")), source.substr(0, source.find("<text"))) << text;
    EXPECT_EQ(once.substr(once.find("</text>")), source.substr(source.find("</text>"))) << text;

    // The second pass starts from the editor's own output and edits nothing, so now the whole
    // document must match, the text included.
    Scene second(parse_svg(once));
    {
      TextEditor ed(second, testing::by_element_id(second.root, "t")->id);
      ASSERT_TRUE(ed.editable);
      ed.ensure_tx();
      ed.write_back();
    }
    EXPECT_EQ(second.to_xml(), once) << text;
  }
}

// Constructing the editor with an unknown id is allowed. The write calls then do nothing, and no
// empty step may reach the history.
TEST(TextEditor, a_missing_element_changes_nothing) {
  SceneFixture f(R"(<text id="t">a</text>)");
  TextEditor ed(f.scene, 9999);
  EXPECT_FALSE(ed.editable);
  EXPECT_EQ(ed.count(), 0u);
  ed.ensure_tx();
  ed.write_back();
  ed.flush();
  EXPECT_TRUE(f.scene.history.empty());
}

}  // namespace
}  // namespace svgscene
