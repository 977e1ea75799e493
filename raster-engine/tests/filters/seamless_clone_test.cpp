#include "raster-engine/filters/seamless_clone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

struct Clone {
  Plane8T out;
  PoissonStats stats;
  bool ok;
};

Clone clone(Plane8T& target, Plane8T& source, Plane8T* guide, Plane8T& mask, SeamlessMode mode,
            PoissonOptions o = {}) {
  Clone c{Plane8T(target.rows, target.cols), {}, false};
  c.ok = seamless_clone_u8(target.samples.data(), target.stride, source.samples.data(), source.stride,
                           guide ? guide->samples.data() : nullptr, guide ? guide->stride : 0, mask.samples.data(),
                           mask.stride, c.out.samples.data(), c.out.stride, target.cols, target.rows, mode, o,
                           &c.stats, nullptr);
  return c;
}

Plane8T ramp(int rows, int cols, int offset) {
  Plane8T p(rows, cols);
  p.fill([&](int y, int x) { return static_cast<std::uint8_t>(30 + 2 * x + y + offset); });
  return p;
}

Plane8T box_mask(int rows, int cols, int inset) {
  Plane8T m(rows, cols);
  m.fill([&](int y, int x) {
    return static_cast<std::uint8_t>(y >= inset && x >= inset && y < rows - inset && x < cols - inset ? 255 : 0);
  });
  return m;
}

// The ramp with a scribble where the clone goes.
Plane8T scribbled(int rows, int cols, int inset) {
  Plane8T p = ramp(rows, cols, 0);
  for (int y = inset; y < rows - inset; ++y)
    for (int x = inset; x < cols - inset; ++x) p.at(y, x) = testing::busy_sample(y, x);
  return p;
}

TEST(SeamlessClone, a_brighter_copy_takes_the_targets_level_and_the_border_stays) {
  Plane8T target = scribbled(48, 52, 6), source = ramp(48, 52, 60), clean = ramp(48, 52, 0);
  Plane8T mask = box_mask(48, 52, 6);
  // (Mixed keeps the scribble's stronger gradients: no clean ramp there.)
  for (SeamlessMode mode : {SeamlessMode::Normal, SeamlessMode::Monochrome}) {
    Clone c = clone(target, source, nullptr, mask, mode);
    ASSERT_TRUE(c.ok);
    EXPECT_TRUE(c.stats.converged);
    EXPECT_GT(c.stats.cycles, 0);
    // The tolerance bounds the residual, not the error: a few levels off
    // at worst, under one on average.
    double off = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 52; ++x) {
        ASSERT_NEAR(c.out.at(y, x), clean.at(y, x), 3) << y << "," << x;
        off += std::abs(c.out.at(y, x) - clean.at(y, x));
      }
    EXPECT_LT(off / (48 * 52), 1.0);
  }
  // Mask bytes on the outer border are ignored; below 128 is outside.
  Plane8T full(48, 52, 200);
  Clone c = clone(target, source, nullptr, full, SeamlessMode::Normal);
  for (int x = 0; x < 52; ++x) {
    EXPECT_EQ(c.out.at(0, x), target.at(0, x));
    EXPECT_EQ(c.out.at(47, x), target.at(47, x));
  }
}

TEST(SeamlessClone, gradients_come_from_the_guide_or_the_stronger_of_both) {
  // A flat target with a vertical edge; a source with detail of its own.
  Plane8T target(40, 40), source(40, 40);
  target.fill([](int, int x) { return static_cast<std::uint8_t>(x < 20 ? 60 : 180); });
  source.fill([](int y, int x) { return static_cast<std::uint8_t>(120 + ((x / 4 + y / 4) % 2 ? 6 : -6)); });
  Plane8T mask = box_mask(40, 40, 5);
  Clone normal = clone(target, source, nullptr, mask, SeamlessMode::Normal);
  Clone mixed = clone(target, source, nullptr, mask, SeamlessMode::Mixed);
  ASSERT_TRUE(normal.ok && mixed.ok);
  // The target's edge survives only in mixed mode.
  EXPECT_GT(mixed.out.at(20, 21) - mixed.out.at(20, 18), 90);
  EXPECT_LT(std::abs(normal.out.at(20, 21) - normal.out.at(20, 18)), 40);
  // The source's checker survives in both: its step across a square edge.
  EXPECT_GT(std::abs(normal.out.at(10, 12) - normal.out.at(10, 11)), 8);
  // A guide replaces the source's gradients.
  Plane8T flat(40, 40, 99);
  Clone guided = clone(target, source, &flat, mask, SeamlessMode::Normal);
  EXPECT_LT(std::abs(guided.out.at(10, 12) - guided.out.at(10, 11)) + 5,
            std::abs(normal.out.at(10, 12) - normal.out.at(10, 11)));
}

TEST(PoissonSolve, edge_cases_of_the_cycle_count_and_the_mask) {
  Plane8T target = ramp(20, 20, 0), source = ramp(20, 20, 40);
  Plane8T none = box_mask(20, 20, 30);
  Clone c = clone(target, source, nullptr, none, SeamlessMode::Normal);
  EXPECT_TRUE(c.stats.converged);
  EXPECT_EQ(c.stats.cycles, 0);
  EXPECT_EQ(c.out.pixels(), target.pixels());
  // Too small to coarsen: smoothing alone still gets there.
  Plane8T small_t = ramp(7, 7, 0), small_s = ramp(7, 7, 50), small_m = box_mask(7, 7, 1);
  Clone s = clone(small_t, small_s, nullptr, small_m, SeamlessMode::Normal);
  EXPECT_TRUE(s.stats.converged);
  EXPECT_LE(s.stats.residual, 0.2 / 255);
  // One cycle runs even with max_cycles 0; the threads give the same bytes.
  PoissonOptions once;
  once.max_cycles = 0;
  Plane8T m = box_mask(20, 20, 3), busy = scribbled(20, 20, 3);
  Clone one = clone(busy, source, nullptr, m, SeamlessMode::Normal, once);
  EXPECT_EQ(one.stats.cycles, 1);
  PoissonOptions serial;
  serial.threads = 1;
  EXPECT_EQ(clone(busy, source, nullptr, m, SeamlessMode::Mixed, serial).out.pixels(),
            clone(busy, source, nullptr, m, SeamlessMode::Mixed).out.pixels());
  std::string error;
  EXPECT_FALSE(poisson_solve(nullptr, 1, nullptr, 1, nullptr, 1, nullptr, 1, 1, 1, {}, nullptr, &error));
  EXPECT_EQ(error, "poisson_solve: empty buffers");
  EXPECT_FALSE(seamless_clone_u8(nullptr, 1, nullptr, 1, nullptr, 1, nullptr, 1, nullptr, 1, 1, 1,
                                 SeamlessMode::Normal, {}, nullptr, &error));
  EXPECT_EQ(error, "seamless_clone_u8: empty buffers");
}

}  // namespace
}  // namespace photodoc::fast
