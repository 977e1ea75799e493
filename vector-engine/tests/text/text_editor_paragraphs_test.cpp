/*
 * Covers paragraph styles of area text, which are stored as one record per paragraph in
 * data-wexo-para. The editor maps character positions to paragraphs, reports the values that those
 * paragraphs share, and writes overrides back into their records. A value without an override
 * comes from the text element or from a default. Applying needs the area_measure callback, since
 * the lines are laid out again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/area_text_support.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/text/para_records.h"
#include "vector-engine/text/text_editor.h"

namespace svgscene {
namespace {

using testing::SceneFixture;


TEST(TextEditorParagraphs, reports_join_the_paragraphs_of_the_selection) {
  // There are two records for three paragraphs, so "three" has no overrides. The indent 12.004
  // differs from 12 as a number but prints the same, and reports compare the printed form.
  std::vector<ParaRecord> records(2);
  records[0].indent_left = 12;
  records[1].indent_left = 12.004;
  records[1].leading_auto = true;
  SceneFixture f(std::string(R"(<text id="t" data-wexo-area="100,100" data-wexo-leading="30" data-wexo-align="c" )") +
                 "data-wexo-para=\"" + write_para_records(records) + "\" data-wexo-text=\"one\ntwo\nthree\"/>");
  TextEditor ed(f.scene, f.id("t"));
  const ParaStyleMap first = ed.para_style_report(1, 1);
  EXPECT_EQ(first, (ParaStyleMap{{"align", "c"}, {"il", "12"}, {"ir", "0"}, {"ifi", "0"}, {"sb", "0"},
                                 {"sa", "0"}, {"hy", "0"}, {"lead", "30"}}));
  // Positions 5 and 1, given in reverse, cover "one" and "two". The first takes its leading of 30
  // from the element and the second has auto, so lead is mixed.
  const ParaStyleMap two = ed.para_style_report(5, 1);
  EXPECT_EQ(two.at("il"), "12");  // equal as printed
  EXPECT_EQ(two.at("lead"), " mixed");
  // The end is clamped to the text. The third paragraph adds an indent of 0, so il no longer
  // agrees, while align is still the element's c for all three.
  const ParaStyleMap all = ed.para_style_report(0, 99);
  EXPECT_EQ(all.at("il"), " mixed");
  EXPECT_EQ(all.at("align"), "c");

  // Text without a frame has no paragraph styles to report.
  SceneFixture point(R"(<text id="t">one</text>)");
  EXPECT_TRUE(TextEditor(point.scene, point.id("t")).para_style_report(0, 0).empty());
}

TEST(TextEditorParagraphs, applying_writes_overrides_up_to_the_last_paragraph) {
  std::vector<ParaRecord> two(2);
  two[0].align = "r";
  two[1].space_before = 4;
  SceneFixture f(std::string(R"(<text id="t" font-size="20" data-wexo-area="100,300" )") + "data-wexo-para=\"" +
                 write_para_records(two) + "\" data-wexo-text=\"a\nb\nc\nd\ne\nf\"/>");
  TextEditor ed(f.scene, f.id("t"));
  EXPECT_FALSE(ed.apply_para_style(10, 10, {{"il", "7"}}));  // no measuring callback
  ed.area_measure = testing::half_em;
  EXPECT_FALSE(ed.apply_para_style(10, 10, {}));
  // Position 10 is the letter f, in the sixth paragraph. The number is read from the front of
  // "7pt", and an unknown key is ignored.
  EXPECT_TRUE(ed.apply_para_style(10, 10, {{"il", "7pt"}, {"unknown", "1"}}));
  ed.flush();
  const std::vector<ParaRecord> written = parse_para_records(f.attr("t", "data-wexo-para"));
  ASSERT_EQ(written.size(), 6u);
  EXPECT_EQ(written[0], two[0]);
  EXPECT_EQ(written[1], two[1]);
  // Records are matched to paragraphs by position, so empty ones have to fill the gap between the
  // two existing records and the sixth.
  EXPECT_TRUE(written[2].empty() && written[3].empty() && written[4].empty());
  EXPECT_EQ(written[5].indent_left, 7);
  // The sixth line moved right by its indent.
  EXPECT_EQ(testing::by_element_id(f.scene.root, "t")->children.back().attr("x"), "7");
  ASSERT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history[0].label, "Text");

  // The same again changes nothing and opens no step.
  EXPECT_TRUE(ed.apply_para_style(10, 10, {{"il", "7"}}));
  EXPECT_FALSE(ed.tx.has_value());
}

TEST(TextEditorParagraphs, values_set_and_clear_each_override) {
  SceneFixture f(R"(<text id="t" data-wexo-area="100,100" data-wexo-text="x"/>)");
  TextEditor ed(f.scene, f.id("t"));
  ed.area_measure = testing::half_em;
  // Parses the attribute anew on each call, before any flush, and gives an empty record when there
  // is none.
  const auto record = [&] {
    const std::vector<ParaRecord> r = parse_para_records(f.attr("t", "data-wexo-para"));
    return r.empty() ? ParaRecord{} : r[0];
  };
  // Odd input is brought into range: a hyphenation value of 2 becomes 1, and "abc" becomes a
  // spacing of 0.
  ed.apply_para_style(0, 0, {{"align", "jc"}, {"hy", "2"}, {"sa", "abc"}, {"lead", "auto"}});
  ParaRecord expected;
  expected.align = "jc";
  expected.hyphenate = 1;
  expected.space_after = 0;
  expected.leading_auto = true;
  EXPECT_EQ(record(), expected);
  // A number for lead replaces auto, so the two never stand together. Hyphenation 0 is an override
  // of its own and is stored, unlike an empty value.
  ed.apply_para_style(0, 0, {{"lead", "18.5"}, {"hy", "0"}});
  expected.leading_auto.reset();
  expected.leading = 18.5;
  expected.hyphenate = 0;
  EXPECT_EQ(record(), expected);
  // Empty strings remove the overrides, and once no record holds anything the attribute goes too.
  ed.apply_para_style(0, 0, {{"lead", ""}, {"align", ""}, {"hy", ""}, {"sa", ""}});
  EXPECT_FALSE(f.has("t", "data-wexo-para"));
  ed.flush();
  EXPECT_EQ(f.scene.history.size(), 1u);
}

}  // namespace
}  // namespace svgscene
