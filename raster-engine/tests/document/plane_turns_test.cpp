/*
 * Checks quarter, half and free-angle turns, flips and rectangle placement on small planes and
 * layers, with angles in tenths of a degree, so 900 is a clockwise quarter. Single planes come
 * first, filled so that a sample shows where it came from. Layers follow, where colour, alpha and
 * 16-bit twins have to move together, and last a twin that is resized, turned and flipped in one
 * call.
 */
#include "raster-engine/geometry/plane_turns.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster-engine/geometry/rotation_maps.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::geometry_ops {
namespace {

using testing::busy_sample;

// The value 10y + x names its own position while cols is at most 10: in the 3 x 5 plane, 24 can
// only be row 2, column 4. Wider planes repeat values, and the sum has to stay within 255.
Plane8 numbered(std::int32_t rows, std::int32_t cols) {
  Plane8 plane = Plane8::allocate(rows, cols);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) plane.row(y)[x] = static_cast<std::uint8_t>(10 * y + x);
  return plane;
}

std::vector<std::uint8_t> samples(const Plane8& plane) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < plane.rows; ++y) out.insert(out.end(), plane.row(y), plane.row(y) + plane.cols);
  return out;
}

// A layer over {0, 0, rows, cols} with three busy colour planes, optional
// alpha and, when asked, consistent 16-bit twins.
std::unique_ptr<PixelLayer> busy_layer(std::int32_t rows, std::int32_t cols, bool with_alpha, bool twins) {
  auto layer = std::make_unique<PixelLayer>();
  EXPECT_TRUE(layer->allocate_planes({0, 0, rows, cols}, 3, with_alpha, 0, 255));
  for (std::size_t i = 0; i < layer->planes.size(); ++i)
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) layer->planes[i].row(y)[x] = busy_sample(y, x, static_cast<std::uint32_t>(i));
  // Promotion comes after the fill, so the twins start from the busy samples, each v widened to v
  // * 257.
  if (twins) {
    EXPECT_TRUE(layer->promote_to_deep());
  }
  return layer;
}

TEST(TurnPlane, quarter_turns_swap_the_size_and_the_half_turn_works_in_place) {
  Plane8 plane = numbered(3, 5);
  ASSERT_TRUE(turn_plane8(plane, 900));
  ASSERT_EQ(plane.rows, 5);
  ASSERT_EQ(plane.cols, 3);
  // A clockwise quarter reads the old left column from the bottom up.
  EXPECT_EQ((std::vector<std::uint8_t>{plane.row(0)[0], plane.row(0)[1], plane.row(0)[2]}),
            (std::vector<std::uint8_t>{20, 10, 0}));
  ASSERT_TRUE(turn_plane8(plane, -900));
  EXPECT_EQ(samples(plane), samples(numbered(3, 5)));
  // The half turn has to keep this buffer, and its first sample is then the old last one, 10 * 2 +
  // 4 = 24.
  const std::uint8_t* before = plane.data;
  ASSERT_TRUE(turn_plane8(plane, 1800));
  EXPECT_EQ(plane.data, before);
  EXPECT_EQ(plane.row(0)[0], 24);
  Plane8 empty;
  // An empty plane counts as turned, while 450 is refused because it is no multiple of a quarter
  // turn.
  EXPECT_TRUE(turn_plane8(empty, 900));
  std::string error;
  EXPECT_FALSE(turn_plane8(plane, 450, &error));
  EXPECT_EQ(error, "rotate: bad plane");
}

TEST(RotatePlane, zero_leaves_the_plane_and_other_angles_take_the_bounding_size) {
  Plane8 plane = numbered(20, 30);
  const std::uint8_t* before = plane.data;
  ASSERT_TRUE(rotate_plane8_by(plane, 0, 2, 0));
  EXPECT_EQ(plane.data, before);
  ASSERT_TRUE(rotate_plane8_by(plane, 450, 2, 0));
  std::int32_t rows = 0, cols = 0;
  ASSERT_TRUE(fast::rotated_size(20, 30, 450, &rows, &cols));
  EXPECT_EQ(plane.rows, rows);
  EXPECT_EQ(plane.cols, cols);

  std::string error;
  Plane8 empty;
  // Unlike turn_plane8, a free rotation refuses an empty plane, as it has no bounding size.
  EXPECT_FALSE(rotate_plane8_arbitrary(empty, 300, 1, 0, &error));
  EXPECT_EQ(error, "rotate size: empty plane");
}

