/*
 * Checks text edits that work inside a transaction begun by the caller: changing case, rewriting
 * lines, stripping style keys and replacing children. The caller begins the step, hands it over
 * and commits it, so several edits can share one history entry. Apart from replacing children, the
 * functions report whether they wrote, and a false result goes with untouched markup. Those that
 * take a TextEditor use the text and styles it has already read.
 */
#include "vector-engine/text/text_element_edits.h"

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

// The element is looked up again on each call, so the string shows the tree as it is at that
// moment.
std::string xml_of(const SceneFixture& f, const char* id) { return to_xml(*testing::by_element_id(f.scene.root, id)); }

// The stored story and the visible lines must change together, or the next read could find them
// differing. An unknown mode and a text already in the wanted case both return false and leave the
// markup alone.
TEST(TextElementEdits, set_text_case_changes_stories_lines_and_spans) {
  struct Case {
    const char* markup;
    const char* mode;
    bool changed;
    const char* written;
  } cases[] = {
      {"<text id=\"t\" data-wexo-text=\"a\nb\"><tspan x=\"0\" y=\"0\">a</tspan><tspan x=\"0\" y=\"20\">b</tspan></text>",
       "upper", true,
       "<text id=\"t\" data-wexo-text=\"A&#10;B\"><tspan x=\"0\" y=\"0\">A</tspan><tspan x=\"0\" y=\"20\">B</tspan></text>"},
      {R"(<text id="t">ab<tspan font-weight="bold">cd</tspan></text>)", "upper", true,
       R"(<text id="t">ab<tspan font-weight="bold">CD</tspan></text>)"},
      {R"(<text id="t">ab</text>)", "upper", true, R"(<text id="t">AB</text>)"},
      {R"(<text id="t">x &amp; y</text>)", "title", true, R"(<text id="t">X &amp; Y</text>)"},
      {R"(<text id="t"><tspan x="0" y="0">a<tspan font-style="italic">b</tspan></tspan></text>)", "upper", true,
       R"(<text id="t"><tspan x="0" y="0">AB</tspan></text>)"},
      {R"(<text id="t">ab</text>)", "lower", false, R"(<text id="t">ab</text>)"},
      {R"(<text id="t">ab</text>)", "invert", false, R"(<text id="t">ab</text>)"},
      {R"(<rect id="t"/>)", "upper", false, R"(<rect id="t"/>)"},
  };
  for (const Case& c : cases) {
    SceneFixture f(c.markup);
    Transaction tx = f.scene.begin("Change Case");
    std::vector<std::uint64_t> changed;
    // 999 names no element; it must be passed over without spoiling the result for the real one.
    EXPECT_EQ(set_text_case(f.scene, {f.id("t"), 999}, c.mode, tx, &changed), c.changed) << c.markup;
    f.scene.commit(tx);
    // The list receives the ids that were altered, so it stays empty when the call returns false.
    EXPECT_EQ(changed, c.changed ? std::vector<std::uint64_t>{f.id("t")} : std::vector<std::uint64_t>{});
    EXPECT_EQ(xml_of(f, "t"), c.written) << c.markup;
  }
}

TEST(TextElementEdits, runs_steps_write_multiline_and_area_text_only) {
  SceneFixture f(R"(<text id="one">ab</text>
                    <text id="two" y="5" data-wexo-text="a"><tspan x="0" y="5">a</tspan><tspan x="0" y="25">b</tspan></text>
                    <text id="area" font-size="20" data-wexo-area="100,100" data-wexo-text="x y"/>)");
  Transaction tx = f.scene.begin("Font");
  TextEditor one(f.scene, f.id("one"));
  EXPECT_FALSE(text_runs_step(one, tx));
  TextEditor two(f.scene, f.id("two"));
  EXPECT_TRUE(text_runs_step(two, tx));
  // The attribute is read before the commit, so an edit shows in the scene as soon as it is in the
  // transaction. The stored story was just "a"; the editor read both lines and wrote them back as
  // the story.
  EXPECT_EQ(f.attr("two", "data-wexo-text"), "a\nb");
  TextEditor area(f.scene, f.id("area"));
  EXPECT_FALSE(text_runs_step(area, tx));  // no measuring callback
  area.area_measure = testing::half_em;
  // The same editor declined a moment ago, so the callback is looked up when the step runs and not
  // when the editor is built.
  EXPECT_TRUE(text_runs_step(area, tx));
  // The write went into the caller's transaction, and the editor has opened none of its own.
  EXPECT_FALSE(area.tx.has_value());
  EXPECT_EQ(testing::frame_lines(f.scene, "area"), (std::vector<std::string>{"x y"}));
  area.ensure_tx();
  EXPECT_FALSE(text_runs_step(area, tx));  // its own step is open
  // Dropping the editor's own step leaves the caller's transaction as the one that is committed.
  area.tx.reset();
  f.scene.commit(tx);
  ASSERT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history[0].label, "Font");
}

TEST(TextElementEdits, stripping_style_keys_writes_the_text_without_them) {
  SceneFixture f(R"(<text id="t">a<tspan font-family="Serif">b</tspan><tspan font-weight="bold">c</tspan></text>)");
  TextEditor ed(f.scene, f.id("t"));
  Transaction tx = f.scene.begin("Font");
  // An empty key list and a key that no character carries both count as no change.
  EXPECT_FALSE(strip_char_style_keys(ed, {}, tx));
  EXPECT_FALSE(strip_char_style_keys(ed, {"fs"}, tx));
  // Without its family b has no style left, so it joins a as bare text and just the bold c keeps a
  // span.
  EXPECT_TRUE(strip_char_style_keys(ed, {"ff"}, tx));
  f.scene.commit(tx);
  EXPECT_EQ(xml_of(f, "t"), R"(<text id="t">ab<tspan style="font-weight:bold;" xml:space="preserve">c</tspan></text>)");

  Transaction again = f.scene.begin("Weight");
  // The editor is used again after the commit, with ff already gone from its styles. One matching
  // key is enough for true, and as fw was the last one left, the table is emptied.
  EXPECT_TRUE(strip_char_style_keys(ed, {"fw", "ff"}, again));
  EXPECT_TRUE(ed.char_styles.empty());
  f.scene.commit(again);
  EXPECT_EQ(xml_of(f, "t"), R"(<text id="t">abc</text>)");
}

TEST(TextElementEdits, replacing_children_leaves_one_escaped_text) {
  SceneFixture f(R"(<text id="t">a<tspan>b</tspan><!--c--></text>)");
  Transaction tx = f.scene.begin("x");
  // The string is passed unescaped; escaping happens on writing. The former text, span and comment
  // are all replaced.
  replace_children_with_text(f.scene, tx, f.id("t"), "<1 & 2>");
  // An unknown id adds nothing and leaves the step usable.
  replace_children_with_text(f.scene, tx, 12345, "nothing");
  f.scene.commit(tx);
  EXPECT_EQ(xml_of(f, "t"), R"(<text id="t">&lt;1 &amp; 2&gt;</text>)");
  Transaction empty = f.scene.begin("y");
  // Empty text is accepted as well, and the element is then written with a start and an end tag.
  replace_children_with_text(f.scene, empty, f.id("t"), "");
  f.scene.commit(empty);
  EXPECT_EQ(xml_of(f, "t"), R"(<text id="t"></text>)");
}

}  // namespace
}  // namespace svgscene
