// The "liquify" filter through the filter driver: the mesh argument as the
// dialog commits it, on 8- and 16-bit layers.

#include <gtest/gtest.h>

#include <string>

#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/kernels/liquify_mesh_file.h"
#include "raster-engine/tests/filter_scenes.h"

namespace photodoc::filters {
namespace {

using testing::bytes_of;
using testing::FilterScene;
using testing::LayerBytes;

FilterArgs mesh_args(const liquify::Mesh& mesh) {
  FilterArgs args;
  args.strings["mesh"] = liquify::mesh_to_base64(mesh);
  return args;
}

liquify::Mesh warped(int cols, int rows) {
  liquify::Mesh m;
  EXPECT_TRUE(liquify::mesh_alloc(cols, rows, &m, nullptr));
  liquify::apply_dab(m, {liquify::kForwardWarp, cols / 2.0f, rows / 2.0f, 3, 2, 1}, {20, 50, 100, 80});
  liquify::apply_dab(m, {liquify::kTwirlClockwise, cols / 3.0f, rows / 3.0f, 0, 0, 1}, {12, 50, 100, 100});
  return m;
}

TEST(LiquifyFilter, an_untouched_mesh_leaves_every_sample_byte_identical) {
  for (const int depth : {8, 16}) {
    FilterScene scene(Mode::RGB, depth, 24, 30, true);
    liquify::Mesh m;
    ASSERT_TRUE(liquify::mesh_alloc(30, 24, &m, nullptr));
    liquify::apply_dab(m, {liquify::kFreezeMask, 10, 10, 0, 0, 1}, {10, 50, 100, 80});
    const LayerBytes before = bytes_of(scene.layer());
    std::string error;
    ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "liquify", mesh_args(m), &error)) << error;
    EXPECT_EQ(bytes_of(scene.layer()), before) << depth;
  }
}

TEST(LiquifyFilter, a_warp_is_one_step_and_a_16_bit_layer_stays_16_bit) {
  for (const int depth : {8, 16}) {
    FilterScene scene(Mode::RGB, depth, 24, 30, true);
    const LayerBytes before = bytes_of(scene.layer());
    std::string error;
    ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "liquify", mesh_args(warped(30, 24)), &error))
        << error;
    EXPECT_EQ(scene.history.steps.size(), 1u);
    EXPECT_NE(bytes_of(scene.layer()), before);
    EXPECT_EQ(scene.doc->depth, depth);
    if (depth == 16) {
      EXPECT_TRUE(scene.layer().has_deep_planes());
      EXPECT_TRUE(scene.layer().deep_planes_consistent());
    }
  }
}

TEST(LiquifyFilter, committing_into_pixels_removes_a_liquify_effect_in_the_same_step) {
  FilterScene scene(Mode::RGB, 8, 24, 30, true);
  const FilterArgs args = mesh_args(warped(30, 24));
  FilterEffect effect = testing::filter_effect("liquify");
  effect.blobs["mesh"] = args.strings.at("mesh");
  scene.layer().filters = {testing::filter_effect("solarize", {}, false), effect};
  scene.layer().order = normalize_effect_order({}, 2);
  const LayerBytes before = bytes_of(scene.layer());

  // What the warp alone makes of the layer.
  FilterScene alone(Mode::RGB, 8, 24, 30, true);
  std::string error;
  ASSERT_TRUE(apply_filter(*alone.doc, alone.history, alone.id, "liquify", args, &error)) << error;

  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "liquify", args, &error)) << error;
  ASSERT_EQ(scene.history.steps.size(), 1u);
  EXPECT_EQ(scene.history.undo_label(), "Liquify");
  EXPECT_EQ(bytes_of(scene.layer()), bytes_of(alone.layer()));
  ASSERT_EQ(scene.layer().filters.size(), 1u);
  EXPECT_EQ(scene.layer().filters[0].id, "solarize");
  EXPECT_EQ(scene.layer().order, normalize_effect_order({}, 1));

  ASSERT_TRUE(scene.history.undo(*scene.doc));
  EXPECT_EQ(bytes_of(scene.layer()), before);
  EXPECT_EQ(scene.layer().filters.size(), 2u);
}

}  // namespace
}  // namespace photodoc::filters
