/*
 * Exercises turning a layer into the Background and back, with the document's state captured as a
 * string around each edit. A successful conversion must be one history step: a single undo
 * restores the earlier string exactly, and in the first test a redo brings back the later one.
 * Refusals are told apart by their error text, and the refused background_from_layer calls must
 * leave the history empty.
 */
#include "raster-engine/layers/background_conversions.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_group;
using testing::add_pixels;
using testing::at;

std::string state(const DivuzDocument& doc) { return testing::DocumentState::of(doc); }

TEST(BackgroundFromLayer, a_half_transparent_grouped_layer_becomes_an_opaque_bottom_background) {
  auto doc = testing::layered_doc(Mode::RGB, 2, 3, 8, true);
  History history;
  doc->layers.find(doc->layers.roots[0]->id)->name = "Base";
  GroupLayer* group = add_group(*doc, "G");
  // The ink covers only part of the 2 x 3 canvas, so the result needs both blended pixels and
  // plain white ones.
  PixelLayer* layer = add_pixels(*doc, "Ink", {0, 0, 1, 2}, {0, 0, 0}, 255, group->id);
  layer->opacity = 128;
  layer->mask.emplace();
  layer->mask->bounds = {0, 0, 2, 3};
  // A mask of 255 throughout hides nothing, so the 127 expected below comes from the opacity
  // alone: 255 * (255 - 128) / 255. The mask must still be gone afterwards.
  layer->mask->plane = Plane8::allocate(2, 3, 255);
  const std::uint64_t id = layer->id;
  const std::string before = state(*doc);
  ASSERT_TRUE(background_from_layer(*doc, history, id, nullptr));
  const std::string after = state(*doc);
  auto& bg = static_cast<PixelLayer&>(*doc->layers.roots[0]);
  // The layer keeps its id while moving out of the group to the bottom of the root list.
  EXPECT_EQ(bg.id, id);
  EXPECT_TRUE(bg.background);
  EXPECT_EQ(bg.name, "Background");
  EXPECT_EQ(bg.opacity, 255);
  EXPECT_FALSE(bg.mask.has_value());
  EXPECT_FALSE(bg.alpha.has_value());
  EXPECT_EQ(bg.bounds, (IRect{0, 0, 2, 3}));
  EXPECT_EQ(at(bg.planes[0], 0, 0), 127);  // black at half opacity over white
  EXPECT_EQ(at(bg.planes[0], 1, 2), 255);
  EXPECT_EQ(doc->active_layer, id);
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(state(*doc), before);
  ASSERT_TRUE(history.redo(*doc));
  EXPECT_EQ(state(*doc), after);
}

TEST(BackgroundFromLayer, refuses_in_order_and_changes_nothing) {
  testing::SampleTree t;
  std::string error;
  // A hidden Background still counts as one.
  t.doc->layers.find(t.bg)->visible = false;
  EXPECT_FALSE(background_from_layer(*t.doc, t.history, t.a, &error));
  EXPECT_EQ(error, "the document already has a Background");
  // The document has a Background here too, yet this call and the next get their own messages, so
  // those checks come before the general one.
  EXPECT_FALSE(background_from_layer(*t.doc, t.history, t.bg, &error));
  EXPECT_EQ(error, "'Background' already is the Background");
  EXPECT_FALSE(background_from_layer(*t.doc, t.history, t.g, &error));
  EXPECT_EQ(error, "'G' is not a pixel layer");
  EXPECT_TRUE(t.history.steps.empty());
}

TEST(LayerFromBackground, names_the_layer_and_gives_it_an_opaque_alpha_plane_in_one_undoable_step) {
  struct Case {
    std::string name;
    const char* expected;
    int depth;
  };
  // An empty name asks for the default, "Layer 0".
  const Case cases[] = {{"", "Layer 0", 8}, {"Paper", "Paper", 8}, {"", "Layer 0", 16}};
  for (const Case& c : cases) {
    auto doc = testing::layered_doc(Mode::Grayscale, 2, 2, c.depth);
    History history;
    const std::uint64_t id = doc->layers.roots[0]->id;
    const std::string before = state(*doc);
    ASSERT_TRUE(layer_from_background(*doc, history, id, c.name, nullptr));
    auto& layer = static_cast<PixelLayer&>(*doc->layers.roots[0]);
    EXPECT_EQ(layer.name, c.expected);
    EXPECT_FALSE(layer.background);
    ASSERT_TRUE(layer.alpha.has_value());
    EXPECT_EQ(at(*layer.alpha, 1, 1), 255);
    // Deep documents carry a second alpha plane, whose opaque value is 65535 where the 8-bit plane
    // has 255.
    if (c.depth == 16) EXPECT_EQ(layer.deep_alpha->row(1)[1], 65535);
    ASSERT_TRUE(history.undo(*doc));
    EXPECT_EQ(state(*doc), before);
  }
  // Indexed mode is refused even though the document has a Background to convert.
  auto indexed = testing::layered_doc(Mode::Indexed, 2, 2);
  History history;
  std::string error;
  EXPECT_FALSE(layer_from_background(*indexed, history, indexed->layers.roots[0]->id, "", &error));
  EXPECT_EQ(error, "Indexed documents hold a single Background layer; convert the mode first");
}

}  // namespace
}  // namespace photodoc::layer_ops
