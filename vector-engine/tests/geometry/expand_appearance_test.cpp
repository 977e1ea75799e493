/*
 * Checks that a filter made of a lone feDropShadow can be turned into real elements: a recoloured,
 * offset copy for the shadow with the source above it in a new group. Each test parses a small
 * document into a fixture, runs read_drop_shadow, can_expand_appearance or expand_appearance on
 * ids looked up there, and then inspects nodes or the written XML. New ids come from a counting
 * source, so the expected names depend on the order in which the expansion asks for them.
 */
#include "vector-engine/objects/expand_appearance.h"

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// Returns null once no element has the id, which lets a test assert that a filter has been
// removed.
const Node* by_element_id_or_null(const SceneFixture& f, const char* id) { return testing::by_element_id(f.scene.root, id); }

// The count sits behind a shared pointer, so copies of the returned function carry on one sequence
// instead of each starting again at n1.
IdSource counter() {
  auto n = std::make_shared<int>(0);
  return [n] { return "n" + std::to_string(++*n); };
}

TEST(ExpandAppearance, reads_only_a_lone_drop_shadow_with_its_defaults) {
  SceneFixture f(R"~(<defs><filter id="plain"><feDropShadow/></filter>)~"
                 R"~(<filter id="two"><feDropShadow/><feOffset/></filter></defs>)~"
                 R"~(<rect id="a" filter="url(#plain)" width="5" height="5"/><rect id="b" filter="url(#two)"/>)~"
                 R"~(<rect id="c" style="filter:url(#plain)"/>)~");
  // The filter states no values, so what is read into spec below are the defaults for a missing
  // offset, blur, colour and opacity.
  DropShadowSpec spec;
  ASSERT_TRUE(read_drop_shadow(f.scene, *f.scene.find(f.id("a")), &spec));
  EXPECT_EQ(spec.dx, 2);
  EXPECT_EQ(spec.dy, 2);
  EXPECT_EQ(spec.std_deviation, 2);
  EXPECT_EQ(spec.flood_color, "#000000");
  EXPECT_EQ(spec.flood_opacity, 1);
  EXPECT_EQ(spec.filter_id, "plain");
  EXPECT_FALSE(can_expand_appearance(f.scene, {f.id("b")})) << "a second primitive";
  EXPECT_FALSE(can_expand_appearance(f.scene, {f.id("c"), 987654})) << "the attribute only, not the style";
  EXPECT_FALSE(can_expand_appearance(f.scene, {}));
}

TEST(ExpandAppearance, makes_a_shadow_copy_and_keeps_the_element_on_top) {
  SceneFixture f(R"~(<defs><filter id="ds"><feDropShadow dx="3" dy="4" stdDeviation="1.5" flood-color="#336699" flood-opacity="0.4"/></filter></defs>)~"
                 R"~(<rect id="x" width="1" height="1"/>)~"
                 R"~(<g id="s" filter="url(#ds)" style="opacity:0.5" transform="scale(2)" data-wexo-nid="7"><path id="p" d="M0 0 L5 5"/>)~"
                 R"~(<g id="inner"><rect width="2" height="2"/></g><g id="filled" fill="red"/></g>)~");
  // Taken before the expansion, to show later that the upper child is the source node itself and
  // not a second copy.
  const std::uint64_t source = f.id("s");
  const ExpandAppearanceResult r = expand_appearance(f.scene, {source}, counter());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.expanded, 1);
  ASSERT_EQ(r.groups.size(), 1u);
  EXPECT_EQ(r.selection, r.groups);
  const Node* group = f.scene.find(r.groups[0]);
  // The copied subtree holds four elements with ids (s, p, inner, filled), which take n1 to n4.
  // The rect without an id uses none, so the group gets n5 and the blur filter n6.
  EXPECT_EQ(group->attr("id"), "n5") << "the copy's four ids come first";
  ASSERT_EQ(group->children.size(), 2u);
  const Node& shadow = group->children[0];
  EXPECT_EQ(shadow.attr("id"), "n1");
  EXPECT_EQ(shadow.find_attr("data-wexo-nid"), nullptr);
  // The offset goes after the existing transform and so acts in the element's own coordinates:
  // under scale(2) the shift of 3,4 shows as 6,8 in the parent.
  EXPECT_EQ(shadow.attr("transform"), "scale(2) translate(3,4)");
  // The flood opacity is multiplied into the opacity already in the style: 0.5 * 0.4 = 0.2.
  EXPECT_EQ(shadow.attr("style"), "opacity:0.2");
  EXPECT_EQ(shadow.attr("filter"), "url(#n6)");
  EXPECT_EQ(shadow.children[0].attr("fill"), "#336699") << "a path without fill gets the colour";
  EXPECT_EQ(shadow.children[1].find_attr("fill"), nullptr) << "a group without fill gets none";
  EXPECT_EQ(shadow.children[1].children[0].attr("fill"), "#336699");
  // This group had fill="red" of its own, and the shadow colour replaces it.
  EXPECT_EQ(shadow.children[2].attr("fill"), "#336699");
  EXPECT_EQ(group->children[1].id, source);
  EXPECT_EQ(group->children[1].find_attr("filter"), nullptr);
  EXPECT_EQ(group->children[1].attr("style"), "opacity:0.5");
  // The blur filter is new, the drop shadow gone with its last user.
  EXPECT_EQ(by_element_id_or_null(f, "ds"), nullptr);
  const std::string xml = f.scene.to_xml();
  EXPECT_NE(xml.find(R"~(<filter id="n6" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur in="SourceGraphic" stdDeviation="1.5"/></filter>)~"),
            std::string::npos)
      << xml;
}

TEST(ExpandAppearance, shared_filters_go_with_their_last_user_and_hard_shadows_make_no_defs) {
  SceneFixture f(R"~(<filter id="hard"><feDropShadow dx="0" dy="0" stdDeviation="0"/></filter>)~"
                 R"~(<rect id="b" filter="url(#hard)" width="3" height="3"/><rect id="a" filter="url(#hard)" width="3" height="3"/>)~"
                 R"~(<rect id="keep" filter="url(#hard)"/>)~");
  // The ids are given as a, b while the document has b first; groups[0] must still belong to b.
  const ExpandAppearanceResult r = expand_appearance(f.scene, {f.id("a"), f.id("b")}, counter());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.expanded, 2);
  EXPECT_EQ(f.scene.find(r.groups[0])->children[1].attr("id"), "b") << "document order";
  EXPECT_TRUE(f.has("keep", "filter"));
  EXPECT_NE(f.scene.to_xml().find("<filter id=\"hard\""), std::string::npos) << "still used outside the selection";
  // A deviation of 0 needs no blur filter, so no defs element is created to hold one.
  EXPECT_EQ(f.scene.to_xml().find("<defs"), std::string::npos);
  // With dx and dy both 0 the copy gets no transform at all, rather than a translate(0,0).
  EXPECT_EQ(f.scene.find(r.groups[0])->children[0].find_attr("transform"), nullptr);

  // Here both users of the filter are selected, so it must go. Both expansions and the removal
  // form one history entry, and a single undo has to restore the exact text.
  SceneFixture g(R"~(<filter id="hard"><feDropShadow stdDeviation="0"/></filter>)~"
                 R"~(<rect id="b" filter="url(#hard)"/><rect id="a" filter="url(#hard)"/>)~");
  ASSERT_TRUE(expand_appearance(g.scene, {g.id("a"), g.id("b")}, counter()).ok);
  EXPECT_EQ(g.scene.to_xml().find("<filter"), std::string::npos);
  EXPECT_EQ(g.scene.history.size(), 1u);
  g.scene.undo();
  EXPECT_EQ(g.scene.to_xml(), "<svg><filter id=\"hard\"><feDropShadow stdDeviation=\"0\"/></filter>"
                              "<rect id=\"b\" filter=\"url(#hard)\"/><rect id=\"a\" filter=\"url(#hard)\"/></svg>");
}

TEST(ExpandAppearance, a_document_without_defs_gains_one_first) {
  // The default deviation of 2 calls for a blur filter, and the old filter sits in a plain group,
  // so a defs element has to be made and placed as the first child of the root.
  SceneFixture f(R"~(<g><filter id="d"><feDropShadow/></filter></g><circle id="c" r="4" filter="url(#d)"/>)~");
  ASSERT_TRUE(expand_appearance(f.scene, {f.id("c")}, counter()).ok);
  const Node* svg = f.scene.svg_root();
  EXPECT_EQ(svg->children[0].tag, "defs");
}

}  // namespace
}  // namespace svgscene
