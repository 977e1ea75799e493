/*
 * Pins down which elements count as hidden, locked or non-rendering, using tables of one-element
 * snippets that are each parsed and passed to the predicates.
 */
#include "vector-engine/scene/node_state.h"

#include <gtest/gtest.h>

#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using testing::first_node;

// Matching is exact, so "None" and " hidden" leave the element visible, and display inside a style
// is not looked at. A prefix on the attribute name is ignored, as svg:display shows. The accepted
// lock value depends on the attribute: locked needs "1", while both data- forms need "true".
TEST(NodeState, hidden_and_locked_compare_exact_attribute_text) {
  struct Case {
    const char* element;
    bool hidden;
    bool locked;
  } cases[] = {
      {"<g/>", false, false},
      {"<g display='none'/>", true, false},
      {"<g display='None'/>", false, false},
      {"<g display='inline'/>", false, false},
      {"<g visibility='hidden'/>", true, false},
      {"<g visibility='collapse'/>", true, false},
      {"<g visibility=' hidden'/>", false, false},
      {"<g style='display:none'/>", false, false},
      {"<g svg:display='none'/>", true, false},
      {"<g locked='1'/>", false, true},
      {"<g locked='true'/>", false, false},
      {"<g data-wexo-locked='true'/>", false, true},
      {"<g data-wexo-locked='1'/>", false, false},
      {"<g data-locked='true'/>", false, true},
  };
  for (const Case& c : cases) {
    Node n = first_node(c.element);
    EXPECT_EQ(is_hidden(n), c.hidden) << c.element;
    EXPECT_EQ(is_locked(n), c.locked) << c.element;
  }
}

// Names with a foreign prefix count as non-rendering, but an unknown plain name such as
// meshgradient does not. Case matters for feOffset, whose lowercase form is just another unknown
// name, yet Metadata with a capital still counts.
TEST(NodeState, non_rendering_by_kind_and_by_unrecognised_name) {
  struct Case {
    const char* element;
    bool non_rendering;
  } cases[] = {
      {"<defs/>", true},          {"<linearGradient/>", true}, {"<radialGradient/>", true},
      {"<stop/>", true},          {"<pattern/>", true},        {"<clipPath/>", true},
      {"<filter/>", true},        {"<feOffset/>", true},       {"<symbol/>", true},
      {"<mask/>", true},          {"<marker/>", true},         {"<Metadata/>", true},
      {"<sodipodi:namedview/>", true}, {"<cc:Work/>", true},   {"<script/>", true},
      {"<meshgradient/>", false}, {"<feoffset/>", false},      {"<g/>", false},
      {"<svg/>", false},          {"<use/>", false},           {"<foreignObject/>", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_non_rendering(first_node(c.element)), c.non_rendering) << c.element;
}

}  // namespace
}  // namespace svgscene
