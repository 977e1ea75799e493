/*
 * Exercises the operations that add pixel and adjustment layers and edit adjustment parameters, on
 * small documents built by the shared fixtures. Each operation takes the document and its History:
 * on success it changes the layer tree and records a step, and on refusal it returns 0 or false
 * with a sentence in the error string. Position 0 leaves the placement to the active layer, which
 * the new layer then replaces as the active one. Undo is used to check that a step also carries
 * the selection and the old parameters.
 */
#include "raster-engine/layers/new_layers.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_group;
using testing::add_pixels;
using testing::at;

TEST(NewLayer, names_layers_in_turn_and_makes_them_active) {
  auto doc = testing::layered_doc(Mode::CMYK, 6, 5);
  History history;
  // An empty name asks for the next free "Layer N", and the `true` asks for a transparent layer.
  const std::uint64_t first = new_layer(*doc, history, "", 0, true, nullptr);
  const std::uint64_t second = new_layer(*doc, history, "", 0, false, nullptr);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(testing::names_of(doc->layers.roots), (std::vector<std::string>{"Background", "Layer 1", "Layer 2"}));
  EXPECT_EQ(doc->active_layer, second);
  const auto& transparent = static_cast<const PixelLayer&>(*doc->layers.find(first));
  const auto& white = static_cast<const PixelLayer&>(*doc->layers.find(second));
  EXPECT_EQ(transparent.planes.size(), 4u);
  EXPECT_EQ(at(*transparent.alpha, 5, 4), 0);
  // White in CMYK is 255 in the black plane too, so these planes store no ink as 255 and not as 0.
  EXPECT_EQ(at(white.planes[3], 0, 0), 255);
  EXPECT_EQ(at(*white.alpha, 0, 0), 255);
  EXPECT_EQ(history.labels(), (std::vector<std::string>{"New Layer", "New Layer"}));
}

TEST(NewLayer, goes_inside_an_active_group_and_above_an_active_layer_in_one) {
  auto doc = testing::layered_doc(Mode::Lab, 3, 3);
  History history;
  GroupLayer* group = add_group(*doc, "G");
  PixelLayer* inner = add_pixels(*doc, "inner", {0, 0, 1, 1}, {0, 0, 0}, 255, group->id);
  add_pixels(*doc, "inner top", {0, 0, 1, 1}, {0, 0, 0}, 255, group->id);
  // new_layer makes its result active, so the active layer has to be set again before each call.
  doc->active_layer = group->id;
  new_layer(*doc, history, "on top", 0, false, nullptr);
  doc->active_layer = inner->id;
  new_layer(*doc, history, "above inner", 0, false, nullptr);
  // Children are listed from the bottom up. An active group takes the new layer as its topmost
  // child; an active layer gets it directly above itself, here between "inner" and "inner top".
  EXPECT_EQ(testing::names_of(group->children),
            (std::vector<std::string>{"inner", "above inner", "inner top", "on top"}));
  const auto& white = static_cast<const PixelLayer&>(*group->children[1]);
  EXPECT_EQ(at(white.planes[0], 0, 0), 255);
  // Lab white is full lightness with the colour axis at its neutral middle, 128; filling every
  // plane with 255 would give a strong tint.
  EXPECT_EQ(at(white.planes[1], 0, 0), 128);
}

TEST(NewLayer, refuses_while_a_step_is_open_and_in_single_layer_modes) {
  auto doc = testing::layered_doc(Mode::RGB, 3, 3);
  History history;
  history.begin("Other");
  std::string error;
  EXPECT_EQ(new_layer(*doc, history, "", 0, true, &error), 0u);
  EXPECT_EQ(error, "a History step is already open");
  // Without this the open step would still be there, and the next refusal could not be put down to
  // the Bitmap mode.
  history.drop_open_step();
  auto bitmap = testing::layered_doc(Mode::Bitmap, 3, 3);
  EXPECT_EQ(new_layer(*bitmap, history, "", 0, true, &error), 0u);
  EXPECT_EQ(error, "Bitmap documents hold a single Background layer; convert the mode first");
}

