/*
 * Checks the styles that the editor keeps per character in char_styles, a list with one map per
 * character that is empty when no character has a style of its own. For area text the list is read
 * from stored ranges or, failing that, from the styled spans; for other text it comes from the
 * spans. Edits splice it, apply_char_style changes it within the editor's own step, and
 * encode_char_styles turns it back into ranges. Previews write into the caller's transaction and
 * keep the saved styles aside, so that the next preview or a real change starts from those.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base64.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/text/text_editor.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// Stored ranges are JSON wrapped in base64, so the cases can show the JSON itself.
std::string encoded(const std::string& json) { return platform::base64_encode(json); }

std::vector<StyleMap> styles_of(const TextEditor& ed) { return ed.char_styles; }

const StyleMap kBold{{"fw", "bold"}};
const StyleMap kPlain{};

TEST(TextEditorStyles, area_text_reads_its_stored_ranges_in_utf16_units) {
  // In UTF-16 units a is 0, the emoji fills 1 and 2, and b is 3, so the range 3 to 4 styles the
  // third character. A negative start is cut to 0. Where two ranges overlap, the characters keep
  // the style of the range listed first and the styles are not merged, so bold reaches only a.
  // Ranges with empty styles leave the list empty.
  struct Case {
    std::string charstyles;
    std::vector<StyleMap> styles;
  } cases[] = {
      {encoded(R"([{"s":3,"e":4,"st":{"fw":"bold"}}])"), {kPlain, kPlain, kBold}},
      {encoded(R"([{"s":-2,"e":1,"st":{"fw":"bold"}}])"), {kBold, kPlain, kPlain}},
      {encoded(R"([{"s":1,"e":4,"st":{"fi":"italic"}},{"s":0,"e":4,"st":{"fw":"bold"}}])"),
       {kBold, {{"fi", "italic"}}, {{"fi", "italic"}}}},
      {encoded(R"([{"s":0,"e":4,"st":{}}])"), {}},
  };
  for (const Case& c : cases) {
    SceneFixture f(R"(<text id="t" data-wexo-area="100,50" data-wexo-text="a&#x1F600;b" data-wexo-charstyles=")" +
                   c.charstyles + R"("/>)");
    TextEditor ed(f.scene, f.id("t"));
    ASSERT_EQ(ed.count(), 3u);
    EXPECT_EQ(styles_of(ed), c.styles) << c.charstyles;
  }
}

TEST(TextEditorStyles, area_text_without_usable_ranges_takes_its_style_spans) {
  // The spans count only if their text matches the story "ab cd". A space missing at a line break
  // is accepted and stays plain, as in the third case, where the lines hold "ab" and "cd".
  // Different text or an element other than a span gives no styles, and so do spans that carry
  // none.
  struct Case {
    const char* charstyles;
    const char* lines;
    std::vector<StyleMap> styles;
  } cases[] = {
      {"", R"(<tspan x="0" y="16">ab </tspan><tspan x="0" y="40"><tspan font-weight="bold">cd</tspan></tspan>)",
       {kPlain, kPlain, kPlain, kBold, kBold}},
      {"%%%", R"(<tspan x="0" y="16">ab <tspan font-weight="bold">c</tspan>d</tspan>)", {kPlain, kPlain, kPlain, kBold, kPlain}},
      {"W3sicyI6MCwiZSI6Mn0=", R"(<tspan>a<tspan font-weight="bold">b</tspan></tspan><tspan>cd</tspan>)",  // cut JSON
       {kPlain, kBold, kPlain, kPlain, kPlain}},
      {"", R"(<tspan>ab <tspan font-weight="bold">x</tspan></tspan>)", {}},  // does not match the story
      {"", R"(<tspan>ab <rect/></tspan>)", {}},
      {"", R"(<tspan>ab cd</tspan>)", {}},
  };
  for (const Case& c : cases) {
    SceneFixture f(std::string(R"(<text id="t" data-wexo-area="100,50" data-wexo-text="ab cd" data-wexo-charstyles=")") +
                   c.charstyles + "\">" + c.lines + "</text>");
    TextEditor ed(f.scene, f.id("t"));
    EXPECT_EQ(styles_of(ed), c.styles) << c.lines;
  }
}

TEST(TextEditorStyles, encoding_writes_runs_at_utf16_positions) {
  SceneFixture f(R"(<text id="t">a<tspan font-weight="bold">&#x1F600;b</tspan>c<tspan font-style="italic">d</tspan></text>)");
  TextEditor ed(f.scene, f.id("t"));
  std::string json;
  ASSERT_TRUE(platform::base64_decode_strict(ed.encode_char_styles(), &json));
  // The emoji takes two units, so the bold run starts at 1 and ends at 1 + 2 + 1 = 4. The plain c
  // at 4 gets no entry, and d is 5 to 6.
  EXPECT_EQ(json, R"([{"s":1,"e":4,"st":{"fw":"bold"}},{"s":5,"e":6,"st":{"fi":"italic"}}])");
  SceneFixture plain(R"(<text id="t">abc</text>)");
  EXPECT_EQ(TextEditor(plain.scene, plain.id("t")).encode_char_styles(), "");
}

TEST(TextEditorStyles, splicing_gives_new_characters_their_neighbours_style) {
  SceneFixture f(R"(<text id="t"><tspan font-weight="bold">ab</tspan>cd<tspan font-style="italic">e</tspan></text>)");
  TextEditor ed(f.scene, f.id("t"));
  const StyleMap italic{{"fi", "italic"}};
  // The arguments are the position, the number of characters removed and the number added. Nothing
  // stands before position 0, so the new characters take the style of the first one.
  ed.splice_char_styles(0, 0, 2);
  EXPECT_EQ(styles_of(ed), (std::vector<StyleMap>{kBold, kBold, kBold, kBold, kPlain, kPlain, italic}));
  ed.splice_char_styles(7, 0, 1);  // after the last character
  EXPECT_EQ(ed.char_styles.back(), italic);
  ed.splice_char_styles(2, 3, 1);  // replaces b, b, c by one character in b's style
  EXPECT_EQ(styles_of(ed), (std::vector<StyleMap>{kBold, kBold, kBold, kPlain, italic, italic}));
  ed.splice_char_styles(0, 3, 0);
  // What is left is a single plain character, and a list without any style is emptied rather than
  // kept.
  ed.splice_char_styles(1, 2, 0);
  EXPECT_TRUE(ed.char_styles.empty());
  ed.splice_char_styles(0, 0, 3);  // no styles: nothing to follow
  EXPECT_TRUE(ed.char_styles.empty());
}

TEST(TextEditorStyles, reports_mix_own_and_inherited_values) {
  SceneFixture f(R"(<text id="t" fill="red">a<tspan font-weight="bold">b</tspan>c</text>)");
  TextEditor ed(f.scene, f.id("t"));
  // The selection covers a and b, which differ in weight. The fill is inherited from the element,
  // and the size falls back to 16 because none is set.
  const StyleMap over_two = ed.char_style_report(2, 0);
  EXPECT_EQ(over_two.at("fw"), kMixedValue);
  EXPECT_EQ(over_two.at("fill"), "red");
  EXPECT_EQ(over_two.at("fs"), "16");
  EXPECT_EQ(over_two.size(), 11u);
  EXPECT_EQ(ed.char_style_report(1, 2).at("fw"), "bold");
  EXPECT_EQ(ed.char_style_report(1, 1).at("fw"), "bold");   // the character after the caret
  EXPECT_EQ(ed.char_style_report(3, 3).at("fw"), "normal"); // at the end, the one before
  EXPECT_EQ(ed.char_style_report(0, 3).at("fw"), kMixedValue);
  SceneFixture empty(R"(<text id="t" font-size="30"/>)");
  // With no characters to look at, the report is the element's own base style.
  EXPECT_EQ(TextEditor(empty.scene, empty.id("t")).char_style_report(0, 0), base_char_style(testing::by_element_id(empty.scene.root, "t")));
}

TEST(TextEditorStyles, applying_styles_is_one_text_step) {
  SceneFixture f(R"(<text id="t">abc</text>)");
  const std::string before = f.scene.to_xml();
  {
    TextEditor ed(f.scene, f.id("t"));
    // The end 9 is cut to 3, the length of the text.
    ed.apply_char_style(1, 9, kBold);
    ed.flush();
    EXPECT_EQ(f.scene.to_xml(), R"(<svg><text id="t">a<tspan style="font-weight:bold;" xml:space="preserve">bc</tspan></text></svg>)");
    // An empty value removes the key, and with no styles left the text is written without a span,
    // exactly as it began.
    ed.apply_char_style(1, 3, {{"fw", ""}});
    EXPECT_TRUE(ed.char_styles.empty());
    ed.apply_char_style(2, 2, kBold);  // nothing to style
  }
  EXPECT_EQ(f.scene.to_xml(), before);
  // The document looks unchanged, but setting and clearing the weight are two steps: the flush
  // committed the first and the end of the scope the second.
  ASSERT_EQ(f.scene.history.size(), 2u);
  f.scene.undo();
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);

  // The comment node inside the text keeps the editor from changing it, so no step reaches the
  // history.
  SceneFixture locked(R"(<text id="t"><!--x-->abc</text>)");
  TextEditor ed(locked.scene, locked.id("t"));
  ed.apply_char_style(0, 3, kBold);
  ed.flush();
  EXPECT_TRUE(locked.scene.history.empty());
}

TEST(TextEditorStyles, previews_live_in_the_callers_transaction) {
  SceneFixture f(R"(<text id="t">abc</text>)");
  const std::string before = f.scene.to_xml();
  TextEditor ed(f.scene, f.id("t"));
  {
    Transaction preview = f.scene.begin("char-style-preview", true);
    ASSERT_TRUE(ed.preview_char_style(0, 2, kBold, preview));
    EXPECT_FALSE(ed.tx.has_value());
    EXPECT_TRUE(ed.previewing);
    EXPECT_NE(f.scene.to_xml(), before);
    // Rolling back restores the scene, not the editor, which still holds the preview styles until
    // another preview, a real change or clear_char_style_preview.
    preview.rollback();
  }
  {
    Transaction preview = f.scene.begin("char-style-preview", true);
    ASSERT_TRUE(ed.preview_char_style(1, 3, {{"fi", "italic"}}, preview));
    // The second preview starts over from the saved styles.
    EXPECT_EQ(styles_of(ed), (std::vector<StyleMap>{kPlain, {{"fi", "italic"}}, {{"fi", "italic"}}}));
    preview.rollback();
  }
  EXPECT_EQ(f.scene.to_xml(), before);
  ed.clear_char_style_preview();
  EXPECT_FALSE(ed.previewing);
  EXPECT_TRUE(ed.char_styles.empty());

  Transaction preview = f.scene.begin("char-style-preview", true);
  // A preview is refused for an empty style, for an empty range, and below while the editor has a
  // step of its own open.
  EXPECT_FALSE(ed.preview_char_style(0, 2, {}, preview));
  EXPECT_FALSE(ed.preview_char_style(2, 2, kBold, preview));
  ed.ensure_tx();
  EXPECT_FALSE(ed.preview_char_style(0, 2, kBold, preview));
  preview.rollback();
  ed.flush();

  SceneFixture area(R"(<text id="t" data-wexo-area="100,50" data-wexo-text="abc"/>)");
  TextEditor area_ed(area.scene, area.id("t"));
  Transaction area_preview = area.scene.begin("char-style-preview", true);
  // Area text is refused even with a valid range and style.
  EXPECT_FALSE(area_ed.preview_char_style(0, 2, kBold, area_preview));
  area_preview.rollback();
}

TEST(TextEditorStyles, applying_during_a_preview_starts_from_the_saved_styles) {
  SceneFixture f(R"(<text id="t">abc</text>)");
  TextEditor ed(f.scene, f.id("t"));
  Transaction preview = f.scene.begin("char-style-preview", true);
  ASSERT_TRUE(ed.preview_char_style(0, 3, {{"fi", "italic"}}, preview));
  preview.rollback();
  // The previewed italic must not leak into the real change, so only the third character ends up
  // styled.
  ed.apply_char_style(2, 3, kBold);
  EXPECT_FALSE(ed.previewing);
  EXPECT_EQ(styles_of(ed), (std::vector<StyleMap>{kPlain, kPlain, kBold}));
}

}  // namespace
}  // namespace svgscene
