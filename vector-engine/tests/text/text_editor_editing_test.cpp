/*
 * Runs typing, deleting, case changes and resync on small scenes, checking the editor's fields
 * first and then the scene. An edit updates content, char_styles, anchor and caret and opens a
 * step in ed.tx. Later edits join that step until flush, placing the caret or the editor's
 * destruction commits it. For that reason the tests flush, or let the editor go out of scope,
 * before they count history entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/area_text_support.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/text/text_editor.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

const StyleMap kBold{{"fw", "bold"}};

std::string text_xml(const SceneFixture& f) { return to_xml(*testing::by_element_id(f.scene.root, "t")); }

TEST(TextEditorEditing, typing_replaces_the_selection_with_the_style_before_it) {
  SceneFixture f(R"(<text id="t"><tspan font-weight="bold">a</tspan>bcd</text>)");
  TextEditor ed(f.scene, f.id("t"));
  ed.set_selection(1, 3);
  // The selection holds the plain letters b and c, but both new characters take the bold of the a
  // in front of it.
  ed.insert_text("xy");
  EXPECT_EQ(ed.content, "axyd");
  EXPECT_EQ(ed.anchor, 3u);
  EXPECT_EQ(ed.caret, 3u);
  EXPECT_EQ(ed.char_styles, (std::vector<StyleMap>{kBold, kBold, kBold, {}}));
  // This emoji is four bytes but one character, so the caret moves from 3 to 4 while the content
  // grows from 4 to 8 bytes. The first delete_backward then removes all four bytes, and the second
  // removes the y.
  ed.insert_text("\xF0\x9F\x98\x80");
  EXPECT_EQ(ed.caret, 4u);
  EXPECT_EQ(ed.content.size(), 8u);
  ed.delete_backward();
  ed.delete_backward();
  EXPECT_EQ(ed.content, "axd");
  ed.flush();
  EXPECT_EQ(text_xml(f), R"(<text id="t"><tspan style="font-weight:bold;" xml:space="preserve">ax</tspan>d</text>)");
  // The burst is one undo step.
  ASSERT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history[0].label, "Text");
  // Undo brings back the original font-weight attribute, not the style attribute that the editor
  // writes.
  f.scene.undo();
  EXPECT_EQ(text_xml(f), R"(<text id="t"><tspan font-weight="bold">a</tspan>bcd</text>)");
}

TEST(TextEditorEditing, deleting_at_the_ends_does_nothing) {
  struct Case {
    const char* op;
    std::size_t anchor;
    std::size_t caret;
    const char* content;
    std::size_t caret_after;
    // True when the call should have opened a step; a delete that removes nothing must leave tx
    // empty and the history untouched.
    bool step;
  } cases[] = {
      {"backward", 0, 0, "ab", 0, false},
      {"forward", 2, 2, "ab", 2, false},
      {"forward", 0, 0, "b", 0, true},
      {"backward", 2, 2, "a", 1, true},
      {"backward", 0, 2, "", 0, true},
      {"forward", 2, 1, "a", 1, true},
      {"selection", 1, 1, "ab", 1, false},
  };
  for (const Case& c : cases) {
    SceneFixture f(R"(<text id="t">ab</text>)");
    {
      // The inner scope matters: no flush is called, so the history check after it relies on the
      // editor's destruction committing the open step.
      TextEditor ed(f.scene, f.id("t"));
      ed.anchor = c.anchor;
      ed.caret = c.caret;
      const std::string op = c.op;
      if (op == "backward") ed.delete_backward();
      else if (op == "forward") ed.delete_forward();
      else ed.delete_selection();
      EXPECT_EQ(ed.content, c.content) << c.op << c.anchor << c.caret;
      EXPECT_EQ(ed.caret, c.caret_after) << c.op << c.anchor << c.caret;
      EXPECT_EQ(ed.anchor, ed.caret);
      EXPECT_EQ(ed.tx.has_value(), c.step) << c.op << c.anchor << c.caret;
    }
    EXPECT_EQ(f.scene.history.size(), c.step ? 1u : 0u);
  }
}

// With the canvas's grapheme clusters, one character is a whole cluster; the
// caret keeps its place in the text when the table returns to characters.
TEST(TextEditorEditing, clusters_delete_whole_and_the_caret_stays_after_them) {
  SceneFixture f("<text id=\"t\">e\xCC\x81x</text>");
  TextEditor ed(f.scene, f.id("t"));
  // The table lists cluster boundaries as byte offsets: e with its combining accent fills bytes 0
  // to 3, and x fills 3 to 4. Caret 1 therefore sits at byte 3.
  ed.metrics_forward({0, 3, 4});
  ed.set_caret(1);
  ed.insert_text("a");
  EXPECT_EQ(ed.content, "e\xCC\x81" "ax");
  // Counted in characters, the caret now follows e, the accent and a, so its index is no longer 2.
  // The byte offset, 3 + 1 = 4, is the value that holds under either table.
  EXPECT_EQ(ed.byte_offset(ed.caret), 4u);

  ed.metrics_forward({0, 3, 4, 5});
  ed.set_caret(1);
  ed.delete_backward();
  EXPECT_EQ(ed.content, "ax");
  EXPECT_EQ(ed.caret, 0u);

  SceneFixture g("<text id=\"t\"><tspan font-weight=\"bold\">e\xCC\x81</tspan>x</text>");
  TextEditor styled(g.scene, g.id("t"));
  styled.metrics_forward({0, 3, 4});
  // Styles follow the boundary table, one per cluster here. After the insert the table is back to
  // characters, so the bold of the first cluster has to be spread over both e and its accent.
  ASSERT_EQ(styled.char_styles.size(), 2u);
  styled.set_caret(2);
  styled.insert_text("y");
  EXPECT_EQ(styled.char_styles, (std::vector<StyleMap>{kBold, kBold, {}, {}}));
  EXPECT_EQ(styled.caret, 4u);
}

TEST(TextEditorEditing, change_case_converts_the_selection_or_everything) {
  SceneFixture f(R"(<text id="t">hello world</text>)");
  TextEditor ed(f.scene, f.id("t"));
  EXPECT_FALSE(ed.change_case("shout"));
  // Nothing is selected, so the whole text is converted and the selection then spans it, from 0 to
  // 11.
  EXPECT_TRUE(ed.change_case("upper"));
  EXPECT_EQ(ed.content, "HELLO WORLD");
  EXPECT_EQ(ed.anchor, 0u);
  EXPECT_EQ(ed.caret, 11u);
  EXPECT_EQ(ed.tx->changes.label, "Change Case");
  ed.flush();
  ed.set_selection(6, 11);
  EXPECT_TRUE(ed.change_case("lower"));
  EXPECT_FALSE(ed.change_case("lower"));  // nothing left to change
  ed.flush();
  EXPECT_EQ(text_xml(f), R"(<text id="t">HELLO world</text>)");
  ASSERT_EQ(f.scene.history.size(), 2u);

  // Inside an open typing step the change joins it.
  ed.set_caret(0);
  // The typing step opened here is still open when change_case runs, so the history keeps the
  // label Text and gains one entry, not two.
  ed.insert_text("x ");
  EXPECT_TRUE(ed.change_case("title"));
  ed.flush();
  EXPECT_EQ(f.scene.history.size(), 3u);
  EXPECT_EQ(f.scene.history.back().label, "Text");
  EXPECT_EQ(ed.content, "X Hello World");
}

TEST(TextEditorEditing, longer_case_forms_keep_the_styles_of_their_letters) {
  // The sharp s becomes two letters in upper case, so three characters turn into four and
  // char_styles has to grow with them, or the bold would slip onto the wrong letter.
  SceneFixture f("<text id=\"t\">a<tspan font-weight=\"bold\">\xC3\x9F</tspan>b</text>");
  TextEditor ed(f.scene, f.id("t"));
  ASSERT_TRUE(ed.change_case("upper"));
  EXPECT_EQ(ed.content, "ASSB");
  EXPECT_EQ(ed.char_styles, (std::vector<StyleMap>{{}, kBold, kBold, {}}));
  EXPECT_EQ(ed.caret, 4u);
  ed.flush();
  EXPECT_EQ(text_xml(f), R"(<text id="t">A<tspan style="font-weight:bold;" xml:space="preserve">SS</tspan>B</text>)");
}

TEST(TextEditorEditing, resync_reads_an_outside_change_and_clamps_the_caret) {
  SceneFixture f(R"(<text id="t">hello</text>)");
  TextEditor ed(f.scene, f.id("t"));
  ed.set_selection(2, 5);
  EXPECT_FALSE(ed.resync());
  EXPECT_EQ(ed.caret, 5u);
  Transaction outside = f.scene.begin("outside");
  outside.remove(testing::by_element_id(f.scene.root, "t")->children[0].id);
  outside.insert(f.id("t"), 0, make_text_node("hey"));
  f.scene.commit(outside);
  // The new text has three characters: anchor 2 still fits and stays, while caret 5 is cut to 3.
  // The y is thus still selected, and the next insert replaces it.
  EXPECT_TRUE(ed.resync());
  EXPECT_EQ(ed.content, "hey");
  EXPECT_EQ(ed.anchor, 2u);
  EXPECT_EQ(ed.caret, 3u);
  ed.insert_text("!");
  EXPECT_FALSE(ed.resync());  // not while an edit is open
  EXPECT_EQ(ed.content, "he!");
}

TEST(TextEditorEditing, area_text_reflows_as_it_is_typed) {
  SceneFixture f(R"(<text id="t" font-size="20" data-wexo-area="60,100" data-wexo-text="ab"/>)");
  TextEditor ed(f.scene, f.id("t"));
  ed.area_measure = testing::half_em;
  ed.set_caret(2);
  // If each character measures half the font size, 10 here, the 60 wide frame holds six. Both "ab
  // cdef" and "cdef gh" would need 70, so the story breaks at each space.
  ed.insert_text(" cdef gh");
  ed.flush();
  EXPECT_EQ(f.attr("t", "data-wexo-text"), "ab cdef gh");
  EXPECT_EQ(testing::frame_lines(f.scene, "t"), (std::vector<std::string>{"ab", "cdef", "gh"}));
}

}  // namespace
}  // namespace svgscene
