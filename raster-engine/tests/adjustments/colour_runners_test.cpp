// Colour functions run over rows of three planes: conversion to floats and
// back, saturation, blocking and row visits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "raster-engine/adjustments/colour_runners.h"

namespace photodoc {
namespace {

// The plane functions turn integer samples into floats, let a colour function change them in place
// and store them back as integers. The tests pass in small functions with known effects, so what
// is left in the planes, or what the callbacks recorded, shows how the runner behaved. The row
// runners add one step: they ask a callback for the pointers of each row before processing it.
TEST(ColourRunners, an_identity_function_returns_every_sample_unchanged) {
  const fast::ColorRowFn identity = [](float*, float*, float*, std::size_t) {};
  std::vector<std::uint8_t> r(256), g(256), b(256);
  // Green runs backwards, so at index 10 red is 10 and green is 245; mixing up those two planes
  // would show.
  for (int i = 0; i < 256; ++i) r[static_cast<std::size_t>(i)] = g[static_cast<std::size_t>(255 - i)] = b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  const auto r0 = r, g0 = g;
  pixel_ops::map_rgb_planes_u8(identity, r.data(), g.data(), b.data(), r.size());
  EXPECT_EQ(r, r0);
  EXPECT_EQ(g, g0);

  std::vector<std::uint16_t> r16(65536), g16(65536), b16(65536);
  // All 65536 values are tried because a float error that tips even one of them into a
  // neighbouring step breaks the round trip.
  for (std::size_t v = 0; v < r16.size(); ++v) r16[v] = g16[v] = b16[v] = static_cast<std::uint16_t>(v);
  const auto before = r16;
  pixel_ops::map_rgb_planes_u16(identity, r16.data(), g16.data(), b16.data(), r16.size());
  EXPECT_EQ(r16, before);
}

TEST(ColourRunners, results_saturate_and_nan_writes_zero) {
  const fast::ColorRowFn wild = [](float* r, float* g, float* b, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
      r[k] = 3.0f;
      g[k] = -0.5f;
      // NaN fails every ordered comparison, so a plain clamp can let it through, and converting it
      // to an integer is undefined in C++.
      b[k] = std::numeric_limits<float>::quiet_NaN();
    }
  };
  // The starting 9 differs from every expected result, so a sample that was never written fails
  // too.
  std::uint8_t r = 9, g = 9, b = 9;
  pixel_ops::map_rgb_planes_u8(wild, &r, &g, &b, 1);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  std::uint16_t r16 = 9, g16 = 9, b16 = 9;
  pixel_ops::map_rgb_planes_u16(wild, &r16, &g16, &b16, 1);
  EXPECT_EQ(r16, 65535);
  EXPECT_EQ(g16, 0);
  EXPECT_EQ(b16, 0);
}

TEST(ColourRunners, runs_are_passed_in_blocks_of_at_most_256) {
  std::vector<std::size_t> blocks;
  const fast::ColorRowFn record = [&](float*, float*, float*, std::size_t n) { blocks.push_back(n); };
  std::vector<std::uint8_t> r(300), g(300), b(300);
  pixel_ops::map_rgb_planes_u8(record, r.data(), g.data(), b.data(), 300);
  // 300 samples split into 256 and a remainder of 44, in that order. A length of zero must make no
  // call at all, not one call with n = 0.
  EXPECT_EQ(blocks, (std::vector<std::size_t>{256, 44}));
  blocks.clear();
  pixel_ops::map_rgb_planes_u8(record, r.data(), g.data(), b.data(), 0);
  EXPECT_TRUE(blocks.empty());
}

TEST(ColourRunners, row_runners_visit_every_row_once_and_nothing_for_empty_areas) {
  const int rows = 300, cols = 200;
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(rows) * cols, 0);
  std::mutex mutex;
  std::vector<int> calls;
  const fast::ByteRowFn bump = [](std::uint8_t* r, std::uint8_t*, std::uint8_t*, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) ++r[k];
  };
  const auto row_ptrs = [&](int y) {
    // The lock lets the callback be entered from several threads, and for that reason the test
    // checks the number of calls, not their order.
    std::lock_guard lock(mutex);
    calls.push_back(y);
    std::uint8_t* row = plane.data() + static_cast<std::size_t>(y) * cols;
    // All three pointers name the same row, which works because bump writes through the first one
    // only and so adds one per visit.
    return fast::RowPtrs8{row, row, row};
  };
  fast::map_rows_bytes(bump, rows, cols, row_ptrs, 16);
  EXPECT_EQ(calls.size(), static_cast<std::size_t>(rows));
  // The call count alone would miss one row done twice and another skipped; those rows would hold
  // 2 and 0 here.
  for (std::uint8_t v : plane) ASSERT_EQ(v, 1);
  calls.clear();
  fast::map_rows_bytes(bump, 0, cols, row_ptrs, 0);
  fast::map_rows_bytes(bump, rows, 0, row_ptrs, 0);
  const fast::ColorRowFn none = [](float*, float*, float*, std::size_t) {};
  fast::map_rows_u8(none, 0, cols, row_ptrs, 0);
  // With no rows or no columns, even the row pointers must not be requested.
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace photodoc
