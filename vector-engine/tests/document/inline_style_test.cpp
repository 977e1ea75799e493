/*
 * Checks reading a property from an element's style or its plain attribute, and writing it back to
 * the chosen place. Reads run from a table of parsed snippets. Writes are tried on bare style
 * strings first, then on a node that is serialised again.
 */
#include "vector-engine/scene/inline_style.h"

#include <gtest/gtest.h>

#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using testing::first_node;

TEST(InlineStyle, declarations_are_found_by_trimmed_lower_case_name) {
  // An empty declaration counts as absent: "fill: ;" beside fill="blue" yields blue with in_style
  // false. Of two fill declarations the first one wins.
  struct Case {
    const char* element;
    const char* property;
    const char* declared;  // style_declaration_value
    const char* value;     // style_or_attr
    bool in_style;
  } cases[] = {
      {R"~(<rect style="fill:red; stroke:blue"/>)~", "stroke", "blue", "blue", true},
      {R"~(<rect style="fill: red ;stroke:blue"/>)~", "fill", "red", "red", true},
      {R"~(<rect style="FILL:Red"/>)~", "fill", "Red", "Red", true},
      {R"~(<rect style="fill:red;fill:blue"/>)~", "fill", "red", "red", true},
      {R"~(<rect style="fill: ;" fill="blue"/>)~", "fill", "", "blue", false},
      {R"~(<rect style="bold;fill:red"/>)~", "fill", "", "", false},
      {R"~(<rect style="no colon at all"/>)~", "fill", "", "", false},
      {R"~(<rect fill=" blue "/>)~", "fill", "", " blue ", false},
      // A ';' inside quotes or url(...) belongs to the value.
      {R"~(<rect style="fill:url(data:image/svg+xml;base64,AAA);stroke:red"/>)~", "fill",
       "url(data:image/svg+xml;base64,AAA)", "url(data:image/svg+xml;base64,AAA)", true},
      {R"~(<text style="font-family:'A;B';fill:red"/>)~", "fill", "red", "red", true},
  };
  for (const Case& c : cases) {
    const Node node = first_node(c.element);
    EXPECT_EQ(style_declaration_value(node, c.property), c.declared) << c.element;
    // Seeded with the opposite of the expected flag, so a call that never sets it fails the check.
    bool in_style = !c.in_style;
    EXPECT_EQ(style_or_attr(node, c.property, &in_style), c.value) << c.element;
    EXPECT_EQ(in_style, c.in_style) << c.element;
  }
  EXPECT_EQ(style_or_attr_trimmed(first_node(R"~(<rect fill=" blue "/>)~"), "fill"), "blue");
}

TEST(InlineStyle, writes_go_back_where_the_value_was) {
  // The blanks around the old value are replaced along with it.
  EXPECT_EQ(style_set_property("fill: red ;stroke:blue", "fill", "#00FF00"), "fill:#00FF00;stroke:blue");
  EXPECT_EQ(style_set_property("fill:red;fill:blue", "fill", "x"), "fill:x;fill:blue");
  EXPECT_EQ(style_set_property("", "opacity", "1"), "opacity:1;");
  // An appended declaration gets a separating ';' when the old text lacks one, and ends with its
  // own.
  EXPECT_EQ(style_set_property("fill:red", "opacity", "1"), "fill:red;opacity:1;");
  EXPECT_EQ(style_set_property("fill:url(a;b);x:1", "fill", "none"), "fill:none;x:1");

  Node node = first_node(R"~(<rect svg:transform="scale(2)" style="fill:red"/>)~");
  // The attribute is matched without its prefix, so svg:transform is updated in place rather than
  // joined by a second transform.
  set_node_attr(node, "transform", "rotate(3)");
  set_style_or_attr(node, "fill", "blue", true);
  set_style_or_attr(node, "stroke", "green", false);
  EXPECT_EQ(to_xml(node), R"~(<rect svg:transform="rotate(3)" style="fill:blue" stroke="green"/>)~");
}

}  // namespace
}  // namespace svgscene
