/*
 * Checks copying of one layer, of a document's whole root list and of the document itself, on
 * small documents built in memory. A layer copy is named by the id the command returns; the tests
 * look it up in the layer tree and compare it with its source, where an id of 0 means the command
 * refused. The document copy keeps the layer ids of its source, so the same id finds the matching
 * layer on both sides. Rectangles read top, left, bottom, right, and pixel lookups take the row
 * before the column.
 */
#include "raster-engine/layers/layer_duplication.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_group;
using testing::add_pixels;
using testing::at;

// A Background has no alpha and a fixed place at the bottom, so a plain field-by-field copy would
// give a second Background. The copy has to drop the flag and gain a full alpha plane, at both
// sample depths.
TEST(DuplicateLayer, the_background_copy_is_an_ordinary_opaque_layer_above_it) {
  for (std::int32_t depth : {8, 16}) {
    auto doc = testing::layered_doc(Mode::RGB, 3, 4, depth);
    History history;
    const std::uint64_t background = doc->layers.roots[0]->id;
    const std::uint64_t copy = duplicate_layer(*doc, history, background, "", nullptr);
    // Stops here on a refusal, because the next line dereferences whatever the tree finds for this
    // id.
    ASSERT_NE(copy, 0u);
    const auto& layer = static_cast<const PixelLayer&>(*doc->layers.find(copy));
    EXPECT_EQ(layer.name, "Background copy");
    EXPECT_FALSE(layer.background);
    ASSERT_TRUE(layer.alpha);
    // Row 2, column 3 is the last pixel of the 3 by 4 canvas, so an alpha plane of a smaller size
    // would not reach it.
    EXPECT_EQ(at(*layer.alpha, 2, 3), 255);
    EXPECT_EQ(doc->layers.index_of(copy), 1);
    EXPECT_EQ(doc->active_layer, copy);
    EXPECT_TRUE(doc->validate()) << depth;
  }
}

// Fields are set to unusual values first, so that one the copy forgets shows up as a difference in
// the serialized state.
TEST(DuplicateLayer, names_copies_in_turn_and_keeps_every_field) {
  auto doc = testing::layered_doc(Mode::RGB, 3, 3);
  History history;
  PixelLayer* source = add_pixels(*doc, "Layer 1", {0, 0, 3, 3}, {1, 2, 3}, 200);
  source->opacity = 90;
  source->fill = 30;
  source->labelColor = 0xFF8800;
  source->blend_if.ranges[1] = 9;
  source->vectorMaskPathId = "path-3";
  // The mask is one row by two columns, matching its rectangle from row 1 to 2 and column 1 to 3.
  // The plane's 44 and the 7 differ, so mixing them up would show.
  source->mask = LayerMask{Plane8::allocate(1, 2, 44), {1, 1, 2, 3}, false, false, 7};
  const std::uint64_t first = duplicate_layer(*doc, history, source->id, "", nullptr);
  // Copies the source again, not the first copy. "Layer 1 copy" is taken by then, so the number 2
  // is added.
  const std::uint64_t second = duplicate_layer(*doc, history, source->id, "", nullptr);
  const Layer& copy = *doc->layers.find(first);
  EXPECT_EQ(copy.name, "Layer 1 copy");
  EXPECT_EQ(doc->layers.find(second)->name, "Layer 1 copy 2");
  // Everything but the name and id reads the same: each layer alone in a
  // document, under one id.
  auto alone = [&](std::uint64_t id) {
    // Takes ownership out of the document, and the layer is destroyed when the lambda returns. A
    // layer can therefore pass through here once, and references to it, such as copy and source,
    // are dead afterwards.
    std::unique_ptr<Layer> layer = doc->layers.take(id);
    layer->id = 1;
    layer->name = "same";
    auto one = testing::layered_doc(Mode::RGB, 3, 3);
    // Removes the fixture's own Background, so the serialized text holds the layer under
    // comparison and nothing else from the tree.
    one->layers.take(one->layers.roots[0]->id);
    one->layers.insert(layer, 0, -1);
    return testing::DocumentState::of(*one);
  };
  const std::uint64_t source_id = source->id;
  EXPECT_EQ(alone(first), alone(source_id));
}

