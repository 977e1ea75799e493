/*
 * Runs the layer commands on small scenes, from recognising layers in a loaded document to
 * creating, moving, cloning, merging and reversing them. A test typically builds a scene from an
 * SVG fragment, addresses layers by node id, and compares layer names, the order of the root's
 * children and the history. Refused commands return false or 0, and several tests also check that
 * these leave no history step. The guides layer is listed among the layers but does not count as
 * artwork, which matters for deleting, merging and moving elements.
 */
#include "vector-engine/commands/layers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vector-engine/commands/guides.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// Names come in document order, bottom layer first, and stay XML-escaped, so expected values
// contain "&amp;" rather than "&".
std::vector<std::string> layer_names(const Scene& scene) {
  std::vector<std::string> names;
  for (const LayerInfo& l : list_layers(scene)) names.push_back(l.name);
  return names;
}

// The root's element children as "tag#id" (or just the tag).
std::vector<std::string> root_children(const Scene& scene) {
  std::vector<std::string> out;
  for (const Node& child : scene.svg_root()->children) {
    // Text and comments are skipped, so whitespace in a fragment cannot upset the expected order.
    if (child.type != NodeType::element) continue;
    const std::string id = child.attr("id");
    out.push_back(std::string(local_name(child.tag)) + (id.empty() ? "" : "#" + id));
  }
  return out;
}

// Elements without an id appear under their tag name, which is why a layer's own title shows up as
// "title" in the expected lists.
std::vector<std::string> child_ids_of(const Node& node) {
  std::vector<std::string> out;
  for (const Node& child : node.children) {
    if (child.type == NodeType::element) out.push_back(child.attr("id").empty() ? std::string(local_name(child.tag)) : child.attr("id"));
  }
  return out;
}

// Gives an empty string when the root has no xmlns:se attribute.
std::string namespace_declaration(const Scene& scene) {
  for (const Attr& a : scene.svg_root()->attrs) {
    if (a.qname == "xmlns:se") return a.value;
  }
  return {};
}

IdSource counting_ids(const char* prefix) {
  // The counter lives inside the lambda, so every call of counting_ids starts a new sequence at 1.
  // Only the pointer to the prefix is kept, so the text must outlive the source, as a literal
  // does.
  return [prefix, n = 0]() mutable { return std::string(prefix) + std::to_string(++n); };
}

