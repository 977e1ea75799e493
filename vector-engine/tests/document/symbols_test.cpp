/*
 * Pins the operations that turn artwork into reusable symbols and back again. symbol_create moves
 * the selection into a symbol under defs and leaves a use element in its place; duplicate, rename
 * and delete work on the definition, and break_link_to_symbol replaces an instance with a group
 * holding a copy of its target. Tests compare the written markup and then have undo and redo
 * restore it exactly. Refused calls must leave the undo history as it was.
 */
#include "vector-engine/objects/symbols.h"

#include <gtest/gtest.h>

#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::expect_undo_redo_exact;
using testing::by_element_id;
using testing::SceneFixture;

// Looks at direct children only and returns the first match, or null. The result points into the
// node's own child list, so it stays valid only until that list changes.
const Node* child_named(const Node& node, std::string_view tag) {
  for (const Node& child : node.children) {
    if (child.type == NodeType::element && local_name(child.tag) == tag) return &child;
  }
  return nullptr;
}

TEST(Symbols, number_text_keeps_three_decimals_at_most) {
  struct Case {
    double value;
    // Values are rounded to three decimals and trailing zeros dropped, so 2.0004 gives 2. A tiny
    // negative keeps its sign as -0, and large values are written out without an exponent.
    const char* want;
  } cases[] = {{12, "12"}, {12.5, "12.5"}, {0.1234, "0.123"}, {2.0004, "2"}, {-0.0001, "-0"}, {-3, "-3"}, {1e20, "100000000000000000000"}};
  for (const Case& c : cases) EXPECT_EQ(format_number_trim3(c.value), c.want) << c.value;
}

TEST(Symbols, create_moves_the_artwork_into_new_definitions_and_leaves_an_instance) {
  SceneFixture f(R"~(<circle id="before" r="1"/><rect id="r" data-wexo-nid="n5" x="10" y="20" width="30" height="40" fill="red"/><circle id="after" r="1"/>)~");
  const std::string before = f.scene.to_xml();
  // The empty last argument is the title, which then falls back to the symbol's id, sym.
  const SymbolCreateResult r = symbol_create(f.scene, {f.id("r")}, "sym", "inst", "");
  ASSERT_TRUE(r.ok) << r.error;
  const Node* svg = f.scene.svg_root();
  ASSERT_EQ(local_name(svg->children.at(0).tag), "defs");
  const Node* symbol = f.scene.find(r.symbol);
  // The copy carries neither the element id nor the stored node id, since repeating them would
  // give two elements the same identity. The viewBox is the rect's own x, y, width and height.
  EXPECT_EQ(to_xml(*symbol),
            R"~(<symbol id="sym" viewBox="10 20 30 40" overflow="visible"><title>sym</title><rect x="10" y="20" width="30" height="40" fill="red"/></symbol>)~");
  const Node* use = f.scene.find(r.instance);
  EXPECT_EQ(to_xml(*use), R"~(<use id="inst" xlink:href="#sym" href="#sym" x="10" y="20" width="30" height="40"/>)~");
  // Index 0 is the new defs and index 1 the first circle, so the instance has taken the place of
  // the artwork in the drawing order.
  EXPECT_EQ(svg->children.at(2).id, r.instance);  // between the two circles, after the defs
  EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{r.instance});
  expect_undo_redo_exact(f.scene, before);
}

TEST(Symbols, create_bounds_follow_shapes_and_their_own_transforms) {
  // Groups and text give the unit box 0 0 1 1. The flat line has height 0, which is raised to 1.
  // The translated rect starts at 0.1234 plus 1, written as 1.123, and at 1.5 plus 1. The
  // percentages resolve to half of 200 and a tenth of 100.
  struct Case {
    const char* body;
    const char* view_box;
  } cases[] = {
      {R"~(<g id="a"><rect width="5" height="5"/></g>)~", "0 0 1 1"},
      {R"~(<text id="a">x</text>)~", "0 0 1 1"},
      {R"~(<line id="a" x1="0" y1="5" x2="50" y2="5"/>)~", "0 5 50 1"},
      {R"~(<rect id="a" x="0.1234" y="1.5" width="10" height="10" transform="translate(1,1)"/>)~", "1.123 2.5 10 10"},
      // Percentages measure against the viewport, as they are drawn.
      {R"~(<svg viewBox="0 0 200 100"><rect id="a" width="50%" height="10%"/></svg>)~", "0 0 100 10"},
  };
  for (const Case& c : cases) {
    SceneFixture f(c.body);
    const SymbolCreateResult r = symbol_create(f.scene, {f.id("a")}, "s", "u", "Name");
    ASSERT_TRUE(r.ok) << c.body;
    EXPECT_EQ(f.scene.find(r.symbol)->attr("viewBox"), c.view_box) << c.body;
  }
}

