// The "liquify" filter through the filter driver: the mesh argument as the
// dialog commits it, on 8- and 16-bit layers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/filters/liquify_handler.h"
#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/kernels/liquify_mesh_file.h"
#include "raster-engine/tests/filter_scenes.h"

namespace photodoc::filters {
namespace {

using testing::bytes_of;
using testing::FilterScene;
using testing::LayerBytes;

// The mesh travels as base64 text under the string key "mesh", so a test that passes args runs the
// decoder as well as the warp.
FilterArgs mesh_args(const liquify::Mesh& mesh) {
  FilterArgs args;
  args.strings["mesh"] = liquify::mesh_to_base64(mesh);
  return args;
}

// Builds a mesh with two different dabs, one at the middle and one at a third of the way in: for
// 30 by 24 they sit at (15, 12) and (10, 8). It depends on its arguments alone, so repeated calls
// give equal meshes. EXPECT is used since gtest's ASSERT macros can't stand in a function that
// returns a value.
liquify::Mesh warped(int cols, int rows) {
  liquify::Mesh m;
  EXPECT_TRUE(liquify::mesh_alloc(cols, rows, &m, nullptr));
  liquify::apply_dab(m, {liquify::kForwardWarp, cols / 2.0f, rows / 2.0f, 3, 2, 1}, {20, 50, 100, 80});
  liquify::apply_dab(m, {liquify::kTwirlClockwise, cols / 3.0f, rows / 3.0f, 0, 0, 1}, {12, 50, 100, 100});
  return m;
}

TEST(LiquifyFilter, an_untouched_mesh_leaves_every_sample_byte_identical) {
  for (const int depth : {8, 16}) {
    // The scene takes rows before columns, while mesh_alloc takes columns first: 24 rows by 30
    // columns here is mesh_alloc(30, 24) below. Swapping one of them gives a mesh that doesn't fit
    // the layer.
    FilterScene scene(Mode::RGB, depth, 24, 30, true);
    liquify::Mesh m;
    ASSERT_TRUE(liquify::mesh_alloc(30, 24, &m, nullptr));
    // The freeze dab goes through apply_dab like a warping one, yet the bytes must stay equal, so
    // painting a mask alone may not shift or resample a pixel.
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
    // The document's depth alone wouldn't show a layer that had lost its 16-bit samples, so the
    // layer's own deep planes are checked too.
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
  // The effect holds the same encoded mesh as the commit's args.
  effect.blobs["mesh"] = args.strings.at("mesh");
  // Solarize sits at index 0 and liquify at 1. Only the second may go, and the order list must
  // then equal a fresh one for a single effect.
  scene.layer().filters = {testing::filter_effect("solarize", {}, false), effect};
  scene.layer().order = normalize_effect_order({}, 2);
  const LayerBytes before = bytes_of(scene.layer());

  // What the warp alone makes of the layer.
  FilterScene alone(Mode::RGB, 8, 24, 30, true);
  std::string error;
  ASSERT_TRUE(apply_filter(*alone.doc, alone.history, alone.id, "liquify", args, &error)) << error;

  // Equality with the scene that had no effects shows that the mesh is applied once to the stored
  // pixels, not a second time through the effect being removed.
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "liquify", args, &error)) << error;
  ASSERT_EQ(scene.history.steps.size(), 1u);
  EXPECT_EQ(scene.history.undo_label(), "Liquify");
  EXPECT_EQ(bytes_of(scene.layer()), bytes_of(alone.layer()));
  ASSERT_EQ(scene.layer().filters.size(), 1u);
  EXPECT_EQ(scene.layer().filters[0].id, "solarize");
  EXPECT_EQ(scene.layer().order, normalize_effect_order({}, 1));

