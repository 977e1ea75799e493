/*
 * Tests how elements refer to each other by id and how the tree is searched for those references.
 * Paint values are turned into ids or nodes, ids are looked up by walking the tree or through a
 * NodeIndex, and clip and mask references are followed to see whether their target exists. The
 * remaining walks gather shapes, named children and users of a fill. Documents are parsed straight
 * from text and the tests do not change them.
 */
#include "vector-engine/geometry/element_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/geometry/node_index.h"
#include "vector-engine/scene/svg_reader.h"

namespace svgscene {
namespace {

// A null node reads as "null", which keeps a failed lookup apart from an element whose id is
// empty.
std::string id_of(const Node* node) { return node ? node->attr("id") : std::string("null"); }

TEST(ElementReferences, paint_references_resolve_with_their_own_tolerance) {
  const Document doc = parse_svg(R"~(<svg><defs><linearGradient id="a"/><pattern id="m1"/></defs></svg>)~");
  // The two readers differ on leading spaces: "  url(#m1)  " resolves to the pattern, but
  // paint_url_id gives an empty id. Both accept quotes, a space after the bracket, a missing ')'
  // and a fallback colour after the url. Both refuse upper-case URL and a reference without '#'.
  struct Case {
    const char* value;
    const char* resolved;   // resolve_paint_ref
    const char* url_id;     // paint_url_id
  } cases[] = {
      {"url(#m1)", "m1", "m1"},
      {"  url(#m1)  ", "m1", ""},
      {"url('#m1')", "m1", "m1"},
      {"url(\"#a\")", "a", "a"},
      {"url(#)", "null", ""},
      {"URL(#a)", "null", ""},
      {"url( #a)", "a", "a"},
      {"url(#a", "a", "a"},
      {"url(#a ' )", "a", "a"},
      {"url(#m1) red", "m1", "m1"},
      {"none", "null", ""},
      {"#a", "null", ""},
      {"url(a)", "null", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(id_of(resolve_paint_ref(doc.root, c.value)), c.resolved) << c.value;
    EXPECT_EQ(paint_url_id(c.value), c.url_id) << c.value;
  }
}

TEST(ElementReferences, id_lookups_take_the_first_match_in_preorder) {
  const Document doc = parse_svg(
      R"~(<svg><g id="x" tag="first"><rect id="x" tag="second"/></g><circle xml:id="p"/>)~"
      R"~(<rect id="pat"/><pattern id="pat" tag="pattern"/><text id="">t</text></svg>)~");
  const NodeIndex index(doc.root);
  for (const char* id : {"x", "p", "pat", "missing"}) {
    const Node* walked = find_element_by_id(doc.root, id);
    // Compares pointers, so the walk and the index must choose the same node among duplicates and
    // must both give null for "missing".
    EXPECT_EQ(walked, index.element_by_id(id)) << id;
  }
  EXPECT_EQ(find_element_by_id(doc.root, "x")->attr("tag"), "first");
  EXPECT_EQ(find_element_by_id(doc.root, "p")->tag, "circle");  // prefixed id attributes count
  EXPECT_EQ(find_element_by_id(doc.root, "pat")->tag, "rect");
  // The rect with the same id comes first, but the pattern lookup skips elements of other kinds
  // and goes on to the pattern. For "x" there is no pattern at all, hence null.
  EXPECT_EQ(find_pattern_by_id(doc.root, "pat")->attr("tag"), "pattern");
  EXPECT_EQ(find_pattern_by_id(doc.root, "x"), nullptr);
}

TEST(ElementReferences, clip_and_mask_count_only_when_the_target_exists) {
  // A reference anywhere below the target counts, as the first case shows with a rect two levels
  // down. Without the clipPath the same markup gives false. Spaces and quotes inside url() are
  // accepted and the url may follow another function, but "url(m)" lacks the '#' and names
  // nothing.
  struct Case {
    const char* svg;
    bool uses;
  } cases[] = {
      {R"~(<svg><clipPath id="c"/><g id="t"><g><rect clip-path="url(#c)"/></g></g></svg>)~", true},
      {R"~(<svg><g id="t"><g><rect clip-path="url(#c)"/></g></g></svg>)~", false},
      {R"~(<svg><mask id="m"/><g id="t" mask="  url( '#m' )"/></svg>)~", true},
      {R"~(<svg><mask id="m"/><g id="t" mask="url(m)"/></svg>)~", false},
      {R"~(<svg><clipPath id="c"/><g id="t" clip-path="none"/></svg>)~", false},
      {R"~(<svg><clipPath id="c"/><rect id="t" clip-path="inset(0) url(#c)"/></svg>)~", true},
  };
  for (const auto& c : cases) {
    const Document doc = parse_svg(c.svg);
    const Node* target = find_element_by_id(doc.root, "t");
    ASSERT_NE(target, nullptr) << c.svg;
    // The three forms take the root, a ready NodeIndex or a node id, and must agree on each case.
    EXPECT_EQ(uses_clip_or_mask(doc.root, *target), c.uses) << c.svg;
    EXPECT_EQ(uses_clip_or_mask(NodeIndex(doc.root), *target), c.uses) << c.svg;
    EXPECT_EQ(node_uses_clip_or_mask(doc.root, target->id), c.uses) << c.svg;
  }
  const Document doc = parse_svg("<svg/>");
  // A node id that is not in the tree gives false and not a failure.
  EXPECT_FALSE(node_uses_clip_or_mask(doc.root, 999));
}

TEST(ElementReferences, walks_collect_shapes_children_and_fill_users) {
  const Document doc = parse_svg(
      R"~(<svg><defs><pattern id="p"><path id="in-pattern" fill="url(#g)"/></pattern>)~"
      R"~(<clipPath><circle id="in-clip"/></clipPath></defs>)~"
      R"~(<g><rect id="r" fill="url(#g)" stroke="url(#g)"/><image/><text id="t" fill="url('#g')">x</text></g>)~"
      R"~(<line id="l" stroke="url(#g)"/><svg:stop/><stop/></svg>)~");
  std::vector<const Node*> shapes;
  collect_shape_elements(doc.root, shapes);
  std::string listed;
  for (const Node* n : shapes) listed += id_of(n) + " ";
  // Preorder, and it goes into defs, patterns and clip paths. The image is left out while text
  // counts as a shape.
  EXPECT_EQ(listed, "in-pattern in-clip r t l ");

  std::vector<const Node*> stops;
  // Tags are compared by local name, so svg:stop and stop are both found.
  children_named(doc.root.children.at(0), "stop", stops);
  EXPECT_EQ(stops.size(), 2u);

  std::vector<std::uint64_t> users;
  // Only fill is examined: "l" uses the gradient in its stroke and is missing from the list, and
  // "r" uses it in both but appears once.
  collect_fill_users(doc.root, "g", users);
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0], find_element_by_id(doc.root, "in-pattern")->id);
  EXPECT_EQ(users[1], find_element_by_id(doc.root, "r")->id);
  EXPECT_EQ(users[2], find_element_by_id(doc.root, "t")->id);
}

}  // namespace
}  // namespace svgscene
