// Icon files: the size tables, a wide composite fitted and centred in each
// square, and the ico and icns containers as icotool and icns2png list them.
#include "raster-formats/icons/icon_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/tests/fixtures.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Opaque pixels of one colour, so that resampling cannot change the colour inside the picture and
// the tests can compare it exactly.
Bytes solid(int width, int height) {
  Bytes rgba;
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {200, 40, 10, 255});
  return rgba;
}

// Order counts here because the containers are built from these tables in turn. In the icns table
// a pixel size may stand twice with different resolutions: 32 at 144 dpi covers the same area as
// 16 at 72, and 32 at 72 is an entry of its own.
TEST(IconFiles, size_tables_in_file_order) {
  std::vector<std::pair<int, int>> icns, ico;
  for (const photodoc::IconSize& s : photodoc::icon_sizes(true)) icns.emplace_back(s.pixels, s.dpi);
  for (const photodoc::IconSize& s : photodoc::icon_sizes(false)) ico.emplace_back(s.pixels, s.dpi);
  EXPECT_EQ(icns, (std::vector<std::pair<int, int>>{{16, 72}, {32, 144}, {32, 72}, {64, 144}, {128, 72}, {256, 144},
                                                    {256, 72}, {512, 144}, {512, 72}, {1024, 144}}));
  EXPECT_EQ(ico, (std::vector<std::pair<int, int>>{{16, 0}, {24, 0}, {32, 0}, {48, 0}, {64, 0}, {256, 0}}));
}

// 300 × 100 fitted into 16 gives a width of 16 and a height of 16 * 100 / 300 = 5.33, so 5. The 11
// rows left over are split as 5 above and 6 below, which puts the content in rows 5 to 9.
TEST(IconFiles, a_wide_composite_is_fitted_and_centred) {
  const Bytes wide = solid(300, 100);
  std::string error;
  std::int32_t w = 0, h = 0;
  const Bytes square = photodoc::fit_icon_square(wide.data(), 300, 100, 16, &error, &w, &h);
  ASSERT_EQ(square.size(), 16u * 16u * 4u) << error;
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 5);
  // Rows 5 to 9 hold the content; the rest is transparent.
  for (int y = 0; y < 16; ++y) {
    // Alpha of column 8, in the middle of the row, where the content spans the full width.
    const std::uint8_t alpha = square[(static_cast<std::size_t>(y) * 16 + 8) * 4 + 3];
    EXPECT_EQ(alpha != 0, y >= 5 && y < 10) << "row " << y;
  }
  EXPECT_EQ(square[(7 * 16 + 8) * 4], 200);
  // The same size is not resampled.
  const Bytes same = photodoc::fit_icon_square(wide.data(), 300, 100, 300, &error, &w, &h);
  // At 300 the scale is 1 and the content begins at row (300 - 100) / 2 = 100, so that row must
  // equal the first source row byte for byte.
  EXPECT_EQ(h, 100);
  EXPECT_EQ(Bytes(same.begin() + 100 * 300 * 4, same.begin() + 101 * 300 * 4), Bytes(wide.begin(), wide.begin() + 300 * 4));
}

// Makes the input of both container builders: the same wide picture fitted to each size, encoded
// as PNG with that size's resolution and kept in table order. A failed encoding is reported but
// does not stop the loop.
std::vector<photodoc::IconImage> images_for(bool icns) {
  const Bytes wide = solid(300, 100);
  std::vector<photodoc::IconImage> images;
  for (const photodoc::IconSize& size : photodoc::icon_sizes(icns)) {
    std::string error;
    const Bytes square = photodoc::fit_icon_square(wide.data(), 300, 100, size.pixels, &error);
    photodoc::IconImage image{size, {}};
    photodoc::PngOptions options;
    options.resolution = size.dpi;
    EXPECT_TRUE(photodoc::encode_png(square.data(), size.pixels, size.pixels, 4, static_cast<std::uint64_t>(size.pixels) * 4,
                                     options, &image.png, &error))
        << error;
    images.push_back(std::move(image));
  }
  return images;
}

