/*
 * Groups and ungroups elements and checks that the drawing looks the same afterwards. Grouping
 * gathers the selection in document order at the top of a layer and rewrites transforms for nodes
 * that leave transformed parents. Ungrouping goes the other way, pushing transform, opacity,
 * inherited properties and hidden state down to the children, and leaves a group whole where that
 * cannot be done. Refusals must leave the history empty. The final test asks which clipping
 * commands apply to a selection.
 */
#include "vector-engine/objects/grouping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// Names each child element by its id, or by its local tag name when it has none, and passes over
// text nodes.
std::vector<std::string> element_children(const Node& node) {
  std::vector<std::string> out;
  for (const Node& child : node.children) {
    if (child.type == NodeType::element) out.push_back(child.attr("id").empty() ? std::string(local_name(child.tag)) : child.attr("id"));
  }
  return out;
}

TEST(Group, gathers_the_selection_in_document_order_on_top_of_the_layer) {
  Fixture f(R"~(<g id="l1"><title>A</title><rect id="a"/></g><g id="l2"><title>B</title><rect id="b"/><rect id="c"/></g>)~");
  // The ids are given as c, a but end up as a, c: document order decides, so the stacking between
  // them does not change.
  const GroupResult r = group(f.scene, {f.id("c"), f.id("a")}, f.id("l2"), "svg_9");
  ASSERT_TRUE(r.ok) << r.error;
  const Node& g = *f.scene.find(r.group);
  EXPECT_EQ(g.attrs.size(), 1u);
  EXPECT_EQ(g.attr("id"), "svg_9");
  EXPECT_FALSE(g.self_closing);
  EXPECT_EQ(element_children(g), (std::vector<std::string>{"a", "c"}));
  // The group comes last in the layer, which places it on top because later siblings are painted
  // over earlier ones.
  EXPECT_EQ(element_children(*f.scene.find(f.id("l2"))), (std::vector<std::string>{"title", "b", "svg_9"}));
  EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{r.group});
  EXPECT_EQ(f.scene.history.back().label, "Group Elements");
  f.scene.undo();
  EXPECT_EQ(element_children(*f.scene.find(f.id("l1"))), (std::vector<std::string>{"title", "a"}));
}

TEST(Group, an_element_with_its_descendant_both_become_children) {
  Fixture f(R"~(<g id="l"><g id="outer"><rect id="inner"/></g></g>)~");
  const GroupResult r = group(f.scene, {f.id("inner"), f.id("outer")}, f.id("l"), "g1");
  ASSERT_TRUE(r.ok);
  // The descendant is taken out of its parent and follows it as a sibling, so the nesting between
  // the two is lost.
  EXPECT_EQ(element_children(*f.scene.find(r.group)), (std::vector<std::string>{"outer", "inner"}));
}

TEST(Group, keeps_the_look_of_nodes_leaving_transformed_ancestors) {
  Fixture f(R"~(<g id="l1" transform="translate(100,0)"><rect id="a" transform="scale(2)"/><rect id="b"/></g>)~"
            R"~(<g id="l2" transform="translate(0,50)"><rect id="c"/></g>)~");
  const GroupResult r = group(f.scene, {f.id("a"), f.id("b"), f.id("c")}, f.id("l2"), "g1");
  ASSERT_TRUE(r.ok);
  // The new matrix is the inverse of the target layer's transform times the old overall one:
  // translate(0,-50) * translate(100,0) * scale(2).
  EXPECT_EQ(f.attr("a", "transform"), "matrix(2,0,0,2,100,-50)");
  EXPECT_EQ(f.attr("b", "transform"), "matrix(1,0,0,1,100,-50)");
  // This rect was already in the receiving layer, so it needs no compensation and gets no
  // attribute.
  EXPECT_FALSE(f.has("c", "transform"));
}

