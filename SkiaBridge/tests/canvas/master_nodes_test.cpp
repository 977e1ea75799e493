// Node helpers of the vector facade: nids, partners, style values, copies.
#include "SkiaBridge/master/master_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"

namespace skiabridge {

namespace {

// Exercises the helpers that translate between page nids and scene node ids, and those that read
// styles, pair area texts, choose layers and copy elements. Nids may be missing, empty or
// repeated, so most lookups have two possible answers: the selected node that carries the nid, or
// its first holder in document order. The tests build documents where these two differ. Doc keeps
// the parsed scene that the nodes and ids refer to, and several tests change its selection or
// attributes between checks, so the order of their steps matters.
struct Doc {
  explicit Doc(const std::string& body) : scene(svgscene::parse_svg("<svg>" + body + "</svg>")) {}
  // A missing element gives 0, the same value the nid lookups use for no match.
  std::uint64_t id(const char* element_id) const {
    const svgscene::Node* n = svgscene::find_element_by_id(scene.root, element_id);
    return n ? n->id : 0;
  }
  // Unlike id(), this dereferences the lookup directly, so the element must exist.
  const svgscene::Node& node(const char* element_id) const {
    return *svgscene::find_element_by_id(scene.root, element_id);
  }
  svgscene::Scene scene;
};

TEST(MasterNids, nids_resolve_in_order_skipping_empty_and_unknown_ones) {
  Doc d("<rect id=\"a\" data-wexo-nid=\"7\"/><rect id=\"b\" data-wexo-nid=\"3\"/><rect id=\"c\" data-wexo-nid=\"3\"/>");
  // A nid listed twice gives its node twice, so the result can hold repeats although empty and
  // unknown entries are dropped.
  EXPECT_EQ(wexo_node_ids_for_nids(d.scene, {"7", "", "999", "7"}), (std::vector<std::uint64_t>{d.id("a"), d.id("a")}));
  // Both b and c carry "3"; the first in document order wins, and the index must agree with the
  // walk.
  EXPECT_EQ(wexo_node_id_for_nid(d.scene.root, "3"), d.id("b"));
  EXPECT_EQ(NidIndex(d.scene.root).find("3"), d.id("b"));
  EXPECT_EQ(wexo_node_id_for_nid(d.scene.root, ""), 0u);
}

TEST(MasterNids, the_selections_own_nids_answer_its_nodes_and_anything_else_walks) {
  Doc d("<rect id=\"a\" data-wexo-nid=\"3\"/><rect id=\"b\" data-wexo-nid=\"5\"/><rect id=\"c\" data-wexo-nid=\"3\"/>");
  // The selection names c before b, and c shares its nid with the earlier a, so the result shows
  // whether the selection or the walk answered.
  d.scene.selection = {d.id("c"), d.id("b")};
  // Named exactly, in order: the selected nodes, even where "3" is repeated.
  EXPECT_EQ(wexo_resolve_nids(d.scene, {"3", "5"}), (std::vector<std::uint64_t>{d.id("c"), d.id("b")}));
  // Any other list is the walk's answer: first holders, 0 for the unknown.
  EXPECT_EQ(wexo_resolve_nids(d.scene, {"5", "3"}), (std::vector<std::uint64_t>{d.id("b"), d.id("a")}));
  // An unknown nid keeps its place as 0 here, so the result lines up with the list passed in.
  // wexo_node_ids_for_nids drops such entries instead.
  EXPECT_EQ(wexo_resolve_nids(d.scene, {"3", "9"}), (std::vector<std::uint64_t>{d.id("a"), 0}));
  // Through a const scene the selection is not consulted, so "3" gives its first holder a although
  // c is selected.
  const svgscene::Scene& shared = d.scene;
  EXPECT_EQ(wexo_node_ids_for_nids(shared, {"3", "5"}), (std::vector<std::uint64_t>{d.id("a"), d.id("b")}));
  // A selected node whose nid changed since is no longer named by its old one.
  d.scene.find(d.id("c"))->find_attr("data-wexo-nid")->value = "8";
  // The selection now reads "8", "5", so the list no longer matches it and "3" falls back to a.
  EXPECT_EQ(wexo_node_ids_for_nids(d.scene, {"3", "5"}), (std::vector<std::uint64_t>{d.id("a"), d.id("b")}));
  // One selected id has no node, so the selection cannot answer for both nids, and the walk finds
  // c and b.
  d.scene.selection = {d.id("c"), 987654};
  EXPECT_EQ(wexo_node_ids_for_nids(d.scene, {"8", "5"}), (std::vector<std::uint64_t>{d.id("c"), d.id("b")}));
}

TEST(MasterNids, the_named_selection_reads_as_its_nids_then_their_resolution) {
  Doc d("<rect id=\"a\" data-wexo-nid=\"3\"/><rect id=\"b\" data-wexo-nid=\"5\"/><rect id=\"c\" data-wexo-nid=\"3\"/>"
        "<rect id=\"u\"/><rect id=\"e\" data-wexo-nid=\"\"/>");
  const std::uint64_t a = d.id("a");
  const std::uint64_t b = d.id("b");
  const std::uint64_t c = d.id("c");
  struct Case {
    std::vector<std::uint64_t> selection;
    std::vector<std::string> nids;
    std::vector<std::uint64_t> ids;
  } cases[] = {
      {{c, b}, {"3", "5"}, {c, b}},             // its own nodes, "3" repeated or not
      {{c, d.id("u"), b}, {"3", "5"}, {a, b}},  // one without a nid: the walk's first holders
      {{c, d.id("e")}, {"3"}, {a}},             // an empty nid is none
      {{987654, c}, {"3"}, {a}},                // a node gone
      {{}, {}, {}},
  };
  // The ids are what the nids resolve to, not simply the selection. With c, u and b selected, u
  // adds no nid, so two names stand against three nodes and "3" resolves to a rather than c.
  // Resolving the same names again must give the same ids.
  for (const Case& k : cases) {
    d.scene.selection = k.selection;
    const WexoNamedSelection named = wexo_named_selection(d.scene);
    EXPECT_EQ(named.nids, k.nids);
    EXPECT_EQ(named.ids, k.ids);
    EXPECT_EQ(named.ids, wexo_resolve_nids(d.scene, named.nids));
  }
}

// A selection long enough to be looked up in bands reads the same nodes and
// nids however the lookups are cut: named, unnamed, empty and repeated nids,
// and an id the scene lacks.
TEST(MasterNids, a_long_selection_reads_the_same_in_any_number_of_bands) {
  std::string body;
  for (int i = 0; i < 4000; ++i) {
    const std::string n = std::to_string(i);
    // Every 97th rectangle has no nid and every 89th of the others an empty one. The rest count
    // modulo 3001, so nids repeat late in the document: r2 and r3003 both hold "2".
    const std::string nid = i % 97 == 0 ? "" : i % 89 == 0 ? " data-wexo-nid=\"\"" : " data-wexo-nid=\"" + std::to_string(i % 3001) + "\"";
    body += "<rect id=\"r" + n + "\"" + nid + " x=\"" + n + "\"/>";
  }
  Doc d(body);
  std::vector<std::uint64_t> selection;
  // Odd rectangles only, last first, so the selection runs against document order and holds 2000
  // nodes.
  for (int i = 3999; i >= 0; i -= 2) selection.push_back(d.id(("r" + std::to_string(i)).c_str()));
  // An id without a node sits in the middle, where it must yield an empty entry without shifting
  // those after it.
  selection.insert(selection.begin() + 700, 987654);
  std::vector<std::uint64_t> named_only;
  // These nodes all carry a usable nid, so the selection can answer for itself. Some are not first
  // holders: r3003 is listed, while a walk for "2" would return r2.
  for (int i = 1; i < 4000; i += 2) {
    if (i % 97 != 0 && i % 89 != 0) named_only.push_back(d.id(("r" + std::to_string(i)).c_str()));
  }
  for (const int bands : {1, 3, 8}) {
    SCOPED_TRACE(bands);
    platform::set_band_budget(bands);
    const std::vector<WexoNamedNode> named = wexo_named_nodes(d.scene, selection);
    ASSERT_EQ(named.size(), selection.size());
    for (std::size_t i = 0; i < selection.size(); ++i) {
      const svgscene::Node* node = d.scene.find(selection[i]);
      EXPECT_EQ(named[i].node, node);
      // Compared by address: the entry points at the node's own attribute. An empty nid still
      // gives a pointer, while a missing attribute or node gives null.
      EXPECT_EQ(named[i].nid, node != nullptr ? node->find_attr("data-wexo-nid") : nullptr);
    }
    d.scene.selection = selection;
    const WexoNamedSelection mixed = wexo_named_selection(d.scene);
    EXPECT_EQ(mixed.ids, wexo_resolve_nids(d.scene, mixed.nids));
    d.scene.selection = named_only;
    const WexoNamedSelection own = wexo_named_selection(d.scene);
    EXPECT_EQ(own.ids, named_only);
    EXPECT_EQ(wexo_resolve_nids(d.scene, own.nids), named_only);
    std::vector<std::string> renamed = own.nids;
    // The third entry from the end belongs to r3995, and its "994" becomes "9940", which no
    // rectangle holds as nids stay below 3001. One changed name near the end of a long list must
    // be enough to stop the selection from answering.
    renamed[renamed.size() - 3] += "0";
    EXPECT_NE(wexo_resolve_nids(d.scene, renamed), named_only);
  }
  // The budget is not part of the Doc, so the last round's 8 would otherwise carry over into later
  // tests.
  platform::set_band_budget(0);
}

TEST(MasterNids, the_largest_nid_reads_leading_digits_and_duplicates_are_renumbered) {
  Doc d("<rect id=\"a\" data-wexo-nid=\"5\"/><rect id=\"b\" data-wexo-nid=\"12x\"/><rect id=\"c\" data-wexo-nid=\"\"/>"
        "<rect id=\"d\" data-wexo-nid=\"abc\"/>");
  // "12x" counts as 12, while "" and "abc" count for nothing. The second argument is a floor, so
  // 40 wins over 12 below.
  EXPECT_EQ(wexo_max_nid(d.scene.root, 0), 12);
  EXPECT_EQ(wexo_max_nid(d.scene.root, 40), 40);

  Doc dup("<rect id=\"a\" data-wexo-nid=\"3\"/><g><rect id=\"b\" data-wexo-nid=\"3\"/></g>");
  // Numbering goes on from the value passed in and the last number used is returned: a keeps "3",
  // b gets 11. With no repeats left, the second call returns its 20 unchanged.
  EXPECT_EQ(wexo_dedupe_nids(dup.scene.root, 10), 11);
  EXPECT_EQ(dup.node("a").attr("data-wexo-nid"), "3");
  EXPECT_EQ(dup.node("b").attr("data-wexo-nid"), "11");
  EXPECT_EQ(wexo_dedupe_nids(dup.scene.root, 20), 20);
}

TEST(MasterNids, missing_nids_are_assigned_above_the_largest_without_an_undo_step) {
  Doc d("<rect id=\"a\" data-wexo-nid=\"41\"/><rect id=\"b\"/><rect id=\"c\" data-wexo-nid=\"\"/>");
  // The largest nid is 41, so b gets 42 and c, whose empty nid counts as missing, gets 43. The
  // unknown 12345 is skipped, leaving three results for four ids.
  EXPECT_EQ(nids_array(d.scene, {d.id("b"), 12345, d.id("c"), d.id("a")}),
            (std::vector<std::string>{"42", "43", "41"}));
  EXPECT_EQ(d.node("b").attr("data-wexo-nid"), "42");
  EXPECT_TRUE(d.scene.history.empty());
  // The empty attribute is filled in place; a second one of the same name is not added.
  EXPECT_EQ(svgscene::to_xml(d.node("c")), "<rect id=\"c\" data-wexo-nid=\"43\"/>");
}

TEST(MasterNids, stripping_removes_only_the_exact_attribute) {
  Doc d("<g data-wexo-nid=\"1\"><rect id=\"a\" data-wexo-nid=\"2\" x:data-wexo-nid=\"9\"/></g>");
  // Stripping edits the tree it is given, so the test works on a copy.
  svgscene::Node copy = d.scene.root;
  wexo_strip_nids(copy);
  EXPECT_EQ(svgscene::to_xml(copy), "<svg><g><rect id=\"a\" x:data-wexo-nid=\"9\"/></g></svg>");
}

TEST(MasterNodes, style_values_prefer_the_attribute_then_the_declaration) {
  Doc d("<rect id=\"a\" fill=\"\" style=\"fill-opacity:0.5; fill :  red ;stroke:blue\"/><rect id=\"b\" fill=\"#abc\" "
        "style=\"fill:red\"/>");
  // An empty attribute falls through to the style. The name must match whole, so fill-opacity
  // answers neither fill here nor opacity below, and spaces around name and value are trimmed.
  EXPECT_EQ(style_value(d.node("a"), "fill"), "red");
  EXPECT_EQ(style_value(d.node("a"), "stroke"), "blue");
  EXPECT_EQ(style_value(d.node("a"), "opacity"), "");
  EXPECT_EQ(style_value(d.node("b"), "fill"), "#abc");
}

TEST(MasterNodes, area_partners_pair_a_text_with_its_frame_when_both_agree) {
  Doc d("<rect id=\"R\" data-wexo-area-text=\"#T\"/><text id=\"T\" data-wexo-area-shape=\"#R\">x</text>"
        "<text id=\"U\" data-wexo-area-shape=\"#R\">y</text>"
        "<circle id=\"C\"/><text id=\"V\" data-wexo-area-shape=\"#C\">z</text><rect id=\"plain\"/>");
  svgscene::Scene& s = d.scene;
  EXPECT_EQ(area_text_partner(s, d.node("T"))->id, d.id("R"));
  EXPECT_EQ(area_text_partner(s, d.node("R"))->id, d.id("T"));
  EXPECT_EQ(area_text_partner(s, d.node("U")), nullptr);  // the frame names another text
  EXPECT_EQ(area_text_partner(s, d.node("V")), nullptr);  // a circle is no frame
  // The frame comes before its text even though only the text was asked for.
  EXPECT_EQ(wexo_with_area_partners(s, {d.id("T")}), (std::vector<std::uint64_t>{d.id("R"), d.id("T")}));
  // Both partners are already listed, so neither is added again. The 0 is dropped, while 777,
  // which names no node, is kept.
  EXPECT_EQ(wexo_with_area_partners(s, {d.id("R"), d.id("T"), 0, 777}),
            (std::vector<std::uint64_t>{d.id("R"), d.id("T"), 777}));
  std::vector<std::uint64_t> ids{d.id("plain"), d.id("T"), 999};
  // Works in place: the given ids keep their order, unknown ones included, and the missing partner
  // goes to the end.
  wexo_add_area_partners(s, ids);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{d.id("plain"), d.id("T"), 999, d.id("R")}));
}

