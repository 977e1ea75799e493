/*
 * Checks how tags and attribute names are classified and looked up on scene nodes, and what an
 * element built in code holds. Some tests run a short SVG text through the reader and question the
 * nodes that come out; others build a node or call a name function directly. The rule that a local
 * name is whatever follows the last colon is checked alone and again through the attribute
 * lookups, so the two cannot drift apart unnoticed.
 */
#include "vector-engine/scene/node.h"

#include <gtest/gtest.h>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

// The prefix goes first, up to the last colon, and the rest is matched with case, so "svg:rect" is
// known but "Rect" is not. "rect:" leaves an empty name, and starting with "fe" is not enough for
// a filter primitive, as "fe" and "feblend" show.
TEST(ElementKind, names_prefixes_and_filter_primitives) {
  struct Case {
    const char* tag;
    ElementKind kind;
  } cases[] = {
      {"svg", ElementKind::svg},
      {"rect", ElementKind::rect},
      {"svg:rect", ElementKind::rect},
      {"a:b:linearGradient", ElementKind::linear_gradient},
      {"clipPath", ElementKind::clip_path},
      {"meshpatch", ElementKind::meshpatch},
      {"feGaussianBlur", ElementKind::filter_primitive},
      {"svg:feOffset", ElementKind::filter_primitive},
      {"fe", ElementKind::unrecognised},
      {"feblend", ElementKind::unrecognised},
      {"Rect", ElementKind::unrecognised},
      {"foreignObject", ElementKind::unrecognised},
      {"rect:", ElementKind::unrecognised},
      {"", ElementKind::unrecognised},
  };
  for (const Case& c : cases) EXPECT_EQ(element_kind(c.tag), c.kind) << c.tag;
}

TEST(LocalName, part_after_last_colon) {
  EXPECT_EQ(local_name("xlink:href"), "href");
  EXPECT_EQ(local_name("a:b:c"), "c");
  EXPECT_EQ(local_name("fill"), "fill");
  EXPECT_EQ(local_name("se:"), "");
  EXPECT_EQ(local_name(""), "");
  EXPECT_EQ(local_name(":x"), "x");
  EXPECT_EQ(local_name(":"), "");
  EXPECT_EQ(local_name("svg :rect"), "rect");
}

TEST(NodeAttributes, lookups_match_local_names_and_take_the_first) {
  Node n = testing::first_node(R"(<rect fill="red" fill="blue" xlink:href="#a" empty="" x="  5" w="12px" bad="abc" e="1e3"/>)");
  EXPECT_EQ(n.attr("fill"), "red");
  ASSERT_NE(n.find_attr("href"), nullptr);
  EXPECT_EQ(n.find_attr("href")->qname, "xlink:href");
  // The query is compared with the local name "href", which holds no colon, so a query with a
  // prefix finds nothing.
  EXPECT_EQ(n.find_attr("xlink:href"), nullptr);
  EXPECT_EQ(n.href(), "#a");
  // A plain href wins over xlink:href on either side of it.
  EXPECT_EQ(testing::first_node(R"(<use xlink:href="#x" href="#y"/>)").href(), "#y");
  EXPECT_EQ(testing::first_node(R"(<use href="#y" xlink:href="#x"/>)").href(), "#y");
  // attr_opt tells an empty attribute from a missing one; attr answers "" for both.
  ASSERT_TRUE(n.attr_opt("empty").has_value());
  EXPECT_EQ(*n.attr_opt("empty"), "");
  EXPECT_FALSE(n.attr_opt("missing").has_value());
  EXPECT_EQ(n.attr("missing"), "");

  // Leading blanks are skipped and a unit ends the number, so "12px" gives 12. Text that does not
  // start with a number, an empty value and a missing attribute give the fallback, here -1.
  EXPECT_EQ(n.num_attr("x", -1), 5);
  EXPECT_EQ(n.num_attr("w", -1), 12);
  EXPECT_EQ(n.num_attr("e", -1), 1000);
  EXPECT_EQ(n.num_attr("bad", -1), -1);
  EXPECT_EQ(n.num_attr("empty", -1), -1);
  EXPECT_EQ(n.num_attr("missing", -1), -1);
}

// The lookup compares only the end of each name: it must still answer as a
// match of whole local names.
TEST(NodeAttributes, lookups_agree_with_local_names) {
  struct Case {
    const char* qname;
    const char* name;
    bool found;
  } cases[] = {
      {"fill", "fill", true},         {"xfill", "fill", false},     {"fil", "fill", false},
      {"svg:fill", "fill", true},     {"a:b:fill", "fill", true},   {"fill:x", "fill", false},
      {"se:fill-swatch", "fill", false}, {"se:", "", true},         {"fill", "", false},
      {":fill", "fill", true},        {"svg :fill", "fill", true},  {"xlink:href", "xlink:href", false},
      {"", "", true},                 {"", "fill", false},
  };
  for (const Case& c : cases) {
    Node n;
    n.attrs.push_back(Attr{.qname = c.qname});
    // Both functions are held to the same flag. "xfill" ends in "fill" but has no colon before it,
    // so it must fail, while "se:" has an empty local name and answers to "".
    EXPECT_EQ(n.find_attr(c.name) != nullptr, c.found) << c.qname << " / " << c.name;
    EXPECT_EQ(local_name(c.qname) == c.name, c.found) << c.qname << " / " << c.name;
  }
}

TEST(NodeAttributes, non_elements_answer_empty) {
  Document doc = parse_svg("text<!-- c -->");
  for (const Node& n : doc.root.children) {
    EXPECT_EQ(n.find_attr("fill"), nullptr);
    EXPECT_FALSE(n.attr_opt("fill").has_value());
    EXPECT_EQ(n.num_attr("x", 7), 7);
    EXPECT_TRUE(n.transform().is_identity());
  }
}

TEST(NodeFind, preorder_search_includes_the_node_itself) {
  Document doc = parse_svg("<g><rect/><g><circle/></g></g>");
  // Ids run in document order from the root: root 1, outer g 2, rect 3, inner g 4, circle 5.
  EXPECT_EQ(doc.root.find(1), &doc.root);
  const Node* circle = doc.root.find(5);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->tag, "circle");
  EXPECT_EQ(doc.root.find(99), nullptr);
  EXPECT_EQ(max_node_id(doc.root), 5u);
}

TEST(NodeFactories, program_made_elements_write_self_closed_with_quoted_dirty_attributes) {
  Node n = make_element("svg:circle", {{"cx", "5"}, {"se:tag", "a"}});
  EXPECT_EQ(n.kind, ElementKind::circle);
  EXPECT_TRUE(n.self_closing);
  EXPECT_EQ(n.tail, "/>");
  EXPECT_TRUE(n.end_tag.empty());
  EXPECT_EQ(n.id, 0u);
  ASSERT_EQ(n.attrs.size(), 2u);
  const Attr& a = n.attrs[1];
  // An attribute made in code has no source text behind it, so raw stays empty and dirty is set.
  EXPECT_EQ(a.lead, " ");
  EXPECT_EQ(a.qname, "se:tag");
  EXPECT_TRUE(a.has_value);
  EXPECT_EQ(a.quote, '"');
  EXPECT_TRUE(a.raw.empty());
  EXPECT_TRUE(a.dirty);
}

}  // namespace
}  // namespace svgscene
