// Compositing a chosen set of layers: the rest is hidden, the chosen
// layers' groups are made neutral, and everything comes back afterwards.
#include <gtest/gtest.h>

#include "raster-engine/document/group_layer.h"
#include "raster-engine/layers/layer_isolation.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_group;
using testing::add_pixels;

// Holds the settings that isolation may change on a layer of any kind. The pass-through flag
// belongs to groups alone and is compared separately.
struct Settings {
  bool visible;
  std::uint8_t opacity;
  bool clipped;
  LayerBlend blend;
  bool mask_enabled;
  bool operator==(const Settings&) const = default;
};

// A layer without a mask reads as having an enabled one, so both snapshots of it agree.
Settings settings_of(const Layer& layer) {
  return {layer.visible, layer.opacity, layer.clipToBelow, layer.blend, layer.mask ? layer.mask->enabled : true};
}

TEST(LayerIsolation, a_chosen_layer_in_a_group_shows_alone_and_everything_comes_back) {
  auto doc = testing::layered_doc(Mode::RGB, 4, 4);
  const IRect all{0, 0, 4, 4};
  PixelLayer* below = add_pixels(*doc, "below", all, {1, 2, 3});
  GroupLayer* group = add_group(*doc, "G");
  // These settings are moved away from neutral, so that both neutralising the group and putting it
  // back are visible.
  group->blend = kBlendMultiply;
  group->opacity = 100;
  group->clipToBelow = true;
  group->mask = LayerMask{};
  PixelLayer* sibling = add_pixels(*doc, "sibling", all, {4, 5, 6}, 255, group->id);
  PixelLayer* chosen = add_pixels(*doc, "L", all, {7, 8, 9}, 255, group->id);
  chosen->opacity = 50;
  chosen->blend = kBlendScreen;
  PixelLayer* above = add_pixels(*doc, "above", all, {9, 9, 9});

  // The positions matter below: 4 is the chosen layer, 2 its group, and 0, 1, 3 and 5 are the ones
  // that must be hidden.
  std::vector<Layer*> layers = {doc->layers.roots[0].get(), below, group, sibling, chosen, above};
  std::vector<Settings> before;
  for (Layer* layer : layers) before.push_back(settings_of(*layer));
  const bool pass_through_before = group->passThrough;
  {
    const std::set<std::uint64_t> ids = {chosen->id};
    // Isolation lasts as long as this object; its destructor puts the settings back at the closing
    // brace, before the final comparison.
    LayerIsolation isolation(doc->layers.roots, ids);
    EXPECT_TRUE(group->visible);
    EXPECT_EQ(settings_of(*group), (Settings{true, 255, false, kBlendNormal, false}));
    EXPECT_TRUE(group->passThrough);
    EXPECT_EQ(settings_of(*chosen), before[4]) << "the chosen layer keeps its own settings";
    for (Layer* hidden : {layers[0], layers[1], layers[3], layers[5]}) EXPECT_FALSE(hidden->visible) << hidden->name;
  }
  for (std::size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(settings_of(*layers[i]), before[i]) << layers[i]->name;
  EXPECT_EQ(group->passThrough, pass_through_before);
}

TEST(LayerIsolation, a_chosen_group_keeps_its_content_untouched) {
  auto doc = testing::layered_doc(Mode::RGB, 2, 2);
  GroupLayer* group = add_group(*doc, "G");
  PixelLayer* inner = add_pixels(*doc, "inner", IRect{0, 0, 2, 2}, {1, 1, 1}, 255, group->id);
  // Hidden beforehand, so an isolation that showed the group's content would be caught.
  inner->visible = false;
  const std::set<std::uint64_t> ids = {group->id};
  LayerIsolation isolation(doc->layers.roots, ids);
  EXPECT_TRUE(group->visible);
  EXPECT_FALSE(inner->visible) << "content of a chosen group is not touched";
  EXPECT_FALSE(doc->layers.roots[0]->visible);
  // Ends the isolation early. The destructor still runs at the end of the test, after the settings
  // are already back.
  isolation.restore();
  EXPECT_TRUE(doc->layers.roots[0]->visible);
}

}  // namespace
}  // namespace photodoc