TEST(MasterNodes, top_level_drops_repeats_and_elements_below_listed_ancestors) {
  Doc d("<g id=\"g\"><g id=\"h\"><rect id=\"r\"/></g></g><rect id=\"s\"/>");
  // The ancestor g is listed after r and two levels above it, yet r is still dropped. The first s
  // is kept and the later one goes, which leaves s before g.
  EXPECT_EQ(wexo_top_level(d.scene, {d.id("r"), d.id("s"), d.id("g"), d.id("s")}),
            (std::vector<std::uint64_t>{d.id("s"), d.id("g")}));
}

TEST(MasterNodes, the_target_layer_skips_the_guides_layer) {
  Doc d("<g id=\"a\"><title>A</title></g><g id=\"b\"><title>B</title></g>"
        "<g id=\"wexo_guides_layer\"><title>Guides</title></g>");
  // With no names given, the last layer that is not the guides layer is taken, since later
  // elements paint on top.
  EXPECT_EQ(wexo_target_layer(d.scene, "", ""), d.id("b"));
  // The first name wins when it exists; below, "Z" matches no layer and the second name is used.
  EXPECT_EQ(wexo_target_layer(d.scene, "A", "B"), d.id("a"));
  EXPECT_EQ(wexo_target_layer(d.scene, "Z", "A"), d.id("a"));
  // The lookup by name does find the guides layer; only the choice of a target passes over it.
  EXPECT_EQ(wexo_layer_id_by_name(d.scene, "Guides"), d.id("wexo_guides_layer"));
}

