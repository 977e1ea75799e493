// Tables applied to rows and planes.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster-engine/adjustments/table_rows.h"

namespace photodoc::fast {
namespace {

// Applies 256-entry byte tables to a short row and to a padded plane and compares the bytes with
// values listed by hand or computed by a plain loop. The row goes into a second buffer first,
// because the in-place call that follows overwrites its input.
TEST(TableRows, rows_map_in_place_or_into_another_buffer) {
  std::uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(255 - i);
  std::vector<std::uint8_t> row = {0, 1, 2, 3, 4, 5, 200};
  std::vector<std::uint8_t> out(row.size());
  apply_table_u8(row.data(), out.data(), row.size(), table);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{255, 254, 253, 252, 251, 250, 55}));
  apply_table_u8(row.data(), row.data(), row.size(), table);
  EXPECT_EQ(row, out);
}

TEST(TableRows, a_plane_maps_only_its_columns_and_the_same_for_any_thread_count) {
  // Each row has 60 bytes of noise after its 900 columns. The expected plane keeps them as they
  // were, so a write past the columns fails the comparison.
  const int rows = 300, cols = 900, stride = 960;
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(rows) * stride);
  std::mt19937 rng(11);
  for (auto& v : plane) v = static_cast<std::uint8_t>(rng());
  std::uint8_t table[256];
  // The cast wraps at 256: entry 37 is 262, stored as 6.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::vector<std::uint8_t> expected = plane;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      std::uint8_t& v = expected[static_cast<std::size_t>(y) * stride + x];
      v = table[v];
    }
  for (int threads : {1, 16}) {
    std::vector<std::uint8_t> p = plane;
    apply_table_plane(p.data(), stride, rows, cols, table, threads);
    EXPECT_EQ(p, expected) << threads;
  }
  std::vector<std::uint8_t> untouched = plane;
  // A null plane and a plane of no rows both count as no work.
  apply_table_plane(nullptr, stride, rows, cols, table, 0);
  apply_table_plane(untouched.data(), stride, 0, cols, table, 0);
  EXPECT_EQ(untouched, plane);
}

}  // namespace
}  // namespace photodoc::fast
