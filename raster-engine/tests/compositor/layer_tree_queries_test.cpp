/*
 * Checks the read-only queries on a layer tree: the flat listing, the info record of one layer,
 * sibling lookup, free names and the display colour of a pixel. Most tests build the same small
 * nested tree, adjust a flag or two on its layers and compare what the queries report. Layers are
 * addressed by id, and 999 serves as an id that no layer has.
 */
#include "raster-engine/layers/layer_tree_queries.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_adjustment;
using testing::add_group;
using testing::add_pixels;
using testing::add_smart;

// Roots: Background, G {A, H {B}}, S (smart object), J (adjustment).
struct Tree {
  // doc must stay the first member: members are initialised in declaration order, and the ones
  // below add their layers to *doc. It owns those layers, so the raw pointers are valid as long as
  // the Tree lives. Each addition lands on top of its siblings, so the declaration order is also
  // the stacking order.
  std::unique_ptr<DivuzDocument> doc = testing::layered_doc(Mode::RGB, 40, 40);
  GroupLayer* g = add_group(*doc, "G");
  PixelLayer* a = add_pixels(*doc, "A", {5, 5, 10, 10}, {1, 2, 3}, 255, g->id);
  GroupLayer* h = add_group(*doc, "H", g->id);
  PixelLayer* b = add_pixels(*doc, "B", {20, 30, 50, 45}, {1, 2, 3}, 255, h->id);
  SmartObjectLayer* s = add_smart(*doc, "S", {1, 2, 3, 4});
  AdjustmentLayer* j = add_adjustment(*doc, "J", "levels");
};

TEST(LayerTreeOf, lists_layers_top_first_with_each_group_before_its_content) {
  Tree t;
  std::vector<std::string> order;
  std::vector<std::int32_t> depths;
  for (const LayerInfo& info : layer_tree_of(*t.doc)) {
    order.push_back(info.name);
    depths.push_back(info.depth);
  }
  // Siblings are stored bottom first, with Background at roots[0], and listed in reverse. H comes
  // before A because it was added to G later.
  EXPECT_EQ(order, (std::vector<std::string>{"J", "S", "G", "H", "B", "A", "Background"}));
  EXPECT_EQ(depths, (std::vector<std::int32_t>{0, 0, 0, 1, 2, 1, 0}));
}

TEST(LayerTreeOf, a_hidden_group_hides_its_visible_content) {
  Tree t;
  t.h->visible = false;
  LayerInfo b;
  ASSERT_TRUE(layer_info_of(*t.doc, t.b->id, b));
  // visible is the layer's own flag; effectively_visible also takes in the groups above it.
  EXPECT_TRUE(b.visible);
  EXPECT_FALSE(b.effectively_visible);
  EXPECT_EQ(b.parent_id, t.h->id);
}

TEST(LayerTreeOf, reports_bounds_kinds_and_group_flags) {
  Tree t;
  t.g->passThrough = true;
  t.h->groupOpen = false;
  t.doc->active_layer = t.a->id;
  LayerInfo g, h, s, j, a, bg;
  ASSERT_TRUE(layer_info_of(*t.doc, t.g->id, g));
  ASSERT_TRUE(layer_info_of(*t.doc, t.h->id, h));
  ASSERT_TRUE(layer_info_of(*t.doc, t.s->id, s));
  ASSERT_TRUE(layer_info_of(*t.doc, t.j->id, j));
  ASSERT_TRUE(layer_info_of(*t.doc, t.a->id, a));
  ASSERT_TRUE(layer_info_of(*t.doc, t.doc->layers.roots[0]->id, bg));
  // {5, 5, 10, 10} and {20, 30, 50, 45} take the smaller top and left and the larger bottom and
  // right.
  EXPECT_EQ(g.bounds, (IRect{5, 5, 50, 45}));  // union of A and H's B
  EXPECT_EQ(g.blend, 27);
  EXPECT_TRUE(g.pass_through);
  EXPECT_EQ(h.blend, 0);
  EXPECT_FALSE(h.group_open);
  EXPECT_EQ(s.bounds, (IRect{1, 2, 3, 4}));
  EXPECT_EQ(s.smart_kind, "pdf");
  EXPECT_TRUE(j.bounds.empty());
  EXPECT_TRUE(a.is_active);
  EXPECT_TRUE(a.pass_through);  // not a group
  EXPECT_TRUE(bg.is_background);
  // A is given no mask here, and both flags still read true.
  EXPECT_TRUE(a.mask_enabled && a.mask_linked);
  LayerInfo untouched;
  untouched.name = "kept";
  EXPECT_FALSE(layer_info_of(*t.doc, 999, untouched));
  EXPECT_EQ(untouched.name, "kept");
}