// A document from another editor whose top layer is hidden (by its style) or
// locked: without a current layer, new objects go where they show.
TEST(MasterNodes, the_target_layer_without_a_name_is_the_top_most_one_that_shows) {
  struct Case {
    const char* layers;
    const char* want;
  };
  // In the last case a is hidden and b is locked, so no layer qualifies and the top-most one is
  // taken after all.
  const Case cases[] = {
      {"<g id=\"a\"><title>A</title></g><g id=\"b\" style=\"fill:red;display:none\"><title>B</title></g>", "a"},
      {"<g id=\"a\"><title>A</title></g><g id=\"b\" display=\"none\"><title>B</title></g>", "a"},
      {"<g id=\"a\"><title>A</title></g><g id=\"b\" data-wexo-locked=\"true\"><title>B</title></g>", "a"},
      {"<g id=\"a\" style=\"display:none\"><title>A</title></g><g id=\"b\" data-locked=\"true\"><title>B</title></g>", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layers);
    Doc d(c.layers);
    EXPECT_EQ(wexo_target_layer(d.scene, "", ""), d.id(c.want));
    EXPECT_EQ(wexo_target_layer(d.scene, "", "B"), d.id("b"));  // a named layer is taken as it is
  }
}

TEST(MasterNodes, copies_take_fresh_ids_and_record_them) {
  Doc d("<g id=\"g\" data-wexo-nid=\"4\"><rect id=\"r\"/><rect/></g>");
  svgscene::IdAllocator ids(d.scene);
  CopiedIds map;
  const svgscene::Node copy = wexo_clone_reid(d.node("g"), ids, &map);
  // The node id is 0 because the copy is not in the scene yet. Only the id attribute is fresh.
  EXPECT_EQ(copy.id, 0u);
  EXPECT_EQ(copy.children[0].id, 0u);
  // The map leads from old id to new id. The second rectangle has no id, so it adds no entry and
  // is given none.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(copy.attr("id"), map["g"]);
  EXPECT_EQ(copy.children[0].attr("id"), map["r"]);
  EXPECT_FALSE(copy.children[1].find_attr("id"));
}

