/*
 * Tests edits made directly on a node that belongs to no scene, with no transaction to record
 * them. Each test parses a small piece of markup, changes the node in place and compares the
 * written XML, so attribute order, spacing and untouched quotes are checked too.
 */
#include "vector-engine/geometry/detached_nodes.h"

#include <gtest/gtest.h>

#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using testing::first_node;

TEST(DetachedNodes, retag_keeps_every_attribute_but_geometry) {
  Node rect = first_node(R"~(<rect x="1" y='2' width="3" height="4" rx="1" fill="red" transform="scale(2)"><title>t</title></rect>)~");
  // The children go as well as x, y, width, height and rx, which is why the title vanishes and the
  // path is written self-closing. The transform stays because it still applies to the path.
  retag_as_path(rect);
  EXPECT_EQ(to_xml(rect), R"~(<path fill="red" transform="scale(2)"/>)~");
  EXPECT_EQ(rect.kind, ElementKind::path);

  Node plain = first_node(R"~(<g  class='a'>text</g>)~");
  retag_as_path(plain);
  EXPECT_EQ(to_xml(plain), R"~(<path  class='a'/>)~");
}

TEST(DetachedNodes, attribute_edits_match_the_stored_name) {
  Node node = first_node(R"~(<path svg:transform="x" d='M0 0' fill="red"/>)~");
  // The name must equal the stored one with its prefix, so "transform" leaves svg:transform alone.
  // The later call with the full name does remove it.
  erase_attr_in_place(node, "transform");
  // An existing attribute keeps its place and gets the new value in double quotes; a new one such
  // as id is added at the end.
  put_attr_in_place(node, "d", "M1,1");
  put_attr_in_place(node, "id", "p1");
  EXPECT_EQ(to_xml(node), R"~(<path svg:transform="x" d="M1,1" fill="red" id="p1"/>)~");
  erase_attr_in_place(node, "svg:transform");
  EXPECT_EQ(to_xml(node), R"~(<path d="M1,1" fill="red" id="p1"/>)~");
}

}  // namespace
}  // namespace svgscene
