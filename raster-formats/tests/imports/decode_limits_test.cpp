// The import allowance counted in bytes, as readers that know every
// channel and sample size of what they allocate draw on it.

#include <gtest/gtest.h>

#include "raster-decode/decode_limits.h"

namespace {

constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

TEST(ImportBytes, bytes_are_drawn_at_eight_a_pixel_and_checks_take_nothing) {
  photodoc::ImportScope scope;
  // Forty 16-bit RGBA layers of 4000 x 4000 keep 7.2 GiB of planes.
  const std::uint64_t layer = std::uint64_t(4000) * 4000 * 4 * 3;
  std::string error;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(photodoc::check_import_bytes(layer + std::uint64_t(4000) * 4000 * 4 * 2, &error)) << i << error;
    ASSERT_TRUE(photodoc::reserve_import_bytes(layer, &error)) << i << error;
  }
  EXPECT_TRUE(photodoc::check_import_bytes(kGiB / 2));
  EXPECT_TRUE(photodoc::check_import_bytes(kGiB / 2)) << "a check takes nothing";
  EXPECT_FALSE(photodoc::reserve_import_bytes(kGiB, &error));
  EXPECT_EQ(error, "The image needs 1024 MB to open, more than can be opened.");
  // What is left is shared with the pixel count of other readers.
  EXPECT_EQ(photodoc::import_bytes_left(), 8 * kGiB - 40 * ((layer + 7) / 8) * 8);
}

TEST(ImportBytes, outside_an_import_nothing_is_drawn) {
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(photodoc::reserve_import_bytes(6 * kGiB));
  EXPECT_FALSE(photodoc::reserve_import_bytes(9 * kGiB));
}

}  // namespace
