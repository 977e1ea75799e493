// Expand of brush strokes: stroke groups lose their brush attributes and
// their uses become copies of what they name.

#include "vector-engine/objects/expand_brush_strokes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/comma_locale.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// Builds a group that counts as a brush stroke: id "s", the given class text, the three brush data
// attributes and the given children.
std::string stroke_group(const std::string& cls, const std::string& body) {
  return "<g id=\"s\" class=\"" + cls + "\" data-wexo-brush-spine=\"M0 0H10\" data-wexo-brush-id=\"b\" " +
         "data-wexo-brush-def=\"{}\">" + body + "</g>";
}

TEST(ExpandBrushStrokes, a_selection_without_stroke_groups_changes_nothing) {
  SceneFixture f("<g id='g'><rect id='r' width='1' height='1'/></g>");
  const std::string before = f.scene.to_xml();
  // A plain group is not a stroke, so the call fails without opening a history step and a caller
  // can offer expand on any selection.
  EXPECT_FALSE(expand_brush_strokes(f.scene, {f.id("g")}, "").ok);
  EXPECT_EQ(f.scene.to_xml(), before);
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(ExpandBrushStrokes, the_group_loses_its_brush_attributes_and_class_token) {
  // Just the wexo-brush-stroke token is taken out of the class list. "wexo-brush-stroke  big"
  // becomes "big" with no spaces left over, and a class that would end up empty is removed.
  struct Case {
    const char* cls;
    const char* kept;  // null: no class attribute left
  } cases[] = {{"wexo-brush-stroke  big", "big"}, {"wexo-brush-stroke", nullptr}};
  for (const Case& c : cases) {
    SceneFixture f(stroke_group(c.cls, "<rect width='1' height='1'/>"));
    const std::string before = f.scene.to_xml();
    const ExpandBrushResult result = expand_brush_strokes(f.scene, {f.id("s")}, "");
    ASSERT_TRUE(result.ok) << c.cls;
    EXPECT_EQ(result.label, "Expand");
    EXPECT_EQ(result.count, 1);
    // The call also sets the selection, to the groups it expanded.
    EXPECT_EQ(f.scene.selection, result.groups);
    const Node& group = *f.scene.find(f.id("s"));
    for (const char* name : {"data-wexo-brush-spine", "data-wexo-brush-id", "data-wexo-brush-def"}) {
      EXPECT_EQ(group.find_attr(name), nullptr) << name;
    }
    if (c.kept == nullptr) {
      EXPECT_EQ(group.find_attr("class"), nullptr);
    } else {
      EXPECT_EQ(group.attr("class"), c.kept);
    }
    const std::string after = f.scene.to_xml();
    // One undo must bring back the brush attributes and the class at their old places, and redo
    // must give the same text as the first run.
    f.scene.undo();
    EXPECT_EQ(f.scene.to_xml(), before);
    f.scene.redo();
    EXPECT_EQ(f.scene.to_xml(), after);
  }
}

TEST(ExpandBrushStrokes, symbol_uses_are_fitted_to_their_viewport) {
  // The symbol's 10 by 10 viewBox is fitted to the use's size. At 20 by 20 the scale is 2. At 20
  // by 10 the default takes the smaller factor, 1, and centres the spare width: (20 - 10) / 2 = 5,
  // hence the second translate, while scale(1) is not written. "none" scales each axis by itself,
  // giving (2,1), and "slice" takes the larger factor, 2.
  struct Case {
    const char* use;
    const char* symbol_par;
    const char* transform;
  } cases[] = {
      {"x='5' width='20' height='20'", "", "translate(5,0) scale(2)"},
      {"x='5' width='20' height='10'", "preserveAspectRatio='none'", "translate(5,0) scale(2,1)"},
      {"x='5' width='20' height='10'", "", "translate(5,0) translate(5,0)"},
      {"x='5' width='20' height='10'", "preserveAspectRatio='xMinYMin slice'", "translate(5,0) scale(2)"},
      {"transform='rotate(10)' width='10' height='10'", "", "rotate(10)"},
  };
  for (const Case& c : cases) {
    testing::CommaLocale comma;
    SceneFixture f(std::string("<defs><symbol id='sym' viewBox='0 0 10 10' ") + c.symbol_par +
                   "><title>t</title><rect width='10' height='10'/></symbol></defs>" +
                   stroke_group("wexo-brush-stroke", std::string("<use id='u' href='#sym' ") + c.use + "/>"));
    const ExpandBrushResult result = expand_brush_strokes(f.scene, {f.id("s")}, "");
    ASSERT_TRUE(result.ok) << c.use;
    EXPECT_EQ(result.uses, 1);
    const Node& group = *f.scene.find(f.id("s"));
    ASSERT_EQ(group.children.size(), 1u);
    const Node& expanded = group.children[0];
    EXPECT_EQ(expanded.tag, "g");
    EXPECT_EQ(expanded.attr("transform"), c.transform) << c.use;
    // The g that replaces the use takes over its id, so references to the use still resolve.
    EXPECT_EQ(expanded.attr("id"), "u");
    // The symbol's title is not copied; only the rect is.
    ASSERT_EQ(expanded.children.size(), 1u) << to_xml(expanded);
    EXPECT_EQ(expanded.children[0].tag, "rect");
  }
}

TEST(ExpandBrushStrokes, references_that_name_nothing_stay_uses) {
  // The four cases are an empty id, an id no element has, the use itself, and a symbol with
  // nothing but a title and a desc. The expand still succeeds because the group loses its brush
  // attributes, but the use is kept and not counted.
  for (const char* href : {"#", "#missing", "#u", "#empty"}) {
    SceneFixture f(std::string("<defs><symbol id='empty'><title>a</title><desc>b</desc></symbol></defs>") +
                   stroke_group("wexo-brush-stroke", std::string("<use id='u' href='") + href + "'/>"));
    const ExpandBrushResult result = expand_brush_strokes(f.scene, {f.id("s")}, "");
    ASSERT_TRUE(result.ok) << href;
    EXPECT_EQ(result.uses, 0) << href;
    EXPECT_EQ(f.scene.find(f.id("s"))->children.at(0).tag, "use") << href;
  }
}

TEST(ExpandBrushStrokes, copies_carry_no_ids_and_nested_uses_expand_to_eight_levels) {
  // The symbols refer to each other, so without a depth limit the expansion would never end. Each
  // level replaces one use, which is why the count equals kExpandUseDepth.
  SceneFixture f("<defs><symbol id='a'><use href='#b'/></symbol><symbol id='b'><use href='#a'/>"
                 "<rect id='inner' data-wexo-nid='9' width='1' height='1'/></symbol></defs>" +
                 stroke_group("wexo-brush-stroke", "<use href='#a'/>"));
  const ExpandBrushResult result = expand_brush_strokes(f.scene, {f.id("s")}, "");
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.uses, kExpandUseDepth);
  const std::string xml = to_xml(*f.scene.find(f.id("s")));
  EXPECT_EQ(xml.find("id="), xml.find("id=\"s\""));
  EXPECT_EQ(xml.find("id='inner'"), std::string::npos);
  EXPECT_EQ(xml.find("data-wexo-nid"), std::string::npos) << "nids would repeat";
  // The innermost reference stays a use.
  EXPECT_NE(xml.find("<use"), std::string::npos);
}