// Ids are given from the inside out: A's copy, then B's copy, then the group's copy, which has the
// highest id. The id returned is the group's, not that of a child.
TEST(DuplicateLayer, copies_a_group_whole_with_children_numbered_first) {
  auto doc = testing::layered_doc(Mode::RGB, 3, 3);
  History history;
  GroupLayer* group = add_group(*doc, "G");
  group->passThrough = true;
  add_pixels(*doc, "A", {0, 0, 1, 1}, {0, 0, 0}, 255, group->id);
  add_pixels(*doc, "B", {0, 0, 1, 1}, {0, 0, 0}, 255, group->id);
  const std::uint64_t copy = duplicate_layer(*doc, history, group->id, "", nullptr);
  const auto& copied = static_cast<const GroupLayer&>(*doc->layers.find(copy));
  ASSERT_EQ(copied.children.size(), 2u);
  EXPECT_TRUE(copied.passThrough);
  EXPECT_LT(copied.children[0]->id, copied.children[1]->id);
  EXPECT_LT(copied.children[1]->id, copy);
  EXPECT_EQ(testing::names_of(copied.children), (std::vector<std::string>{"A", "B"}));
}

// The offset is given as x then y, while rectangles start with the top. With 10 and -5, {10, 10,
// 20, 20} becomes {5, 20, 15, 30}: rows move up by 5 and columns right by 10.
TEST(DuplicateLayer, moves_pixels_masks_and_placements_by_the_offset) {
  auto doc = testing::layered_doc(Mode::RGB, 30, 30);
  // The resolution matters for the smart object alone: its matrix does not count in pixels, so the
  // offset has to be scaled by the dpi.
  doc->dpi = 144;
  PixelLayer* pixels = add_pixels(*doc, "P", {10, 10, 20, 20}, {0, 0, 0});
  pixels->mask = LayerMask{Plane8::allocate(2, 2, 1), {0, 0, 2, 2}, true, true, 255};
  SmartObjectLayer* smart = testing::add_smart(*doc, "S", {0, 0, 5, 5});
  History history;
  const std::uint64_t p = duplicate_layer(*doc, history, pixels->id, 10, -5, nullptr);
  const std::uint64_t s = duplicate_layer(*doc, history, smart->id, 10, -5, nullptr);
  const auto& moved = static_cast<const PixelLayer&>(*doc->layers.find(p));
  EXPECT_EQ(moved.bounds, (IRect{5, 20, 15, 30}));
  // The mask moves with its layer and is not clipped to the canvas, so its top may become -5.
  EXPECT_EQ(moved.mask->bounds, (IRect{-5, 10, -3, 12}));
  const auto& placed = static_cast<const SmartObjectLayer&>(*doc->layers.find(s));
  // At 144 dpi two pixels make one matrix unit: 10 * 72 / 144 = 5 across and -5 * 72 / 144 = -2.5
  // down. The bounds below stay in whole pixels.
  EXPECT_DOUBLE_EQ(placed.placement_matrix[4], 5.0);
  EXPECT_DOUBLE_EQ(placed.placement_matrix[5], -2.5);
  EXPECT_EQ(placed.placement_bounds, (IRect{-5, 10, 0, 15}));
}

// The copy keeps its 16-bit samples: commit would otherwise rebuild them
// from the 8-bit planes and lose the low bytes.
TEST(DuplicateLayer, keeps_the_low_bytes_of_16_bit_samples) {
  auto doc = testing::layered_doc(Mode::RGB, 4, 5, 16);
  PixelLayer* source = add_pixels(*doc, "deep", {0, 0, 4, 5}, {0, 0, 0}, 128);
  // The flat colour of 0 has low bytes of 0, which would survive even a lossy copy; the pattern
  // gives samples that can reveal the loss.
  testing::fill_pattern(*source, 3);
  History history;
  const std::uint64_t copy = duplicate_layer(*doc, history, source->id, "", nullptr);
  const auto& layer = static_cast<const PixelLayer&>(*doc->layers.find(copy));
  ASSERT_TRUE(layer.deep_planes_consistent());
  // Each plane holds 4 * 5 = 20 samples. They are compared against the source's 16-bit planes, not
  // its 8-bit ones, where a lost low byte could not be seen.
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_EQ(std::vector<std::uint16_t>(layer.deep_planes[k].data, layer.deep_planes[k].data + 20),
              std::vector<std::uint16_t>(source->deep_planes[k].data, source->deep_planes[k].data + 20));
}

TEST(DuplicateAllLayers, puts_each_root_copy_above_its_source) {
  auto doc = testing::layered_doc(Mode::RGB, 3, 3, 8, true);
  doc->layers.roots[0]->name = "A";
  add_pixels(*doc, "B", {0, 0, 1, 1}, {0, 0, 0});
  add_pixels(*doc, "C", {0, 0, 1, 1}, {0, 0, 0});
  History history;
  // The id returned is that of the topmost copy, which also becomes the active layer.
  const std::uint64_t last = duplicate_all_layers(*doc, history, nullptr);
  EXPECT_EQ(testing::names_of(doc->layers.roots),
            (std::vector<std::string>{"A", "A copy", "B", "B copy", "C", "C copy"}));
  EXPECT_EQ(doc->active_layer, last);
  EXPECT_EQ(doc->layers.find(last)->name, "C copy");
  // Three copies make one history step, so a single undo covers the whole command.
  EXPECT_EQ(history.labels(), std::vector<std::string>{"Duplicate All Layers"});
  auto indexed = testing::layered_doc(Mode::Indexed, 2, 2);
  std::string error;
  EXPECT_EQ(duplicate_all_layers(*indexed, history, &error), 0u);
  EXPECT_EQ(error, "Indexed documents hold a single Background layer; convert the mode first");
}