TEST(IconFiles, ico_directory_lists_every_size) {
  Bytes ico;
  std::string error;
  ASSERT_TRUE(photodoc::build_ico(images_for(false), &ico, &error)) << error;
  // The header takes 6 bytes and each of the six directory entries 16, so the images start at 6 +
  // 96 = 102 at the earliest.
  ASSERT_GT(ico.size(), 6u + 6u * 16u);
  // Byte 2 is the type, 1 for icons, and byte 4 the number of images; both are little-endian
  // 16-bit fields of which the low byte is enough here.
  EXPECT_EQ(ico[2], 1);
  EXPECT_EQ(ico[4], 6);
  EXPECT_EQ(ico[6], 16);
  EXPECT_EQ(ico[6 + 5 * 16], 0);  // 256 is written as 0
  // The last four bytes of a directory entry hold the image's offset from the start of the file.
  // The first image must follow the directory without a gap.
  const std::uint32_t first = platform::load_u32(ico.data() + 6 + 12, true);
  EXPECT_EQ(first, 6u + 6u * 16u);
  EXPECT_EQ(std::memcmp(ico.data() + first, "\x89PNG", 4), 0);
  // The byte checks above need no tool, so they have already run when the listing is skipped.
  if (!korvi::testing::program_on_path("icotool")) GTEST_SKIP() << "icotool is not installed";
  korvi::testing::TempDir dir;
  fixtures::write(dir / "a.ico", ico);
  std::string listing, why;
  ASSERT_TRUE(korvi::testing::run_program_output({"icotool", "-l", (dir / "a.ico").string()}, &listing, {}, &why)) << why;
  for (const char* size : {"--width=16 --height=16", "--width=24", "--width=48", "--width=256 --height=256"}) {
    EXPECT_NE(listing.find(size), std::string::npos) << listing;
  }
}

TEST(IconFiles, icns_holds_ten_png_elements) {
  Bytes icns;
  std::string error;
  ASSERT_TRUE(photodoc::build_icns(images_for(true), &icns, &error)) << error;
  EXPECT_EQ(std::memcmp(icns.data(), "icns", 4), 0);
  // The length in the file header is big-endian and counts the whole file, its own 8 bytes
  // included.
  EXPECT_EQ(platform::load_be32(icns.data() + 4), icns.size());
  std::vector<std::string> types;
  for (std::size_t at = 8; at + 8 <= icns.size();) {
    types.emplace_back(reinterpret_cast<const char*>(icns.data() + at), 4);
    const std::uint32_t length = platform::load_be32(icns.data() + at + 4);
    // An element's length includes its 8-byte header, so a smaller value is damage. A zero would
    // also keep this loop on the same element for ever, hence ASSERT.
    ASSERT_GE(length, 8u);
    EXPECT_EQ(std::memcmp(icns.data() + at + 8, "\x89PNG", 4), 0);
    at += length;
  }
  // One type for each entry of the size table, in the same order: "icp4" is 16 at 72 dpi, "ic11"
  // is 32 at 144.
  EXPECT_EQ(types, (std::vector<std::string>{"icp4", "ic11", "icp5", "ic12", "ic07", "ic13", "ic08", "ic14", "ic09",
                                             "ic10"}));
  if (!korvi::testing::program_on_path("icns2png")) GTEST_SKIP() << "icns2png is not installed";
  korvi::testing::TempDir dir;
  fixtures::write(dir / "a.icns", icns);
  std::string listing, why;
  ASSERT_TRUE(korvi::testing::run_program_output({"icns2png", "-l", (dir / "a.icns").string()}, &listing, {}, &why)) << why;
  EXPECT_NE(listing.find("10 elements total"), std::string::npos) << listing;
  std::size_t at = 0;
  for (const std::string& type : types) {
    // Each search starts where the previous type was found, so a type listed too early is missed
    // and the test fails.
    at = listing.find("'" + type + "'", at);
    ASSERT_NE(at, std::string::npos) << type << " is not listed in order:\n" << listing;
  }
}

}  // namespace