TEST(LayerNeighbours, stop_at_the_ends_of_the_own_sibling_list) {
  Tree t;
  EXPECT_EQ(layer_below(*t.doc, t.h->id), t.a->id);
  EXPECT_EQ(layer_above(*t.doc, t.a->id), t.h->id);
  // 0 means no neighbour, and an unknown id gives the same answer.
  EXPECT_EQ(layer_below(*t.doc, t.a->id), 0u);  // bottom of G, though G has neighbours
  EXPECT_EQ(layer_above(*t.doc, t.j->id), 0u);
  EXPECT_EQ(layer_above(*t.doc, 999), 0u);
}

TEST(UniqueLayerName, numbers_past_names_in_use_case_sensitively) {
  auto doc = testing::layered_doc(Mode::RGB, 4, 4);
  EXPECT_EQ(layer_ops::unique_layer_name(*doc, "Layer"), "Layer 1");
  add_pixels(*doc, "Layer 1", {0, 0, 1, 1}, {0, 0, 0});
  add_pixels(*doc, "Layer 2", {0, 0, 1, 1}, {0, 0, 0});
  add_pixels(*doc, "layer 3", {0, 0, 1, 1}, {0, 0, 0});
  // 1 and 2 are taken, but "layer 3" differs in case and doesn't block "Layer 3".
  EXPECT_EQ(layer_ops::unique_layer_name(*doc, "Layer"), "Layer 3");
  EXPECT_EQ(layer_ops::unique_copy_name(*doc, "Layer 1"), "Layer 1 copy");
  add_pixels(*doc, "Layer 1 copy", {0, 0, 1, 1}, {0, 0, 0});
  // The first copy has no number, so counting starts at 2.
  EXPECT_EQ(layer_ops::unique_copy_name(*doc, "Layer 1"), "Layer 1 copy 2");
}

TEST(LayerPixelRgba, shows_each_mode_as_display_colour) {
  struct Case {
    Mode mode;
    std::vector<std::uint8_t> planes;
    std::array<std::uint8_t, 3> rgb;
  };
  // CMYK planes hold 255 for no ink, and black scales the other inks: 255 * 128 / 255 = 128, 128 *
  // 128 / 255 = 64, and 0. Lab 128 in the first plane is a lightness near 50, which is grey 119.
  // Multichannel shows its first plane as grey.
  const Case cases[] = {
      {Mode::Grayscale, {77}, {77, 77, 77}},
      {Mode::RGB, {10, 20, 30}, {10, 20, 30}},
      {Mode::CMYK, {255, 128, 0, 128}, {128, 64, 0}},
      {Mode::Lab, {255, 128, 128}, {255, 255, 255}},
      {Mode::Lab, {128, 128, 128}, {119, 119, 119}},
      {Mode::Multichannel, {9, 200}, {9, 9, 9}},
  };
  for (const Case& c : cases) {
    auto doc = testing::layered_doc(c.mode, 2, 2);
    PixelLayer* layer = add_pixels(*doc, "L", {0, 0, 2, 2}, c.planes, 99);
    std::uint8_t out[4];
    layer_pixel_rgba(*doc, *layer, 1, 1, out);
    EXPECT_EQ((std::array<std::uint8_t, 3>{out[0], out[1], out[2]}), c.rgb) << mode_name(c.mode);
    // Alpha is returned beside unscaled colour: 10, 20, 30 stay as they are at alpha 99, unlike
    // the premultiplied output of planes_to_rgba.
    EXPECT_EQ(out[3], 99);
  }
  auto indexed = testing::layered_doc(Mode::Indexed, 2, 2);
  indexed->color_table.r[5] = 1;
  indexed->color_table.g[5] = 2;
  indexed->color_table.b[5] = 3;
  auto* bg = static_cast<PixelLayer*>(indexed->layers.roots[0].get());
  // The plane holds palette indices, so 5 must come back as entry 5 of the document's colour
  // table.
  bg->planes[0].fill(5);
  std::uint8_t out[4];
  layer_pixel_rgba(*indexed, *bg, 0, 0, out);
  EXPECT_EQ((std::array<std::uint8_t, 4>{out[0], out[1], out[2], out[3]}), (std::array<std::uint8_t, 4>{1, 2, 3, 255}));
}

}  // namespace
}  // namespace photodoc