TEST(Group, refusals_leave_no_step) {
  Fixture f(R"~(<g id="outer"><g id="l"><rect id="a"/></g></g>)~");
  // In the last two cases the layer would have to move into a group that sits inside itself, so
  // the selection is refused before anything changes.
  struct Case {
    std::vector<std::uint64_t> ids;
    std::uint64_t layer;
    const char* error;
  } cases[] = {
      {{}, f.id("l"), "empty selection"},
      {{4242}, f.id("l"), "empty selection"},
      {{f.id("a")}, 4242, "no layer"},
      {{f.id("a"), f.id("l")}, f.id("l"), "The layer that receives the group, or an element holding it, cannot be grouped."},
      {{f.id("outer")}, f.id("l"), "The layer that receives the group, or an element holding it, cannot be grouped."},
  };
  for (const Case& c : cases) {
    const GroupResult r = group(f.scene, c.ids, c.layer, "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(Ungroup, children_take_the_group_place_with_its_transform_and_opacity) {
  Fixture f(R"~(<g id="l"><rect id="before"/><g id="g" transform="translate(10,20)" opacity="0.5">)~"
            R"~(<title>T</title><rect id="a" opacity="0.5"/>text<rect id="b" transform="scale(2)"/></g><rect id="after"/></g>)~");
  // The rects have no size and so do not overlap, which allows the group's opacity to be
  // multiplied into them: 0.5 * 0.5 = 0.25 for a, and 1 * 0.5 for b, which sets none. The title
  // does not move up with them.
  const UngroupResult r = ungroup(f.scene, {f.id("g")});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.ids, (std::vector<std::uint64_t>{f.id("a"), f.id("b")}));
  EXPECT_EQ(element_children(*f.scene.find(f.id("l"))), (std::vector<std::string>{"before", "a", "b", "after"}));
  EXPECT_EQ(f.attr("a", "transform"), "matrix(1,0,0,1,10,20)");
  // The group's transform is applied outside the child's own: translate(10,20) * scale(2) keeps
  // the shift at 10,20 instead of doubling it.
  EXPECT_EQ(f.attr("b", "transform"), "matrix(2,0,0,2,10,20)");
  EXPECT_EQ(f.attr("a", "opacity"), "0.25");
  EXPECT_EQ(f.attr("b", "opacity"), "0.5");
  EXPECT_EQ(f.scene.selection, r.ids);
  EXPECT_EQ(f.scene.history.back().label, "Ungroup Elements");
  f.scene.undo();
  EXPECT_NE(testing::by_element_id(f.scene.root, "g"), nullptr);
  EXPECT_EQ(f.attr("a", "opacity"), "0.5");
  EXPECT_FALSE(f.has("b", "opacity"));
}

TEST(Ungroup, a_translucent_group_of_overlapping_shapes_keeps_its_opacity_on_an_inner_group) {
  Fixture f(R"~(<g id="l"><g id="g" transform="translate(5,0)" opacity="0.5">)~"
            R"~(<rect id="a" width="10" height="10"/><rect id="b" x="5" width="10" height="10" opacity="0.8"/></g></g>)~");
  // The shapes overlap from x 5 to 10. Fading them one by one would let the lower one show through
  // there, so the opacity stays on a group around both, while the transform still goes down to the
  // children.
  const UngroupResult r = ungroup(f.scene, {f.id("g")});
  ASSERT_TRUE(r.ok) << r.error;
  // The result names the shapes themselves, not the inner group that now holds them.
  EXPECT_EQ(r.ids, (std::vector<std::uint64_t>{f.id("a"), f.id("b")}));
  const Node& layer = *f.scene.find(f.id("l"));
  ASSERT_EQ(layer.children.size(), 1u);
  const Node& inner = layer.children.front();
  EXPECT_EQ(inner.attr("opacity"), "0.5");
  EXPECT_FALSE(inner.find_attr("transform"));
  EXPECT_EQ(element_children(inner), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(f.has("a", "opacity")) << "the composite of the two keeps one opacity";
  EXPECT_EQ(f.attr("b", "opacity"), "0.8");
  EXPECT_EQ(f.attr("a", "transform"), "matrix(1,0,0,1,5,0)");
  f.scene.undo();
  EXPECT_NE(testing::by_element_id(f.scene.root, "g"), nullptr);
}

TEST(Ungroup, inherited_properties_go_down_where_a_child_sets_none) {
  Fixture f(R"~(<g id="g" fill="red" style="stroke:blue;stroke-width:3;opacity:0.5" class="c" font-size="12">)~"
            R"~(<rect id="a"/><rect id="b" fill="green" style="stroke:black"/><a id="link"><rect/></a></g>)~");
  // Properties come down from attributes and from the style alike, and are written as attributes.
  // The class is not passed on.
  ASSERT_TRUE(ungroup(f.scene, {f.id("g")}).ok);
  EXPECT_EQ(f.attr("a", "fill"), "red");
  EXPECT_EQ(f.attr("a", "stroke"), "blue");
  EXPECT_EQ(f.attr("a", "stroke-width"), "3");
  EXPECT_EQ(f.attr("a", "font-size"), "12");
  EXPECT_EQ(f.attr("a", "opacity"), "0.5");
  EXPECT_FALSE(f.has("a", "class"));
  EXPECT_EQ(f.attr("b", "fill"), "green");
  // A stroke in the child's own style counts as set, so the group's stroke is not added.
  EXPECT_FALSE(f.has("b", "stroke"));
  EXPECT_EQ(f.attr("b", "style"), "stroke:black");
  EXPECT_EQ(f.attr("link", "fill"), "red");
}

TEST(Ungroup, children_of_a_hidden_group_stay_hidden) {
  Fixture f(R"~(<g id="g" style="display:none"><rect id="a"/><rect id="b" display="inline" style="display:block"/></g>)~"
            R"~(<g id="shown" display="inline"><rect id="c"/></g>)~");
  // Display is not inherited, but none on a group hides what is inside. The child's own inline or
  // block would make it appear after ungrouping, so it is overwritten, and its style declaration
  // is removed because it would win over the attribute. A visible display value is not passed
  // down.
  ASSERT_TRUE(ungroup(f.scene, {f.id("g"), f.id("shown")}).ok);
  EXPECT_EQ(f.attr("a", "display"), "none");
  EXPECT_EQ(f.attr("b", "display"), "none");
  EXPECT_FALSE(f.has("b", "style"));
  EXPECT_FALSE(f.has("c", "display"));
}

TEST(Ungroup, groups_that_clip_mask_or_filter_stay_whole) {
  Fixture f(R"~(<g id="c" clip-path="url(#k)"><rect/><rect/></g><g id="f" style="filter:url(#blur)"><rect/></g>)~"
            R"~(<g id="plain"><rect id="p"/></g><g id="n" mask="none"><rect id="q"/></g>)~");
  // A clip, mask or filter acts on the group as one picture, so handing it to the children could
  // change the look. With no other group to split, the call fails.
  const UngroupResult only = ungroup(f.scene, {f.id("c"), f.id("f")});
  EXPECT_FALSE(only.ok);
  EXPECT_EQ(only.error, "A group with a clipping path, mask or filter was left whole; release or remove it first.");
  EXPECT_TRUE(f.scene.history.empty());
  // One group that must stay whole does not stop the others. It remains in the returned ids,
  // listed in document order, and the reason moves from error to notice. A mask of none does not
  // count as a mask.
  const UngroupResult some = ungroup(f.scene, {f.id("plain"), f.id("c"), f.id("n")});
  ASSERT_TRUE(some.ok);
  EXPECT_EQ(some.ids, (std::vector<std::uint64_t>{f.id("c"), f.id("p"), f.id("q")}));
  EXPECT_EQ(some.notice, only.error);
  EXPECT_NE(testing::by_element_id(f.scene.root, "c"), nullptr);
}

TEST(Ungroup, other_cases) {
  Fixture f(R"~(<g id="empty"><title>x</title></g><path id="p"/><g id="g"><rect id="r"/></g>)~");
  // A group holding just a title vanishes without adding ids, and a selected element that is no
  // group is kept in the result. The order again follows the document, so p comes before r.
  const UngroupResult r = ungroup(f.scene, {f.id("g"), f.id("empty"), f.id("p")});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.ids, (std::vector<std::uint64_t>{f.id("p"), f.id("r")}));
  EXPECT_EQ(testing::by_element_id(f.scene.root, "empty"), nullptr);
  EXPECT_EQ(testing::by_element_id(f.scene.root, "x"), nullptr);
  Fixture none(R"~(<rect id="r"/>)~");
  EXPECT_EQ(ungroup(none.scene, {none.id("r")}).error, "no group in selection");
  EXPECT_EQ(ungroup(none.scene, {}).error, "empty selection");
  EXPECT_TRUE(none.scene.history.empty());
}

TEST(ClipCaps, which_mask_commands_apply) {
  Fixture f(R"~(<g id="clipped" clip-path="url(#c)"><rect/><rect/></g><g id="two"><title>t</title><path/><path/></g>)~"
            R"~(<g id="one"><path/></g><path id="p"/>)~");
  // Folds the two flags into one text, so a failed expectation shows both at once.
  auto caps = [&](std::vector<std::uint64_t> ids) {
    const ClipCaps c = clip_caps(f.scene, ids);
    return std::string(c.make ? "make" : "-") + "/" + (c.release ? "release" : "-");
  };
  EXPECT_EQ(caps({f.id("clipped")}), "-/release");
  // Making a clip needs at least two elements, which can be the children of one selected group or,
  // as in the later case, two selected elements. A group that is already clipped offers release
  // instead, even with two children.
  EXPECT_EQ(caps({f.id("two")}), "make/-");
  EXPECT_EQ(caps({f.id("one")}), "-/-");
  EXPECT_EQ(caps({f.id("p")}), "-/-");
  EXPECT_EQ(caps({f.id("p"), f.id("one")}), "make/-");
  EXPECT_EQ(caps({}), "-/-");
}

}  // namespace
}  // namespace svgscene
