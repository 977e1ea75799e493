/*
 * Checks the Diffuse filter by its rules rather than by stored pictures: the result depends on
 * seed and position alone, and output values come from the source pixels around them. Each test
 * passes a source view, an output view and a rectangle in source coordinates to diffuse_impl, with
 * the output starting at the rectangle's corner.
 */
#include "raster-engine/kernels/diffuse.h"

#include <gtest/gtest.h>

#include "platform/worker_pool.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::fast {
namespace {

using testing::busy;
using testing::Plane16T;
using testing::Plane8T;

// The first two runs differ in both worker budget and seed, so their equality proves two things at
// once: bands do not affect the result, and seed 0 acts as seed 1. Seed 2 must differ, or the seed
// would be ignored.
TEST(Diffuse, same_seed_gives_the_same_plane_for_any_worker_count_and_seed_zero_is_one) {
  const Plane8T src = busy(700, 600, 5);
  Plane8T a(700, 600), b(700, 600), c(700, 600);
  Plane8T s = src;
  platform::set_band_budget(1);
  ASSERT_TRUE(diffuse_impl(s.view(), a.view(), {0, 0, 700, 600}, DiffuseMode::normal, 1, nullptr));
  platform::set_band_budget(7);
  ASSERT_TRUE(diffuse_impl(s.view(), b.view(), {0, 0, 700, 600}, DiffuseMode::normal, 0, nullptr));
  platform::set_band_budget(0);
  ASSERT_TRUE(diffuse_impl(s.view(), c.view(), {0, 0, 700, 600}, DiffuseMode::normal, 2, nullptr));
  EXPECT_EQ(a.pixels(), b.pixels());
  EXPECT_NE(a.pixels(), c.pixels());
}

// The random choice must depend on a pixel's place in the source, not on where the rectangle
// starts; otherwise filtering in pieces would leave seams.
TEST(Diffuse, lower_half_alone_matches_the_whole_plane) {
  Plane8T src = busy(64, 50, 5), whole(64, 50), half(32, 50);
  ASSERT_TRUE(diffuse_impl(src.view(), whole.view(), {0, 0, 64, 50}, DiffuseMode::normal, 9, nullptr));
  ASSERT_TRUE(diffuse_impl(src.view(), half.view(), {32, 0, 64, 50}, DiffuseMode::normal, 9, nullptr));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(half.at(y, x), whole.at(32 + y, x));
}

TEST(Diffuse, every_output_is_a_neighbour_and_the_modes_keep_their_direction) {
  Plane8T src = busy(30, 40, 5);
  for (DiffuseMode mode : {DiffuseMode::normal, DiffuseMode::darken, DiffuseMode::lighten}) {
    Plane8T out(30, 40);
    ASSERT_TRUE(diffuse_impl(src.view(), out.view(), {0, 0, 30, 40}, mode, 3, nullptr));
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const int c = src.at(y, x), v = out.at(y, x);
        if (mode == DiffuseMode::darken) {
          ASSERT_LE(v, c);
        }
        if (mode == DiffuseMode::lighten) {
          ASSERT_GE(v, c);
        }
        // Darken and lighten may keep the centre when the chosen neighbour goes the wrong way.
        // Normal mode gets no such allowance.
        bool neighbour = v == c && mode != DiffuseMode::normal;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            // Coordinates past the edge repeat the border pixel, so at a corner the centre itself
            // can count as a neighbour.
            const int ny = std::clamp(y + dy, 0, 29), nx = std::clamp(x + dx, 0, 39);
            neighbour = neighbour || src.at(ny, nx) == v;
          }
        ASSERT_TRUE(neighbour) << y << "," << x;
      }
    }
  }
}

// Both 90 and 110 are 10 away from 100, and the remaining zeros are 100 away. Up-left comes before
// right in reading order, so 90 wins.
TEST(Diffuse, anisotropic_takes_the_closest_neighbour_first_in_reading_order) {
  Plane8T p(3, 3, 0), out(1, 1);
  p.at(1, 1) = 100;
  p.at(0, 0) = 90;   // up-left, 10 away
  p.at(1, 2) = 110;  // right, 10 away too
  ASSERT_TRUE(diffuse_impl(p.view(), out.view(), {1, 1, 2, 2}, DiffuseMode::anisotropic, 1, nullptr));
  EXPECT_EQ(out.at(0, 0), 90);

  Plane16T flat(5, 5, 1234), flat_out(5, 5);
  ASSERT_TRUE(diffuse_impl(flat.view(), flat_out.view(), {0, 0, 5, 5}, DiffuseMode::anisotropic, 1, nullptr));
  EXPECT_EQ(flat_out.pixels(), flat.pixels());
}

// The output is prefilled with 9 to show that the refusal leaves it untouched.
TEST(Diffuse, unknown_mode_fails_before_writing) {
  Plane8T src(4, 4, 1), out(4, 4, 9);
  std::string error;
  EXPECT_FALSE(diffuse_impl(src.view(), out.view(), {0, 0, 4, 4}, static_cast<DiffuseMode>(4), 1, &error));
  EXPECT_EQ(error, "unknown Diffuse mode");
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(16, 9));
}

}  // namespace
}  // namespace photodoc::fast