  // A single undo has to bring back both the pixels and the removed effect, which would fail if
  // the removal were left out of the step.
  ASSERT_TRUE(scene.history.undo(*scene.doc));
  EXPECT_EQ(bytes_of(scene.layer()), before);
  EXPECT_EQ(scene.layer().filters.size(), 2u);
}

// Every plane, alpha too, comes out as the table's one-plane kernel makes it
// from the plane as it was: the commit's several-plane road changes no byte.
TEST(LiquifyFilter, the_commit_warps_each_plane_as_the_one_plane_kernel_does) {
  struct Case {
    Mode mode;
    bool transparent;
  };
  for (const Case& k : {Case{Mode::RGB, false}, Case{Mode::RGB, true}, Case{Mode::CMYK, true}, Case{Mode::Grayscale, true}}) {
    FilterScene scene(k.mode, 8, 24, 30, k.transparent);
    const FilterArgs args = mesh_args(warped(30, 24));
    const PixelLayer& layer = scene.layer();
    // These pointers are taken before the filter runs and read again afterwards, so the final loop
    // sees the new pixels through them. That relies on the filter keeping the same Plane8 objects
    // in the layer.
    std::vector<const Plane8*> planes;
    for (const Plane8& p : layer.planes) planes.push_back(&p);
    // Alpha goes last, so in a failure message from a transparent case the highest plane index
    // means alpha.
    if (layer.alpha && layer.alpha->has_data()) planes.push_back(&*layer.alpha);
    std::vector<Plane8> expected;
    for (const Plane8* p : planes) {
      // The expected planes must be made before apply_filter, which changes the sources. Each view
      // of expected.back() is used before the next push_back, as growing the vector may move its
      // elements.
      expected.push_back(Plane8::allocate(24, 30));
      std::string error;
      ASSERT_TRUE(fast::liquify_handler8(fast::to_view(*p), fast::to_view(expected.back()), {0, 0, 24, 30}, args,
                                         *find_filter("liquify"), &error))
          << error;
    }
    std::string error;
    ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "liquify", args, &error)) << error;
    ASSERT_EQ(planes.size(), expected.size());
    for (std::size_t i = 0; i < planes.size(); ++i)
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x)
          ASSERT_EQ(planes[i]->row(y)[x], expected[i].row(y)[x])
              << "mode " << static_cast<int>(k.mode) << " plane " << i << " at " << x << "," << y;
  }
}

// A transparent layer's shape moves with its colour.
TEST(LiquifyFilter, a_transparent_layers_alpha_moves_with_its_pixels) {
  FilterScene scene(Mode::RGB, 8, 24, 30, true);
  PixelLayer& layer = scene.layer();
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool square = x >= 12 && x < 18 && y >= 8 && y < 14;
      layer.alpha->row(y)[x] = square ? 255 : 0;
      layer.planes[0].row(y)[x] = square ? 200 : 10;
    }
  liquify::Mesh m;
  ASSERT_TRUE(liquify::mesh_alloc(30, 24, &m, nullptr));
  // Every pixel reads 4 to its right: the square moves 4 to the left.
  std::fill(m.dx.begin(), m.dx.end(), 4.0f);
  std::string error;
  ASSERT_TRUE(apply_filter(*scene.doc, scene.history, scene.id, "liquify", mesh_args(m), &error)) << error;
  // The border is left out: the last column checked, 23, reads column 27, still inside the 30
  // columns, so how the edge is handled plays no part.
  for (int y = 2; y < 22; ++y)
    for (int x = 2; x < 24; ++x) {
      // The square began at columns 12 to 17. Column 8 now reads 12 and column 13 reads 17, while
      // 14 reads 18, just outside; the rows don't move.
      const bool square = x >= 8 && x < 14 && y >= 8 && y < 14;
      EXPECT_EQ(layer.alpha->row(y)[x], square ? 255 : 0) << x << "," << y;
      EXPECT_EQ(layer.planes[0].row(y)[x], square ? 200 : 10) << x << "," << y;
    }
}

}  // namespace
}  // namespace photodoc::filters
