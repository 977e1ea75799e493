/*
 * Tests the helpers that put gradients and filters into a document's defs element and find them
 * again. The insertion tests open a transaction, add definitions through insert_def, commit, and
 * compare the resulting markup and child counts. The lookup tests read ids out of url() text and
 * search the tree by id, tag or kind, with 0 or an empty string meaning nothing was found. The
 * last test sets a paint attribute and checks what is left of a style attribute that named the
 * same property.
 */
#include "vector-engine/effects/definition_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

TEST(DefinitionBuilders, defs_is_made_once_as_the_root_elements_first_child) {
  Fixture f(R"(<rect id="a"/><g><defs id="deep"/></g>)");
  Transaction tx = f.scene.begin("Define");
  const std::uint64_t first = insert_def(f.scene, tx, make_container_element("linearGradient", {{"x1", "0"}}), "g1");
  const std::uint64_t second = insert_def(f.scene, tx, make_container_element("radialGradient", {}), "g2");
  f.scene.commit(tx);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  const Node& svg = f.scene.root.children.at(0);
  ASSERT_EQ(local_name(svg.children.at(0).tag), "defs");
  EXPECT_EQ(to_xml(svg.children.at(0)),
            R"(<defs><linearGradient x1="0" id="g1"></linearGradient><radialGradient id="g2"></radialGradient></defs>)");
  EXPECT_EQ(svg.children.size(), 3u);  // the nested defs was not taken
  f.scene.undo();
  // Both inserts and the new defs were recorded in one transaction, so a single undo takes all of
  // them out and leaves the rect and the g.
  EXPECT_EQ(f.scene.root.children.at(0).children.size(), 2u);
}

TEST(DefinitionBuilders, an_existing_defs_takes_new_definitions_last_and_no_root_means_none) {
  Fixture f(R"(<defs><filter id="f1"/></defs><rect/>)");
  Transaction tx = f.scene.begin("Define");
  const std::uint64_t defs = ensure_defs(f.scene, tx);
  EXPECT_EQ(defs, f.scene.root.children.at(0).children.at(0).id);
  insert_def(f.scene, tx, make_element("filter", {}), "f2");
  f.scene.commit(tx);
  EXPECT_EQ(to_xml(f.scene.root.children.at(0).children.at(0)), R"(<defs><filter id="f1"/><filter id="f2"/></defs>)");

  // A document holding just a comment has no root element to put a defs in, so both calls answer 0
  // instead of creating one.
  Scene empty(parse_svg("<!-- nothing -->"));
  Transaction none = empty.begin("Define");
  EXPECT_EQ(ensure_defs(empty, none), 0u);
  EXPECT_EQ(insert_def(empty, none, make_element("filter", {}), "x"), 0u);
}

TEST(DefinitionBuilders, lookups_by_reference_tag_and_kind) {
  // The id runs from the '#' to the first ')' or to the end of the text, so "url(#a)x)" gives "a"
  // and a bare "#a1" gives "a1". Quotes are not stripped: "url('#q')" gives "q'".
  struct UrlCase {
    const char* text;
    const char* id;
  } urls[] = {{"url(#a1)", "a1"}, {"#a1", "a1"}, {"url(#a)x)", "a"}, {"none", ""}, {"url('#q')", "q'"}, {"#", ""}};
  for (const UrlCase& c : urls) EXPECT_EQ(url_ref_id(c.text), c.id) << c.text;

  Fixture f(R"(<defs><filter id="blur"/><linearGradient id="g"><stop/><stop/></linearGradient></defs>)"
            R"(<g id="grp"><linearGradient id="inner"/></g><svg:filter id="pf"/>)");
  EXPECT_EQ(find_filter_by_id(f.scene, "blur"), f.id("blur"));
  EXPECT_EQ(find_filter_by_id(f.scene, "pf"), f.id("pf"));
  // The id exists but belongs to a gradient; a match needs both the id and a filter tag. A
  // prefixed tag such as svg:filter does count.
  EXPECT_EQ(find_filter_by_id(f.scene, "g"), 0u);
  EXPECT_EQ(find_filter_by_id(f.scene, ""), 0u);
  const Node& svg = f.scene.root.children.at(0);
  EXPECT_EQ(first_child_by_tag(svg, "g"), f.id("grp"));
  // Looks at direct children, so the filter "blur" inside defs is passed over although it comes
  // earlier in the document.
  EXPECT_EQ(first_child_by_tag(svg, "filter"), f.id("pf"));
  EXPECT_EQ(first_child_by_tag(svg, "path"), 0u);
  std::vector<std::uint64_t> found;
  collect_by_kind(f.scene.root, ElementKind::linear_gradient, found);
  EXPECT_EQ(found, (std::vector<std::uint64_t>{f.id("g"), f.id("inner")}));
  found.clear();
  // The starting node is itself a candidate: collecting from the gradient "g" returns "g".
  collect_by_kind(*f.scene.find(f.id("g")), ElementKind::linear_gradient, found);
  EXPECT_EQ(found, std::vector<std::uint64_t>{f.id("g")});
}

TEST(DefinitionBuilders, painting_drops_the_same_property_from_the_style) {
  // Property names match without regard to case, and a semicolon inside quotes does not end a
  // declaration. A style that never named the property keeps its exact text, while a changed one
  // is written again as "name: value;" pieces. When no declaration remains, the attribute itself
  // is removed.
  struct Case {
    const char* style;
    const char* after;  // "<none>" when the attribute goes
  } cases[] = {
      {"fill: red; opacity:.5", "opacity: .5;"},
      {"FILL:red", "<none>"},
      {"opacity:.5;stroke:red", "opacity:.5;stroke:red"},  // untouched, byte for byte
      {"junk; fill:red; x:1", "x: 1;"},                    // pieces without ':' are lost in a rewrite
      {"font-family:'A;fill:red'; fill:blue", "font-family: 'A;fill:red';"},
  };
  for (const Case& c : cases) {
    Fixture f(std::string(R"(<rect id="r" style=")") + c.style + R"("/>)");
    Transaction tx = f.scene.begin("Fill");
    set_paint_attr(tx, f.scene, f.id("r"), "fill", "url(#g1)");
    f.scene.commit(tx);
    EXPECT_EQ(f.attr("r", "fill"), "url(#g1)") << c.style;
    EXPECT_EQ(f.has("r", "style") ? f.attr("r", "style") : "<none>", c.after) << c.style;
  }
  Fixture f(R"(<rect id="r"/>)");
  Transaction tx = f.scene.begin("Fill");
  set_paint_attr(tx, f.scene, 9999, "fill", "red");  // a node that is gone
  // An id that finds no node must record nothing, or the commit would hold a change without a
  // target.
  EXPECT_TRUE(tx.changes.changes.empty());
}

}  // namespace
}  // namespace svgscene