TEST(Symbols, create_copies_a_member_selected_with_its_group_once) {
  SceneFixture f(R"~(<defs id="d"/><g id="g"><rect id="r" width="4" height="4"/></g>)~");
  // The member is listed before its group, so leaving it out cannot depend on the group having
  // been seen first.
  const SymbolCreateResult r = symbol_create(f.scene, {f.id("r"), f.id("g")}, "s", "u", "");
  ASSERT_TRUE(r.ok);
  const Node* symbol = f.scene.find(r.symbol);
  ASSERT_EQ(symbol->children.size(), 2u);  // the title and the group's copy
  EXPECT_EQ(to_xml(symbol->children[1]), R"~(<g><rect width="4" height="4"/></g>)~");
  EXPECT_EQ(by_element_id(f.scene.root, "g"), nullptr);
  // The defs that already existed is used for the new symbol instead of adding a second one.
  EXPECT_EQ(f.scene.find(r.symbol)->id, by_element_id(f.scene.root, "d")->children.at(0).id);

  // The document element and the definitions never move into a symbol.
  SceneFixture whole(R"~(<defs id="d"/><rect id="r" width="4" height="4"/>)~");
  // Both ids exist but are filtered out, which leaves the same error as an empty selection.
  EXPECT_EQ(symbol_create(whole.scene, {whole.scene.svg_root()->id, whole.id("d")}, "s", "u", "").error, "empty selection");
  EXPECT_TRUE(whole.scene.history.empty());

  SceneFixture empty("<rect/>");
  EXPECT_EQ(symbol_create(empty.scene, {}, "s", "u", "").error, "empty selection");
  // An id that names no node is dropped in the same way.
  EXPECT_EQ(symbol_create(empty.scene, {12345}, "s", "u", "").error, "empty selection");
  EXPECT_TRUE(empty.scene.history.empty());
}