TEST(IdentifyLayers, a_loaded_document_conforms_to_the_layer_model) {
  // Stray content is gathered into a new layer at the end, named with a free number: beside Layer
  // 1 and Layer 3 it becomes Layer 2. A group with an empty title is no layer and is wrapped too,
  // so the top level still shows a single g. Inkscape layers keep their ids and take their names
  // from the label.
  struct Case {
    const char* name;
    const char* body;
    bool changed;
    std::vector<std::string> layers;
    std::vector<std::string> top;
  } cases[] = {
      {"empty", "", true, {"Layer 1"}, {"g"}},
      {"defs only", "<defs/>", true, {"Layer 1"}, {"defs", "g"}},
      {"stray rect between layers", "<g><title>Layer 1</title></g><rect id=\"r\"/><g><title>Layer 3</title></g>", true,
       {"Layer 1", "Layer 3", "Layer 2"}, {"g", "g", "g"}},
      {"untitled group", "<g id=\"u\"><title></title><path id=\"p\"/></g>", true, {"Layer 1"}, {"g"}},
      {"conforming", "<defs/><g><se:title>Ink</se:title><rect/></g>", false, {"Ink"}, {"defs", "g"}},
      {"inkscape layers",
       R"~(<g inkscape:groupmode="layer" inkscape:label="Sky &amp; sea" id="layer1"><rect id="r"/></g>)~"
       R"~(<g inkscape:groupmode="layer" inkscape:label="Ground" id="layer2"/>)~",
       true, {"Sky &amp; sea", "Ground"}, {"g#layer1", "g#layer2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.body);
    // An empty id source means no ids are handed out. Otherwise the rect without an id in the
    // conforming case would make the result true.
    EXPECT_EQ(identify_layers(f.scene, {}), c.changed);
    EXPECT_EQ(layer_names(f.scene), c.layers);
    EXPECT_EQ(root_children(f.scene), c.top);
    // Bringing a document into shape on load is not something the user can undo.
    EXPECT_TRUE(f.scene.history.empty());
    if (c.changed) EXPECT_EQ(namespace_declaration(f.scene), kEditorNamespaceUri);
  }
}

TEST(IdentifyLayers, strays_keep_their_order_and_untitled_groups_their_title) {
  Fixture f(R"~(<g id="u"><title></title><path id="p"/></g><rect id="r"/><g><title>Layer 1</title></g>)~");
  ASSERT_TRUE(identify_layers(f.scene, {}));
  // The new layer goes behind the existing Layer 1, although the strays stood in front of it.
  const Node& layer = f.scene.svg_root()->children.back();
  EXPECT_EQ(title_text(*find_title(layer)), "Layer 2");
  EXPECT_EQ(child_ids_of(layer), (std::vector<std::string>{"title", "u", "r"}));
  EXPECT_EQ(f.scene.to_xml().find("<se:title>Layer 2</se:title>") != std::string::npos, true);
}

TEST(IdentifyLayers, drawables_without_ids_get_them_parents_first_and_layers_none) {
  // The circle already has an id and must keep it, and the rect in defs shows that the walk also
  // reaches content outside the layers.
  Fixture f(R"~(<g><title>L</title><g><rect/><text>t<tspan>u</tspan></text></g><circle id="keep"/></g><defs><rect/></defs>)~");
  // The layer structure already conforms here, so true comes from the added ids alone.
  EXPECT_TRUE(identify_layers(f.scene, counting_ids("n")));
  const Node& layer = f.scene.svg_root()->children.at(0);
  EXPECT_FALSE(layer.find_attr("id"));
  const Node& group = layer.children.at(1);
  EXPECT_EQ(group.attr("id"), "n1");
  EXPECT_EQ(group.children.at(0).attr("id"), "n2");
  EXPECT_EQ(group.children.at(1).attr("id"), "n3");
  // Child 0 of the text element is the text node "t", so the tspan is child 1. It comes after its
  // parent, n3, and gets n4.
  EXPECT_EQ(group.children.at(1).children.at(1).attr("id"), "n4");
  EXPECT_EQ(f.attr("keep", "id"), "keep");
  EXPECT_EQ(f.scene.svg_root()->children.at(1).children.at(0).attr("id"), "n5");
  EXPECT_TRUE(f.scene.history.empty());
  // A second pass finds no id missing and reports no change, so running it again is harmless to
  // existing ids.
  EXPECT_FALSE(identify_layers(f.scene, counting_ids("m")));
}

TEST(LayerCreate, makes_a_top_layer_with_a_fresh_valid_id_and_an_escaped_name) {
  Fixture f(R"~(<g id="svg_1"><title>Layer 1</title></g>)~");
  // The guides layer is made first to show that new layers are placed above it as well.
  ASSERT_NE(create_guide(f.scene, "v", {}, 10, 100, 100), 0u);
  const std::uint64_t first = layer_create(f.scene, "My new layer");
  const std::uint64_t second = layer_create(f.scene, "A & B");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(layer_names(f.scene), (std::vector<std::string>{"Layer 1", "Guides", "My new layer", "A &amp; B"}));
  const std::string id1 = f.scene.find(first)->attr("id");
  const std::string id2 = f.scene.find(second)->attr("id");
  // svg_1 is taken by the loaded layer, so the default numbering goes on with svg_2.
  EXPECT_EQ(id1, "svg_2");
  EXPECT_EQ(id2, "svg_3");
  EXPECT_EQ(f.scene.history.back().label, "Create Layer");
  // The facade passes one source per command; ids never hold spaces.
  const std::uint64_t third = layer_create(f.scene, "x y", counting_ids("layer"));
  EXPECT_EQ(f.scene.find(third)->attr("id"), "layer1");
  // Without an svg root there is nowhere to put a layer, and the result is 0.
  Scene empty(parse_svg("<!-- no svg -->"));
  EXPECT_EQ(layer_create(empty, "x"), 0u);
}

TEST(LayerCreate, new_layers_and_the_guides_layer_declare_the_prefix_of_their_titles) {
  struct Case {
    const char* what;
    std::function<std::uint64_t(Scene&)> make;
  };
  const Case cases[] = {
      {"layer", [](Scene& scene) { return layer_create(scene, "New"); }},
      {"copy",
       [](Scene& scene) {
         const std::uint64_t layer = scene.svg_root()->children.front().id;
         std::vector<std::string> ids;
         // The plan tells how many ids the clone needs. The single rect needs one, so the list is
         // just "c0".
         for (std::size_t i = 0; i < layer_clone_plan(scene, layer); ++i) ids.push_back("c" + std::to_string(i));
         return layer_clone(scene, layer, "Copy", ids);
       }},
      {"guides", [](Scene& scene) { return create_guide(scene, "v", {}, 10, 100, 100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Parsed from a root that lacks xmlns:se, so a declaration found afterwards can only come from
    // the command under test.
    Scene scene(parse_svg(R"~(<svg xmlns="http://www.w3.org/2000/svg"><g><title>A</title><rect/></g></svg>)~"));
    ASSERT_TRUE(namespace_declaration(scene).empty());
    ASSERT_NE(c.make(scene), 0u);
    EXPECT_EQ(namespace_declaration(scene), kEditorNamespaceUri);
    // The declaration is part of the step: undo takes it back.
    scene.undo();
    EXPECT_TRUE(namespace_declaration(scene).empty());
  }
}

TEST(LayerDelete, keeps_the_last_artwork_layer) {
  Fixture f(R"~(<g id="a"><title>A</title><rect/></g>)~");
  ASSERT_NE(create_guide(f.scene, "h", {}, 5, 100, 100), 0u);
  const std::size_t steps = f.scene.history.size();
  EXPECT_FALSE(layer_delete(f.scene, f.id("a")));  // the guides layer is no artwork
  // A refused delete must not leave an empty step that undo would have to walk through.
  EXPECT_EQ(f.scene.history.size(), steps);
  const std::uint64_t b = layer_create(f.scene, "B");
  // The selected layer is not the one being deleted, yet the selection is empty afterwards:
  // deleting clears it as a whole.
  f.scene.selection = {b};
  EXPECT_TRUE(layer_delete(f.scene, f.id("a")));
  EXPECT_EQ(layer_names(f.scene), (std::vector<std::string>{"Guides", "B"}));
  EXPECT_TRUE(f.scene.selection.empty());
  EXPECT_EQ(f.scene.history.back().label, "Delete Layer");
  f.scene.undo();
  // Undo puts A back at its old place below Guides, not on top.
  EXPECT_EQ(layer_names(f.scene), (std::vector<std::string>{"A", "Guides", "B"}));
  EXPECT_FALSE(layer_delete(f.scene, 999999));
}

TEST(LayerRename, refuses_clashes_and_escapes_the_name) {
  Fixture f(R"~(<g id="a"><title>A</title></g><g id="b"><title>B</title></g>)~");
  EXPECT_FALSE(layer_rename(f.scene, f.id("a"), "B"));
  // A layer's own current name is refused as well, so a rename that changes nothing adds no step.
  EXPECT_FALSE(layer_rename(f.scene, f.id("a"), "A"));
  EXPECT_TRUE(f.scene.history.empty());
  EXPECT_TRUE(layer_rename(f.scene, f.id("a"), "Fish & <chips>"));
  EXPECT_EQ(layer_names(f.scene), (std::vector<std::string>{"Fish &amp; &lt;chips&gt;", "B"}));
  EXPECT_EQ(f.attr("a", "id"), "a");
  EXPECT_EQ(f.scene.history.back().label, "Rename Layer");
  f.scene.undo();
  EXPECT_EQ(layer_names(f.scene), (std::vector<std::string>{"A", "B"}));
}

TEST(LayerOptions, a_clashing_name_still_applies_the_other_options) {
  Fixture f(R"~(<g id="a" data-locked="true"><title>A</title></g><g id="b"><title>B</title></g>)~");
  // The arguments after the name are colour, visible and locked. The name B is taken and is
  // skipped, while the other three still apply and the call reports true.
  EXPECT_TRUE(layer_set_options(f.scene, f.id("a"), "B", "#ff0000", false, false));
  EXPECT_EQ(layer_names(f.scene), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(f.attr("a", "data-wexo-color"), "#ff0000");
  EXPECT_EQ(f.attr("a", "display"), "none");
  EXPECT_FALSE(f.has("a", "data-locked"));
  EXPECT_EQ(f.scene.history.back().label, "Layer Options");
  // An empty colour means "leave as it is", so #ff0000 survives the second call. The lock argument
  // is optional and is not given here.
  EXPECT_TRUE(layer_set_options(f.scene, f.id("a"), "C", "", true, std::nullopt));
  EXPECT_EQ(layer_names(f.scene), (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(f.attr("a", "data-wexo-color"), "#ff0000");
  EXPECT_FALSE(layer_set_options(f.scene, 4242, "D", "", true, std::nullopt));
}

TEST(LayerProperties, visibility_lock_and_colour_are_attributes) {
  Fixture f(R"~(<g id="a" data-locked="true"><title>A</title></g><g id="x"><title>X</title></g><rect id="r"/>)~");
  EXPECT_TRUE(layer_set_visible(f.scene, f.id("a"), false));
  EXPECT_EQ(f.attr("a", "display"), "none");
  EXPECT_FALSE(list_layers(f.scene).at(0).visible);
  // The lock is read from data-locked here, while locking below writes data-wexo-locked. Unlocking
  // therefore has to remove the older attribute too, or the layer would still read as locked.
  EXPECT_TRUE(list_layers(f.scene).at(0).locked);
  EXPECT_TRUE(layer_set_locked(f.scene, f.id("a"), false));
  EXPECT_FALSE(f.has("a", "data-locked"));
  EXPECT_TRUE(layer_set_locked(f.scene, f.id("a"), true));
  EXPECT_EQ(f.attr("a", "data-wexo-locked"), "true");
  EXPECT_TRUE(layer_set_color(f.scene, f.id("a"), "blue"));
  EXPECT_FALSE(layer_set_color(f.scene, f.id("a"), "blue"));  // nothing changes, no step
  EXPECT_EQ(f.scene.history.back().label, "Layer Color");
  // The rect is a child of the root but not a layer, so the setters refuse it.
  EXPECT_FALSE(layer_set_visible(f.scene, f.id("r"), true));
  EXPECT_FALSE(layer_set_color(f.scene, f.id("r"), "red"));
}

// Other editors hide a layer in its style, which wins over the attribute:
// the layer reads as hidden, and showing it takes the declaration out.
TEST(LayerProperties, a_layer_hidden_by_its_style_reads_hidden_and_can_be_shown) {
  // Layer a is hidden by its style despite display="inline", b tests blanks and capitals in the
  // declaration, and c is shown by its style despite display="none".
  Fixture f(R"~(<g id="a" style="display:none;opacity:0.5" display="inline"><title>A</title></g>)~"
            R"~(<g id="b" style="display : None"><title>B</title></g><g id="c" style="display:inline" display="none"><title>C</title></g>)~");
  std::vector<bool> visible;
  for (const LayerInfo& l : list_layers(f.scene)) visible.push_back(l.visible);
  EXPECT_EQ(visible, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(layer_set_visible(f.scene, f.id("a"), true));
  // Removing one declaration writes the remaining ones in a uniform form, hence the added blank
  // and the closing semicolon.
  EXPECT_EQ(f.attr("a", "style"), "opacity: 0.5;");
  EXPECT_EQ(f.attr("a", "display"), "inline");
  EXPECT_TRUE(list_layers(f.scene).at(0).visible);
  // The empty name and colour leave both alone. Once display is taken out nothing is left in the
  // style, so the whole attribute goes.
  EXPECT_TRUE(layer_set_options(f.scene, f.id("b"), "", "", true, std::nullopt));
  EXPECT_FALSE(f.has("b", "style"));
  EXPECT_TRUE(list_layers(f.scene).at(1).visible);
  // Hiding has to overcome the inline in the style too; setting the attribute alone would leave
  // the layer visible. Undo then restores the style text exactly.
  EXPECT_TRUE(layer_set_visible(f.scene, f.id("c"), false));
  EXPECT_FALSE(list_layers(f.scene).at(2).visible);
  f.scene.undo();
  EXPECT_EQ(f.attr("c", "style"), "display:inline");
}

TEST(LayerMove, lands_beside_the_layer_at_the_target_and_leaves_other_children) {
  // Positions count layers only, not all root children. Moving a to 1 first leaves b and c, and a
  // then goes right before c, so it lands after the rect s. Position 2 is past the last remaining
  // layer and puts a behind c. The current position and one beyond the last layer are both
  // refused.
  struct Case {
    const char* layer;
    std::size_t position;
    bool moved;
    std::vector<std::string> order;
  } cases[] = {
      {"a", 2, true, {"defs", "g#b", "rect#s", "g#c", "g#a"}},
      {"a", 1, true, {"defs", "g#b", "rect#s", "g#a", "g#c"}},
      {"c", 0, true, {"defs", "g#c", "g#a", "g#b", "rect#s"}},
      {"b", 1, false, {"defs", "g#a", "g#b", "rect#s", "g#c"}},
      {"b", 3, false, {"defs", "g#a", "g#b", "rect#s", "g#c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layer) + " to " + std::to_string(c.position));
    Fixture f(R"~(<defs/><g id="a"><title>A</title></g><g id="b"><title>B</title></g><rect id="s"/><g id="c"><title>C</title></g>)~");
    EXPECT_EQ(layer_move(f.scene, f.id(c.layer), c.position), c.moved);
    EXPECT_EQ(root_children(f.scene), c.order);
    // A move is exactly one history step, a refused one is none.
    EXPECT_EQ(f.scene.history.size(), c.moved ? 1u : 0u);
  }
}

TEST(LayerMoveElements, puts_nodes_on_top_of_an_artwork_layer_only) {
  Fixture f(R"~(<g id="a"><title>A</title><rect id="r1"/></g><g id="b"><title>B</title><rect id="r2"/><rect id="r3"/></g>)~");
  ASSERT_NE(create_guide(f.scene, "v", {}, 1, 10, 10), 0u);
  const std::uint64_t guides = find_guides_layer(f.scene)->id;
  EXPECT_FALSE(layer_move_elements(f.scene, {f.id("r1")}, guides));
  // Nodes are appended in the order of the list, not of the document, so r3 comes before r2. The
  // guides layer in the list is passed over without failing the whole command.
  EXPECT_TRUE(layer_move_elements(f.scene, {f.id("r3"), f.id("r2"), guides}, f.id("a")));
  EXPECT_EQ(child_ids_of(*f.scene.find(f.id("a"))), (std::vector<std::string>{"title", "r1", "r3", "r2"}));
  EXPECT_NE(find_guides_layer(f.scene), nullptr);
  EXPECT_EQ(f.scene.history.back().label, "Move Elements to Layer");
}

TEST(LayerClone, copies_the_content_above_the_source_with_the_given_ids_children_first) {
  Fixture f(R"~(<g id="a" display="none" data-wexo-color="red"><title>A</title>text<g id="grp" data-wexo-pivot="1,2"><rect id="r"/><circle id="c"/></g><path id="p"/></g><g id="b"><title>B</title></g>)~");
  // Four elements need ids: r, c, grp and p. The title and the loose text do not count.
  EXPECT_EQ(layer_clone_plan(f.scene, f.id("a")), 4u);
  const std::uint64_t copy = layer_clone(f.scene, f.id("a"), "A copy", {"n1", "n2", "n3", "n4"});
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(layer_names(f.scene), (std::vector<std::string>{"A", "A copy", "B"}));
  const Node& layer = *f.scene.find(copy);
  // The copy takes over none of the source's attributes, so a duplicate of a hidden layer is
  // visible and has no colour.
  EXPECT_EQ(layer.attrs.size(), 0u);
  // Ids are dealt out children first: r gets n1, c gets n2, their group n3 and the path n4. A
  // caller that builds the list must follow this order.
  EXPECT_EQ(child_ids_of(layer), (std::vector<std::string>{"title", "n3", "n4"}));
  // The group directly follows the title because the loose text between them is not copied.
  const Node& group = layer.children.at(1);
  EXPECT_EQ(child_ids_of(group), (std::vector<std::string>{"n1", "n2"}));
  EXPECT_FALSE(group.find_attr("data-wexo-pivot"));
  EXPECT_NE(group.id, f.id("grp"));
  EXPECT_EQ(f.scene.history.back().label, "Duplicate Layer");
  EXPECT_EQ(layer_clone(f.scene, f.id("r"), "x", {}), 0u);
}

TEST(LayerMerge, merges_into_the_artwork_layer_below_and_never_into_guides) {
  Fixture f(R"~(<g id="a"><title>A</title><rect id="r1"/></g><defs/><g id="b"><title>B</title>t<rect id="r2"/></g>)~");
  ASSERT_NE(create_guide(f.scene, "v", {}, 1, 10, 10), 0u);
  const std::uint64_t c = layer_create(f.scene, "C");
  // Moves r2 up into C, so that finding it in B later proves the merge carried it down.
  ASSERT_TRUE(layer_move_elements(f.scene, {f.id("r2")}, c));
  // A is the bottom artwork layer and has nothing below to merge into.
  EXPECT_FALSE(layer_merge_down(f.scene, f.id("a")));
  EXPECT_FALSE(layer_merge_down(f.scene, find_guides_layer(f.scene)->id));
  EXPECT_TRUE(layer_merge_down(f.scene, c));  // over the guides layer into B
  EXPECT_EQ(layer_names(f.scene), (std::vector<std::string>{"A", "B", "Guides"}));
  // Only the content of C moves down; its title is dropped, so B still has a single title.
  EXPECT_EQ(child_ids_of(*f.scene.find(f.id("b"))), (std::vector<std::string>{"title", "r2"}));
  EXPECT_EQ(f.scene.history.back().label, "Merge Layer");
  EXPECT_TRUE(layer_merge_down(f.scene, f.id("b")));  // past the defs
  EXPECT_EQ(child_ids_of(*f.scene.find(f.id("a"))), (std::vector<std::string>{"title", "r1", "r2"}));
  EXPECT_EQ(root_children(f.scene), (std::vector<std::string>{"g#a", "defs", "g#wexo_guides_layer"}));
}

TEST(LayerMerge, merge_all_gathers_artwork_in_the_bottom_layer) {
  Fixture f(R"~(<g id="a"><title>A</title><rect id="r1"/></g><g id="b"><title>B</title><rect id="r2"/></g>)~");
  ASSERT_NE(create_guide(f.scene, "v", {}, 1, 10, 10), 0u);
  const std::uint64_t c = layer_create(f.scene, "C");
  // With r1 now in C, the expected result has r2 before r1: layers are emptied into A from the
  // bottom up, which keeps the stacking order.
  ASSERT_TRUE(layer_move_elements(f.scene, {f.id("r1")}, c));
  EXPECT_TRUE(layer_merge_all(f.scene));
  EXPECT_EQ(layer_names(f.scene), (std::vector<std::string>{"A", "Guides"}));
  EXPECT_EQ(child_ids_of(*f.scene.find(f.id("a"))), (std::vector<std::string>{"title", "r2", "r1"}));
  EXPECT_EQ(f.scene.history.back().label, "Merge all Layers");
  // Only one artwork layer is left, and the guides layer does not make a second.
  EXPECT_FALSE(layer_merge_all(f.scene));
}

TEST(LayersReverse, reverses_every_group_after_the_other_children) {
  // The group u has no title but is reversed like the layers. Other elements keep their order and
  // move in front of all groups, so a, u, b becomes b, u, a after defs and r.
  Fixture f(R"~(<g id="a"><title>A</title></g><defs/><g id="u"/><rect id="r"/><g id="b"><title>B</title></g>)~");
  EXPECT_TRUE(layers_reverse(f.scene));
  EXPECT_EQ(root_children(f.scene), (std::vector<std::string>{"defs", "rect#r", "g#b", "g#u", "g#a"}));
  EXPECT_EQ(f.scene.history.back().label, "Reverse Layer Order");
  // A single group has no order to reverse, so the command refuses, even though a rect stands
  // behind it.
  Fixture one(R"~(<g id="a"><title>A</title></g><rect/>)~");
  EXPECT_FALSE(layers_reverse(one.scene));
}

}  // namespace
}  // namespace svgscene