TEST(ExpandBrushStrokes, references_that_multiply_beyond_the_node_budget_fail_with_no_change) {
  // Ten uses per level, eight levels deep: 10^8 copies if nothing stopped it.
  std::string defs = "<defs><g id='l0'><rect width='1' height='1'/></g>";
  // Each group holds ten uses of the level below, so l1 holds 10 rects, l2 holds 100 and l8 holds
  // 10^8. The depth limit alone would let this through, so a separate limit on copied nodes has to
  // stop it.
  for (int level = 1; level <= 8; ++level) {
    defs += "<g id='l" + std::to_string(level) + "'>";
    for (int i = 0; i < 10; ++i) defs += "<use href='#l" + std::to_string(level - 1) + "'/>";
    defs += "</g>";
  }
  defs += "</defs>";
  SceneFixture f(defs + stroke_group("wexo-brush-stroke", "<use href='#l8'/>"));
  const std::string before = f.scene.to_xml();
  const ExpandBrushResult result = expand_brush_strokes(f.scene, {f.id("s")}, "");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("100000"), std::string::npos) << result.error;
  // The limit is hit in the middle of the work, so whatever was copied by then must not reach the
  // document or the history.
  EXPECT_EQ(f.scene.to_xml(), before);
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(ExpandBrushStrokes, text_helpers) {
  // Runs under a comma-decimal locale: "10.5" must still read as 10.5, with the comma acting as a
  // separator only.
  testing::CommaLocale comma;
  // Reading stops at the first thing that is not a number, so the 4 after "x" is dropped and what
  // came before is kept.
  EXPECT_EQ(parse_number_list(" 0,0 10.5 , 1e1 x 4"), (std::vector<double>{0, 0, 10.5, 10}));
  // align_x and align_y are the share of spare space put before the content: 0 for Min, 0.5 for
  // Mid, 1 for Max. Keywords are case-sensitive, so "XMINYMAX" and "NONE" fall back to centred,
  // not sliced. A leading "defer" is skipped.
  struct Case {
    const char* text;
    bool none, slice;
    double x, y;
  } cases[] = {
      {"", false, false, 0.5, 0.5},        {"none", true, false, 0.5, 0.5},
      {"defer xMaxYMin slice", false, true, 1, 0}, {"xMinYMax meet", false, false, 0, 1},
      {"XMINYMAX", false, false, 0.5, 0.5}, {"NONE", false, false, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    const UseAspectRatio ar = parse_preserve_aspect_ratio(c.text);
    EXPECT_EQ(ar.none, c.none) << c.text;
    EXPECT_EQ(ar.slice, c.slice) << c.text;
    EXPECT_EQ(ar.align_x, c.x) << c.text;
    EXPECT_EQ(ar.align_y, c.y) << c.text;
  }
  std::string t;
  // The first append to an empty string adds no leading space.
  append_transform(t, "a");
  append_transform(t, "b");
  EXPECT_EQ(t, "a b");
}

}  // namespace
}  // namespace svgscene