TEST(AddPixelLayer, checks_bounds_plane_counts_and_sizes_in_order) {
  auto planes = [](int count, std::int32_t rows, std::int32_t cols) {
    std::vector<Plane8> out;
    for (int i = 0; i < count; ++i) out.push_back(Plane8::allocate(rows, cols, 9));
    return out;
  };
  struct Case {
    Mode mode;
    int count;
    IRect bounds;
    std::int32_t rows, cols, alpha_rows;
    const char* error;
  };
  // An alpha_rows of -1 means no alpha plane. The second case has both empty bounds and planes of
  // the wrong size, and the bounds are reported, so they are checked first. Multichannel takes two
  // planes but not none. The last case starts at -1, -1, off the canvas, and is accepted.
  const Case cases[] = {
      {Mode::Grayscale, 3, {0, 0, 2, 2}, 2, 2, -1, "wrong number of colour planes for a Grayscale document"},
      {Mode::RGB, 3, {10, 10, 10, 50}, 9, 9, -1, "empty layer bounds"},
      {Mode::RGB, 3, {0, 0, 2, 3}, 2, 2, -1, "colour plane size does not match the bounds"},
      {Mode::RGB, 3, {0, 0, 2, 3}, 2, 3, 1, "alpha plane size does not match the bounds"},
      {Mode::Multichannel, 0, {0, 0, 2, 2}, 2, 2, -1, "wrong number of colour planes for a Multichannel document"},
      {Mode::Multichannel, 2, {0, 0, 2, 2}, 2, 2, 2, ""},
      {Mode::RGB, 3, {-1, -1, 1, 2}, 2, 3, 2, ""},
  };
  for (const Case& c : cases) {
    auto doc = testing::layered_doc(c.mode, 4, 4);
    History history;
    std::optional<Plane8> alpha;
    if (c.alpha_rows >= 0) alpha = Plane8::allocate(c.alpha_rows, c.cols, 7);
    std::string error;
    const std::uint64_t id =
        add_pixel_layer(*doc, history, "", planes(c.count, c.rows, c.cols), std::move(alpha), c.bounds, 0, "Place", &error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(id != 0, *c.error == '\0');
    // The bounds are kept as given and are not clipped to the 4 by 4 canvas.
    if (id != 0) EXPECT_EQ(static_cast<PixelLayer*>(doc->layers.find(id))->bounds, c.bounds);
  }
}

TEST(AddPixelLayer, gives_the_layer_twins_in_16_bit_documents) {
  auto doc = testing::layered_doc(Mode::RGB, 2, 2, 16);
  History history;
  std::vector<Plane8> planes;
  for (int i = 0; i < 3; ++i) planes.push_back(Plane8::allocate(2, 2, static_cast<std::uint8_t>(10 * i + 1)));
  const std::uint64_t id = add_pixel_layer(*doc, history, "Raw", std::move(planes), std::nullopt, {0, 0, 2, 2}, 0,
                                           "Develop", nullptr);
  const auto& layer = static_cast<const PixelLayer&>(*doc->layers.find(id));
  ASSERT_TRUE(layer.deep_planes_consistent());
  // The 8-bit samples are widened by 257, which takes 255 to 65535 exactly. The third plane was
  // filled with 10 * 2 + 1 = 21, so its twin holds 5397.
  EXPECT_EQ(layer.deep_planes[2].row(1)[1], 21 * 257);
}

TEST(NewAdjustmentLayer, names_from_the_kind_and_takes_the_selection_as_mask) {
  auto doc = testing::layered_doc(Mode::RGB, 6, 6);
  History history;
  doc->selection.bounds = {4, 4, 9, 9};  // reaches past the canvas
  const std::uint64_t id = new_adjustment_layer(*doc, history, "hue-saturation", {1, 2}, "", 0,
                                                "New Adjustment Layer", nullptr);
  const Layer& layer = *doc->layers.find(id);
  EXPECT_EQ(layer.name, "Hue/Saturation 1");
  ASSERT_TRUE(layer.mask);
  // The mask covers the canvas, not the selection's own rectangle: rows and columns 4 and 5 are
  // 255, the rest 0, and the part of the selection beyond 6 is dropped.
  EXPECT_EQ(layer.mask->bounds, (IRect{0, 0, 6, 6}));
  EXPECT_EQ(at(layer.mask->plane, 5, 5), 255);
  EXPECT_EQ(at(layer.mask->plane, 3, 5), 0);
  EXPECT_EQ(layer.mask->default_value, 0);
  // Making the mask uses up the selection, so the same step has to restore it on undo.
  EXPECT_TRUE(doc->selection.bounds.empty());
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(doc->selection.bounds, (IRect{4, 4, 9, 9}));
  EXPECT_EQ(doc->layers.find(id), nullptr);
  // This kind has no display name of its own here, so the layers are numbered under the general
  // word "Adjustment".
  new_adjustment_layer(*doc, history, "vibrance", {}, "", 0, "New Adjustment Layer", nullptr);
  new_adjustment_layer(*doc, history, "vibrance", {}, "", 0, "New Adjustment Layer", nullptr);
  EXPECT_EQ(testing::names_of(doc->layers.roots),
            (std::vector<std::string>{"Background", "Adjustment 1", "Adjustment 2"}));
}

TEST(UpdateAdjustmentLayer, keeps_the_kind_when_empty_and_skips_unchanged_parameters) {
  auto doc = testing::layered_doc(Mode::RGB, 2, 2);
  History history;
  AdjustmentLayer* layer = testing::add_adjustment(*doc, "Levels 1", "levels");
  // The bytes equal what the fixture layer already holds, so the call succeeds but records no
  // step.
  EXPECT_TRUE(update_adjustment_layer(*doc, history, layer->id, "", {1, 2, 3}, "Levels", nullptr));
  EXPECT_TRUE(history.steps.empty());
  EXPECT_TRUE(update_adjustment_layer(*doc, history, layer->id, "", {4}, "Levels", nullptr));
  EXPECT_EQ(layer->adjustment_kind, "levels");
  EXPECT_EQ(layer->params, std::vector<std::uint8_t>{4});
  std::string error;
  EXPECT_FALSE(update_adjustment_layer(*doc, history, doc->layers.roots[0]->id, "", {}, "Levels", &error));
  EXPECT_EQ(error, "that layer is not an adjustment layer");
  // This takes back the change to {4}, which shows that neither the unchanged update nor the
  // refused one left a step. The layer object survives the undo, so the pointer can still be read.
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(layer->params, (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace photodoc::layer_ops