// Builds a document with a nested layer, a mask, an adjustment, an extra channel and document-wide
// data, copies it and compares the parts. It then edits the source to show that the two share no
// pixel storage.
TEST(CopyDocument, is_exact_and_independent_of_the_document_it_came_from) {
  for (std::int32_t depth : {8, 16}) {
    SCOPED_TRACE(depth);
    auto doc = testing::layered_doc(Mode::RGB, 5, 6, depth);
    GroupLayer* group = add_group(*doc, "Group");
    PixelLayer* inner = add_pixels(*doc, "Inner", {1, 1, 4, 5}, {10, 20, 30}, 128, group->id);
    testing::fill_pattern(*inner);
    LayerMask mask;
    mask.plane = Plane8::allocate(2, 2, 77);
    mask.bounds = {0, 0, 2, 2};
    inner->mask = std::move(mask);
    inner->opacity = 99;
    testing::add_adjustment(*doc, "Levels", "levels");
    AlphaChannel channel;
    channel.name = "Spot";
    channel.plane = Plane8::allocate(5, 6, 200);
    doc->alpha_channels.push_back(std::move(channel));
    doc->paths_svg = "<path d='M0 0'/>";
    doc->icc_profile = {1, 2, 3};
    doc->active_layer = inner->id;
    // Proxies edited without their twins: the copy must not pass them off as in step.
    auto& background = static_cast<PixelLayer&>(*doc->layers.roots[0]);
    // Flips the lowest bit of one 8-bit sample and leaves its 16-bit twin alone, which puts the
    // two out of step.
    if (depth == 16) background.planes[0].row(0)[0] ^= 1;
    // Recorded before copying and compared later, so the copy has to report the same answer as the
    // source, whichever it is.
    const bool background_in_step = background.deep_planes_consistent();

    std::unique_ptr<DivuzDocument> copy = copy_document(*doc);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->validate());
    // The serial tells the two documents apart, since their layer ids are the same.
    EXPECT_NE(copy->serial, doc->serial);
    ASSERT_EQ(copy->layers.roots.size(), doc->layers.roots.size());
    const auto& copied_background = static_cast<const PixelLayer&>(*copy->layers.roots[0]);
    EXPECT_TRUE(copied_background.background);
    EXPECT_FALSE(copied_background.alpha);
    EXPECT_EQ(copied_background.deep_planes_consistent(), background_in_step);
    const auto* copied_inner = static_cast<const PixelLayer*>(copy->layers.find(inner->id));
    ASSERT_TRUE(copied_inner);
    EXPECT_EQ(copy->layers.parent_of(inner->id)->id, group->id);
    EXPECT_EQ(copied_inner->opacity, 99);
    EXPECT_EQ(at(copied_inner->planes[1], 2, 3), at(inner->planes[1], 2, 3));
    ASSERT_TRUE(copied_inner->mask);
    EXPECT_EQ(at(copied_inner->mask->plane, 1, 1), 77);
    if (depth == 16) {
      EXPECT_EQ(copied_inner->deep_planes[2].row(1)[2], inner->deep_planes[2].row(1)[2]);
      EXPECT_TRUE(copied_inner->deep_planes_consistent());
    }
    EXPECT_EQ(copy->active_layer, inner->id);
    EXPECT_EQ(copy->layers.last_id, doc->layers.last_id);
    ASSERT_EQ(copy->alpha_channels.size(), 1u);
    EXPECT_EQ(at(copy->alpha_channels[0].plane, 4, 5), 200);
    EXPECT_EQ(copy->paths_svg, doc->paths_svg);
    EXPECT_EQ(copy->icc_profile, doc->icc_profile);

    // Later edits stay with the document.
    const std::uint8_t before = at(copied_inner->planes[0], 0, 0);
    // Adding one and wrapping at 255 gives a value that differs from the old one in any case, so
    // shared storage could not go unnoticed.
    inner->planes[0].fill(static_cast<std::uint8_t>(before + 1));
    doc->alpha_channels[0].plane.fill(1);
    EXPECT_EQ(at(copied_inner->planes[0], 0, 0), before);
    EXPECT_EQ(at(copy->alpha_channels[0].plane, 0, 0), 200);
  }
}

}  // namespace
}  // namespace photodoc::layer_ops
