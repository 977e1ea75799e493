/*
 * Checks frequency separation, which splits the active layer into a blurred Low layer and a Linear
 * Light High layer inside a new group. The tests build a FilterScene, run the operation on its
 * document and history, and look up the halves by the returned group id, where 0 means refusal.
 * Expected Low planes come from calling the blur or median kernel directly on the same source, or
 * from a second run with another radius. The High plane is checked by putting the source back
 * together from both halves.
 */
#include "raster-engine/layers/frequency_separation.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster-engine/document/group_layer.h"
#include "raster-engine/kernels/gaussian_blur.h"
#include "raster-engine/kernels/rank_filter.h"
#include "raster-engine/tests/filter_scenes.h"

namespace photodoc::filters {
namespace {

using testing::FilterScene;

// Borrowed pointers into the document's layer tree, so they must not be used after an undo has
// removed the group.
struct Halves {
  const GroupLayer* group = nullptr;
  const PixelLayer* low = nullptr;
  const PixelLayer* high = nullptr;
};

// An id that names no group leaves all three pointers null, and a group without exactly two
// children sets the group alone, so callers test low and high first. Child 0 is taken as Low and
// child 1 as High, an order the first test confirms by name.
Halves halves(FilterScene& scene, std::uint64_t group_id) {
  Halves h;
  const Layer* g = scene.doc->layers.find(group_id);
  if (g == nullptr || !g->is_group()) return h;
  h.group = static_cast<const GroupLayer*>(g);
  if (h.group->children.size() != 2) return h;
  h.low = static_cast<const PixelLayer*>(h.group->children[0].get());
  h.high = static_cast<const PixelLayer*>(h.group->children[1].get());
  return h;
}

// Copies cols samples from each row in turn, so anything a row holds beyond its last column stays
// out of the comparison.
std::vector<std::uint8_t> plane_bytes(const Plane8& p) {
  std::vector<std::uint8_t> v;
  for (int y = 0; y < p.rows; ++y) v.insert(v.end(), p.row(y), p.row(y) + p.cols);
  return v;
}

// Runs on a fresh scene each time and returns plane 1 of the Low half. Comparing two calls is
// meaningful because scenes built with equal arguments hold equal samples.
std::vector<std::uint8_t> low_of(double radius, int method) {
  FilterScene scene(Mode::RGB, 8, 24, 20, false);
  std::string error;
  const std::uint64_t id = layer_ops::frequency_separation(*scene.doc, scene.history, radius, method, &error);
  EXPECT_NE(id, 0u) << error;
  const Halves h = halves(scene, id);
  return h.low ? plane_bytes(h.low->planes[1]) : std::vector<std::uint8_t>{};
}

TEST(FrequencySeparation, low_and_high_give_back_the_source_in_a_group_above_it) {
  FilterScene scene(Mode::RGB, 8, 30, 26, true);
  const std::uint64_t source = scene.id;
  const std::vector<std::uint8_t> before = plane_bytes(scene.layer().planes[0]);
  std::string error;
  const std::uint64_t id = layer_ops::frequency_separation(*scene.doc, scene.history, 4, 0, &error);
  ASSERT_NE(id, 0u) << error;
  const Halves h = halves(scene, id);
  ASSERT_TRUE(h.low && h.high);
  EXPECT_EQ(h.group->name, "Frequency Separation");
  EXPECT_FALSE(h.group->passThrough);
  EXPECT_EQ(h.low->name, "Low");
  EXPECT_EQ(h.high->name, "High");
  EXPECT_EQ(h.low->blend, kBlendNormal);
  EXPECT_EQ(h.high->blend, kBlendLinearLight);
  EXPECT_EQ(scene.doc->active_layer, h.high->id);
  // Ids show the order of creation: Low, then High, then the group around them.
  EXPECT_LT(h.low->id, h.high->id);
  EXPECT_LT(h.high->id, id);
  EXPECT_EQ(scene.doc->layers.index_of(id), scene.doc->layers.index_of(source) + 1);
  EXPECT_EQ(plane_bytes(scene.layer().planes[0]), before);
  ASSERT_TRUE(h.low->alpha && h.high->alpha);
  EXPECT_EQ(plane_bytes(*h.low->alpha), plane_bytes(*scene.layer().alpha));
  for (std::size_t p = 0; p < 3; ++p)
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 26; ++x) {
        // Linear Light adds twice the High sample minus 255 to the Low one. High stores a halved
        // difference, so an odd step can lose one: source 100 over Low 120 with High 117 gives 120
        // + 234 - 255 = 99.
        const int back = h.low->planes[p].row(y)[x] + 2 * h.high->planes[p].row(y)[x] - 255;
        const int src = scene.layer().planes[p].row(y)[x];
        ASSERT_TRUE(back == src || back == src - 1) << p << " @" << y << "," << x;
      }
  // A second run finds the name taken; one undo takes the group away.
  const std::uint64_t again = layer_ops::frequency_separation(*scene.doc, scene.history, 4, 0, &error);
  EXPECT_EQ(halves(scene, again).group->name, "Frequency Separation 1");
  // Each run is one history step, so two undos are needed to get back to the source as active
  // layer.
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  EXPECT_EQ(scene.doc->layers.find(id), nullptr);
  EXPECT_EQ(scene.doc->active_layer, source);
}

TEST(FrequencySeparation, radius_is_limited_and_the_median_rounds_it) {
  EXPECT_EQ(low_of(0.5, 0), low_of(1, 0));
  EXPECT_EQ(low_of(100, 0), low_of(30, 0));
  FilterScene scene(Mode::RGB, 8, 24, 20, false);
  Plane8 want = Plane8::allocate(24, 20);
  Plane8& g = scene.layer().planes[1];
  // The expected median uses radius 8, which is what 7.6 has to round to for the comparison below
  // to hold.
  ASSERT_TRUE(fast::rank_filter_u8(fast::to_view(g), fast::to_view(want), {0, 0, 24, 20}, 8,
                                   fast::RankShape::square, fast::RankStat::median, nullptr));
  EXPECT_EQ(low_of(7.6, 1), plane_bytes(want));
  EXPECT_NE(low_of(7.6, 1), low_of(7.6, 0));
}

TEST(FrequencySeparation, sixteen_bit_halves_come_from_the_sixteen_bit_planes) {
  FilterScene scene(Mode::RGB, 16, 20, 22, false);
  const Plane16& twin = scene.layer().deep_planes[2];
  // Blurred from the 16-bit plane before the operation runs, at the same radius of 3.
  Plane16 want = Plane16::allocate(20, 22);
  ASSERT_TRUE((fast::gaussian_blur_impl<fast::View16, unsigned int>(fast::to_view(twin), fast::to_view(want),
                                                                    {0, 0, 20, 22}, 3, nullptr)));
  std::string error;
  const std::uint64_t id = layer_ops::frequency_separation(*scene.doc, scene.history, 3, 0, &error);
  ASSERT_NE(id, 0u) << error;
  const Halves h = halves(scene, id);
  ASSERT_TRUE(h.low && h.low->deep_planes.size() == 3 && h.high->deep_planes.size() == 3);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 22; ++x) {
      ASSERT_EQ(h.low->deep_planes[2].row(y)[x], want.row(y)[x]);
      const int back = h.low->deep_planes[2].row(y)[x] + 2 * h.high->deep_planes[2].row(y)[x] - 65535;
      ASSERT_TRUE(back == twin.row(y)[x] || back == twin.row(y)[x] - 1);
      // The 8-bit plane of a deep layer is the high byte of its 16-bit twin, so 0x1234 must show
      // as 0x12.
      ASSERT_EQ(h.low->planes[2].row(y)[x], h.low->deep_planes[2].row(y)[x] >> 8);
    }
}

TEST(FrequencySeparation, refusals_leave_the_document_alone) {
  FilterScene indexed(Mode::Indexed, 8, 8, 8, false);
  std::string error;
  EXPECT_EQ(layer_ops::frequency_separation(*indexed.doc, indexed.history, 4, 0, &error), 0u);
  EXPECT_EQ(error, "Frequency Separation is not available in Bitmap or Indexed Color mode.");
  FilterScene rgb(Mode::RGB, 8, 8, 8, false);
  rgb.doc->active_layer = 0;
  EXPECT_EQ(layer_ops::frequency_separation(*rgb.doc, rgb.history, 4, 0, &error), 0u);
  EXPECT_EQ(error, "The active layer has no pixels.");
  // The single root layer is still alone, so no empty group was left behind by the refusal.
  EXPECT_EQ(rgb.doc->layers.roots.size(), 1u);
}

}  // namespace
}  // namespace photodoc::filters