// Copies of many clipped and masked elements, each given its own copy of
// the definition it names outside itself, from one walk of the tree.
TEST(MasterNodes, copies_get_their_own_clip_and_mask_definitions_from_one_walk) {
  constexpr int kCount = 300;
  std::string defs = "<defs id=\"d\"><mask id=\"m\"><rect width=\"1\" height=\"1\"/></mask>";
  std::string body;
  for (int i = 0; i < kCount; ++i) {
    const std::string n = std::to_string(i);
    defs += "<clipPath id=\"c" + n + "\"><rect width=\"" + n + "\" height=\"1\"/></clipPath>";
    body += "<rect id=\"r" + n + "\" clip-path=\"url(#c" + n + ")\" width=\"1\" height=\"1\"/>";
  }
  body += "<g id=\"g\" mask=\"url(#m)\" data-wexo-mask=\"m\"><rect id=\"in\" clip-path=\"url(#own)\"/>"
          "<clipPath id=\"own\"><rect/></clipPath></g><rect id=\"lost\" clip-path=\"url(#none)\"/>";
  Doc d(defs + "</defs>" + body);
  svgscene::IdAllocator allocator(d.scene);
  ElementsById definitions(d.scene);
  svgscene::Transaction tx = d.scene.begin("Copies");
  std::vector<svgscene::Node> copies;
  // New definitions are added inside the defs element, so the child list being iterated here does
  // not change during the loop.
  for (const svgscene::Node& child : d.scene.svg_root()->children) {
    if (child.type != svgscene::NodeType::element || child.tag == "defs") continue;
    CopiedIds map;
    // The order of the three calls matters. Cloning records the new ids of the element's own
    // subtree, the next call adds those of the definitions copied from outside, and relinking
    // comes last because it rewrites references from the finished map.
    svgscene::Node copy = wexo_clone_reid(child, allocator, &map);
    wexo_clone_external_clip_defs(tx, copy, allocator, definitions, map);
    wexo_relink_clone_refs(copy, map);
    copies.push_back(std::move(copy));
  }
  EXPECT_TRUE(definitions.built());
  // 300 clipped rectangles, the masked group and the rectangle with the dangling reference.
  ASSERT_EQ(copies.size(), static_cast<std::size_t>(kCount + 2));
  // Each clipped copy names a new clip path holding a copy of its source's shape.
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    const std::string ref = svgscene::url_ref_id(copies[i].attr("clip-path"));
    ASSERT_NE(ref, "c" + std::to_string(i));
    const svgscene::Node* clip = svgscene::find_element_by_id(d.scene.root, ref);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->tag, "clipPath");
    EXPECT_EQ(clip->children.front().attr("width"), std::to_string(i));
  }
  // The mask is copied and its mark follows; a clip inside the copy is the
  // copy's own; a reference to nothing stays.
  const svgscene::Node& group = copies[kCount];
  const std::string mask = svgscene::url_ref_id(group.attr("mask"));
  EXPECT_NE(mask, "m");
  EXPECT_EQ(group.attr("data-wexo-mask"), mask);
  ASSERT_NE(svgscene::find_element_by_id(d.scene.root, mask), nullptr);
  EXPECT_EQ(svgscene::url_ref_id(group.children[0].attr("clip-path")), group.children[1].attr("id"));
  EXPECT_EQ(copies[kCount + 1].attr("clip-path"), "url(#none)");
  // The defs began with 300 clip paths and one mask, 301 in all. One copy of each makes 602, so
  // neither the group's inner clip path nor the dangling reference added one.
  EXPECT_EQ(d.node("d").children.size(), static_cast<std::size_t>(2 * kCount + 2));
  tx.rollback();
  // The copied definitions belong to the transaction, so rolling it back leaves the original 301.
  EXPECT_EQ(d.node("d").children.size(), static_cast<std::size_t>(kCount + 1));
}

}  // namespace

}  // namespace skiabridge
