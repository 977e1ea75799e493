/*
 * Checks the "liquify" row of the filter table, which receives its mesh as base64 text in a string
 * argument. Each test calls run_fast_kernel and looks at one outcome: a plain copy when there is
 * nothing to warp, a refusal when the text does not decode, or a remap through the mesh's field.
 * The warped result is compared with remap_plane_u8 run on the mesh that was never encoded, so the
 * text form must not alter the warp.
 */
#include "raster-engine/filters/liquify_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/kernels/liquify_mesh_file.h"
#include "raster-engine/kernels/remap.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

filters::FilterArgs mesh_args(const std::string& text) {
  filters::FilterArgs args;
  args.strings["mesh"] = text;
  return args;
}

// 30 rows by 40 columns, which matches mesh_alloc(40, 30), where the columns come first.
Plane8T picture() {
  Plane8T p(30, 40);
  p.fill([](int y, int x) { return static_cast<std::uint8_t>(testing::busy_sample(y, x)); });
  return p;
}

TEST(LiquifyFilterRow, no_mesh_or_an_identity_mesh_leaves_pixels_byte_identical) {
  liquify::Mesh identity;
  ASSERT_TRUE(liquify::mesh_alloc(40, 30, &identity, nullptr));
  identity.freeze[17] = 1;  // freeze alone does not warp
  const filters::FilterSpec& spec = *filters::find_filter("liquify");
  // Three ways to have no warp: the argument missing, an empty text, and a real encoded mesh
  // without displacements.
  for (const filters::FilterArgs& args :
       {filters::FilterArgs{}, mesh_args(""), mesh_args(liquify::mesh_to_base64(identity))}) {
    // The destination covers only the rect, so its pixel (0, 0) is source pixel (5, 5). The fill
    // of 7 would show up where nothing was written.
    Plane8T src = picture(), dst(20, 30, 7);
    std::string error;
    ASSERT_TRUE(run_fast_kernel("liquify", src.view(), dst.view(), {5, 5, 25, 35}, args, spec, &error)) << error;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) ASSERT_EQ(dst.at(y, x), src.at(y + 5, x + 5));
  }
}

TEST(LiquifyFilterRow, a_mesh_that_does_not_decode_fails_and_writes_nothing) {
  const filters::FilterSpec& spec = *filters::find_filter("liquify");
  // The second text is valid base64 but holds just four bytes, so it passes the first check and
  // fails on the file's length.
  struct Case {
    std::string text, message;
  } cases[] = {
      {"not base64!", "liquify: the mesh argument is not base64"},
      {"S0ZPTw==", "liquify: not a mesh file (too short)"},
  };
  for (const Case& c : cases) {
    Plane8T src = picture(), dst(30, 40, 7);
    std::string error;
    EXPECT_FALSE(run_fast_kernel("liquify", src.view(), dst.view(), {0, 0, 30, 40}, mesh_args(c.text), spec, &error));
    EXPECT_EQ(error, c.message);
    // The fill value must survive in the whole destination.
    EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(30 * 40, 7));
  }
}

TEST(LiquifyFilterRow, a_warped_mesh_remaps_the_rect_by_its_field) {
  liquify::Mesh m;
  ASSERT_TRUE(liquify::mesh_alloc(40, 30, &m, nullptr));
  liquify::apply_dab(m, {liquify::kForwardWarp, 20, 15, 4, 1, 1}, {20, 50, 100, 80});
  // If the dab had left the mesh at identity, the comparison below would hold without any
  // remapping.
  ASSERT_FALSE(liquify::mesh_is_identity(m));
  Plane8T src = picture(), ours(30, 40), expected(30, 40);
  std::string error;
  ASSERT_TRUE(run_fast_kernel("liquify", src.view(), ours.view(), {0, 0, 30, 40},
                              mesh_args(liquify::mesh_to_base64(m)), *filters::find_filter("liquify"), &error))
      << error;
  ASSERT_TRUE(remap_plane_u8(src.view(), expected.view(), {0, 0, 30, 40}, liquify::field_of(m),
                             liquify::field_options(), &error));
  EXPECT_EQ(ours.pixels(), expected.pixels());
  // Both sides could agree on an unwarped picture; this rules that out.
  EXPECT_NE(ours.pixels(), src.pixels());
}

}  // namespace
}  // namespace photodoc::fast