TEST(Symbols, delete_duplicate_and_rename_work_on_definitions) {
  SceneFixture f(R"~(<defs><symbol id="s" data-wexo-nid="n1" viewBox="0 0 10 10"><title>Old</title><rect data-wexo-nid="n2" width="10" height="10"/></symbol></defs>)~"
                 R"~(<use id="u1" href="#s"/><g><use id="u2" xlink:href="#s"/></g><use id="u3" href="#s2"/><use id="u4" href=" #s"/>)~");
  const std::uint64_t symbol = f.id("s");
  // Duplicating returns 0 when the new id is already taken, when it is empty, or when the source
  // is not a symbol.
  EXPECT_EQ(symbol_duplicate(f.scene, symbol, "u1", "Copy"), 0u);
  EXPECT_EQ(symbol_duplicate(f.scene, symbol, "", "Copy"), 0u);
  EXPECT_EQ(symbol_duplicate(f.scene, f.id("u1"), "fresh", "Copy"), 0u);
  const std::string before = f.scene.to_xml();
  const std::uint64_t copy = symbol_duplicate(f.scene, symbol, "s2", "");
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(to_xml(*f.scene.find(copy)),
            R"~(<symbol id="s2" viewBox="0 0 10 10"><title>s2</title><rect width="10" height="10"/></symbol>)~");
  // The copy is placed directly after its original within the defs.
  EXPECT_EQ(f.scene.svg_root()->children.at(0).children.at(1).id, copy);
  expect_undo_redo_exact(f.scene, before);

  const std::size_t steps = f.scene.history.size();
  // An unchanged or an empty name is refused without adding an undo step.
  EXPECT_FALSE(symbol_rename(f.scene, symbol, "Old"));
  EXPECT_FALSE(symbol_rename(f.scene, symbol, ""));
  EXPECT_EQ(f.scene.history.size(), steps);
  ASSERT_TRUE(symbol_rename(f.scene, symbol, "New & <better>"));
  EXPECT_EQ(to_xml(*child_named(*f.scene.find(symbol), "title")), "<title>New &amp; &lt;better&gt;</title>");

  const std::string before_delete = f.scene.to_xml();
  // Deleting a symbol also removes its instances at any depth, whichever form of href they use. u3
  // stays because it points to the copy s2, and u4 because the leading space in its href keeps it
  // from matching.
  ASSERT_TRUE(symbol_delete(f.scene, symbol));
  EXPECT_EQ(by_element_id(f.scene.root, "s"), nullptr);
  EXPECT_EQ(by_element_id(f.scene.root, "u1"), nullptr);
  EXPECT_EQ(by_element_id(f.scene.root, "u2"), nullptr);
  EXPECT_NE(by_element_id(f.scene.root, "u3"), nullptr);
  EXPECT_NE(by_element_id(f.scene.root, "u4"), nullptr);
  EXPECT_TRUE(f.scene.selection.empty());
  expect_undo_redo_exact(f.scene, before_delete);
  // u3 is an instance, not a definition, so it cannot be deleted this way.
  EXPECT_FALSE(symbol_delete(f.scene, f.id("u3")));
}

TEST(Symbols, break_link_writes_the_placement_as_one_transform) {
  struct Case {
    const char* use;
    // A viewBox of 10 by 10 in a 20 by 20 instance gives scale 2. At 20 by 10 the smaller ratio,
    // 10 over 10, gives scale 1, which is left out; the spare width of 10 is halved, and this
    // centring adds the second translate of 5. The instance's own transform comes first. A null
    // entry means that no transform attribute may be written.
    const char* transform;
  } cases[] = {
      {R"~(<use id="u" href="#s" x="5" y="0" width="20" height="20" transform="rotate(45)"/>)~", "rotate(45) translate(5,0) scale(2)"},
      {R"~(<use id="u" href="#s" x="5" y="0" width="20" height="10" transform="rotate(45)"/>)~", "rotate(45) translate(5,0) translate(5,0)"},
      {R"~(<use id="u" href="#s"/>)~", nullptr},
  };
  for (const Case& c : cases) {
    SceneFixture f(std::string(R"~(<defs><symbol id="s" viewBox="0 0 10 10" data-wexo-nid="n1"><title>T</title><rect data-wexo-nid="n2" width="10" height="10"/></symbol></defs>)~") + c.use);
    const std::string before = f.scene.to_xml();
    const BreakLinkResult r = break_link_to_symbol(f.scene, {f.id("u")});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.count, 1);
    const Node* group = f.scene.find(r.ids.at(0));
    // The group takes over the instance's id, so references to that element still find something.
    EXPECT_EQ(group->attr("id"), "u");
    if (c.transform) {
      EXPECT_EQ(group->attr("transform"), c.transform);
    } else {
      EXPECT_FALSE(group->find_attr("transform"));
    }
    // The copy repeats neither the definition's id nor any element id.
    EXPECT_EQ(to_xml(group->children.at(0)), R"~(<rect width="10" height="10"/>)~");
    EXPECT_EQ(f.scene.selection, r.ids);
    expect_undo_redo_exact(f.scene, before);
  }
}

TEST(Symbols, break_link_of_other_targets_and_refusals) {
  SceneFixture f(R"~(<defs><path id="p" d="M0 0L1 1"/><symbol id="s"><title>x</title></symbol><use id="inner" href="#p"/></defs>)~"
                 R"~(<use id="to_path" href="#p" class="c"/><use id="to_use" href="#inner"/><use id="empty" href="#s"/><use id="self" href="#self"/>)~");
  EXPECT_EQ(break_link_to_symbol(f.scene, {}).error, "no symbol instance in the selection");
  EXPECT_EQ(break_link_to_symbol(f.scene, {f.id("p")}).error, "no symbol instance in the selection");
  // One target holds nothing but a title and the other instance refers to itself, so neither gives
  // anything to copy.
  EXPECT_EQ(break_link_to_symbol(f.scene, {f.id("empty"), f.id("self")}).error, "no resolvable symbol instance");
  EXPECT_TRUE(f.scene.history.empty());

  // The instance without artwork is skipped and the rest succeed. Results come in document order,
  // so to_path is first although to_use was selected first.
  const BreakLinkResult r = break_link_to_symbol(f.scene, {f.id("to_use"), f.id("to_path"), f.id("empty")});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(to_xml(*f.scene.find(r.ids[0])), R"~(<g id="to_path" class="c"><path d="M0 0L1 1"/></g>)~");
  // Only one level is resolved per call: the copied target is itself a use, without its id but
  // still pointing to p.
  EXPECT_EQ(to_xml(*f.scene.find(r.ids[1])), R"~(<g id="to_use"><use href="#p"/></g>)~");
  // A second run breaks the inner instance in turn.
  const std::uint64_t inner = f.scene.find(r.ids[1])->children.at(0).id;
  const BreakLinkResult again = break_link_to_symbol(f.scene, {inner});
  ASSERT_TRUE(again.ok);
  // The inner copy had no id and no placement, so the group that replaces it has no attributes.
  EXPECT_EQ(to_xml(*f.scene.find(again.ids[0])), R"~(<g><path d="M0 0L1 1"/></g>)~");
}

}  // namespace
}  // namespace svgscene