TEST(RotateLayer, corners_take_the_fill_without_alpha_and_transparency_with_it) {
  const auto opaque_ptr = busy_layer(40, 60, false, false);
  PixelLayer& opaque = *opaque_ptr;
  ASSERT_TRUE(rotate_layer_planes(opaque, 300, 2, {11, 22, 33}));
  ASSERT_EQ(opaque.planes[0].rows, 65);  // trunc(59 sin 30 + 39 cos 30) + 2
  for (int i = 0; i < 3; ++i) EXPECT_EQ(opaque.planes[i].row(0)[0], 11 * (i + 1));
  EXPECT_FALSE(opaque.alpha.has_value());

  const auto clear_ptr = busy_layer(40, 60, true, false);
  PixelLayer& clear = *clear_ptr;
  ASSERT_TRUE(rotate_layer_planes(clear, 300, 2, {11, 22, 33}));
  EXPECT_EQ(clear.alpha->row(0)[0], 0);
  // The result is 65 x 72, so row 32, column 36 is its middle, which the layer still covers fully.
  EXPECT_EQ(clear.alpha->row(32)[36], 255);
  // Colour outside repeats the nearest edge pixel instead of a fill.
  EXPECT_NE(clear.planes[0].row(0)[0], 11);
}

TEST(RotateLayer, twins_are_rotated_and_proxies_rebuilt_from_their_high_bytes) {
  const auto layer_ptr = busy_layer(33, 47, true, true);
  PixelLayer& layer = *layer_ptr;
  // Sets the low bits so that truncating and rounding can disagree: 0x9090 becomes 0x90ff, whose
  // high byte is 0x90, while adding half before the shift would give 0x91.
  for (Plane16& twin : layer.deep_planes)
    for (std::size_t k = 0; k < twin.sample_count(); ++k) twin.data[k] = static_cast<std::uint16_t>(twin.data[k] | 0x7f);
  ASSERT_TRUE(rotate_layer_planes(layer, -170, 1, {1, 2, 3}));
  ASSERT_TRUE(layer.deep_planes_consistent());
  EXPECT_TRUE(layer.plane_cache_valid());
  for (std::size_t i = 0; i < 3; ++i) {
    const Plane16& twin = layer.deep_planes[i];
    for (int y = 0; y < twin.rows; ++y)
      for (int x = 0; x < twin.cols; ++x) ASSERT_EQ(layer.planes[i].row(y)[x], twin.row(y)[x] >> 8);
  }
}

TEST(TurnAndFlipLayer, every_plane_and_twin_follows) {
  const auto layer_ptr = busy_layer(7, 12, true, true);
  PixelLayer& layer = *layer_ptr;
  // The bottom-left sample is followed through three moves: the clockwise turn takes it to the top
  // left, the left-right flip to column 6 and the top-bottom flip to row 11.
  const std::uint8_t corner = layer.planes[1].row(6)[0];
  ASSERT_TRUE(turn_layer_planes(layer, 900));
  EXPECT_EQ(layer.planes[1].rows, 12);
  EXPECT_EQ(layer.alpha->rows, 12);
  EXPECT_EQ(layer.deep_alpha->rows, 12);
  EXPECT_EQ(layer.planes[1].row(0)[0], corner);
  EXPECT_EQ(layer.deep_planes[1].row(0)[0], corner * 257);
  EXPECT_TRUE(layer.plane_cache_valid());
  flip_layer_planes(layer, true);
  EXPECT_EQ(layer.planes[1].row(0)[6], corner);
  EXPECT_EQ(layer.deep_planes[1].row(0)[6], corner * 257);
  flip_layer_planes(layer, false);
  EXPECT_EQ(layer.planes[1].row(11)[6], corner);
}

// Rectangles are top, left, bottom, right. A mirror swaps the roles of two edges: about 21,
// columns 2 to 8 become 21 - 8 = 13 to 21 - 2 = 19.
TEST(PlacedRects, mirror_about_the_nearest_integer_and_turn_about_the_centre) {
  EXPECT_EQ(mirror_rect(10.25, 0, {1, 2, 5, 8}, true), (IRect{1, 13, 5, 19}));  // about 21
  EXPECT_EQ(mirror_rect(0, 3.75, {1, 2, 5, 8}, false), (IRect{3, 2, 7, 8}));     // about 8 (7.5 away from zero)
  // A 10 x 20 rectangle turned a quarter about (0, 0) becomes 20 x 10 around (-5, 10).
  EXPECT_EQ(place_turned_rect(0, 0, 0, 1, {0, 0, 10, 20}, 20, 10), (IRect{0, -10, 20, 0}));
}

TEST(ResampleTurnTwin, resizes_turns_then_flips) {
  Plane16 twin = Plane16::allocate(4, 6);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) twin.row(y)[x] = static_cast<std::uint16_t>(1000 * y + x);
  ASSERT_TRUE(resample_turn_twin(twin, 8, 12, {0, 0}, 900, 0, true, false, -1));
  ASSERT_EQ(twin.rows, 12);
  ASSERT_EQ(twin.cols, 8);
  // Nearest doubling, a clockwise turn, then left-right: (0, 0) holds the old top-left.
  EXPECT_EQ(twin.row(0)[0], 0);
  // The old bottom-left sample, 1000 * 3 + 0, which the turn put at the top left and the flip sent
  // to the right edge.
  EXPECT_EQ(twin.row(0)[7], 3000);
  std::string error;
  EXPECT_FALSE(resample_turn_twin(twin, 5, 40000, {1, 1}, 0, 0, false, false, -1, &error));
  EXPECT_EQ(error, "resample: plane wider than 30720 px");
}

}  // namespace
}  // namespace photodoc::geometry_ops
