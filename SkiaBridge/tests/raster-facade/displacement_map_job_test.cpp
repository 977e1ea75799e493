/*
 * Loads displacement maps from small picture files and checks what is kept, what is refused and
 * what the Displace filter sees. The helpers write complete PPM pictures or bare PNG headers into
 * a temporary folder; the job reads them, and the result is checked through its own queries and
 * through the map shared with the filters. That map belongs to the process and not to an object,
 * so the fixture clears it before and after each test. A refused load has to leave the previous
 * map in place.
 */
#include "SkiaBridge/raster-facade/displacement_map_job.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "raster-engine/kernels/displacement_map.h"
#include "raster-engine/kernels/distort.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

// A binary PPM whose pixel (x, y) is colour(x, y).
template <typename Colour>
std::string write_ppm(const korvi::testing::TempDir& dir, const char* name, int w, int h, Colour colour) {
  // Binary mode keeps the raw samples from being altered as text. The stream closes when the
  // function returns, so the caller receives the path of a complete file.
  const std::string path = (dir / name).string();
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto [r, g, b] = colour(x, y);
      out.put(static_cast<char>(r)).put(static_cast<char>(g)).put(static_cast<char>(b));
    }
  return path;
}

std::uint32_t png_crc(const std::string& bytes) {
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) {
    c ^= b;
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied only when a one is shifted out, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return c ^ 0xffffffffu;
}

// PNG stores numbers with the high byte first: 8193, which is 0x2001, becomes 00 00 20 01.
std::string big_endian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The signature and the header chunk of an 8-bit RGB PNG, with no pixels.
std::string png_header(std::uint32_t w, std::uint32_t h) {
  // The checksum covers the chunk's type and data but not its length, so body starts at "IHDR".
  // Two sizes of 4 bytes and 5 more make the 13. The explicit string length is needed because the
  // literal contains zero bytes.
  const std::string body = "IHDR" + big_endian(w) + big_endian(h) + std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + big_endian(13) + body + big_endian(png_crc(body));
}

struct ClearedMap : ::testing::Test {
  void SetUp() override { DisplacementMapJob::clearDisplacementMap(); }
  void TearDown() override { DisplacementMapJob::clearDisplacementMap(); }
  korvi::testing::TempDir dir;
};

TEST_F(ClearedMap, a_picture_loads_top_row_first_with_red_across_and_green_down) {
  // White above, black below, and a marker in the blue channel nobody keeps.
  const std::string path = write_ppm(dir, "half.ppm", 4, 6, [](int x, int y) {
    const int v = y < 3 ? 255 : 0;
    // Red tells only top from bottom, while green also changes with x, so swapped rows, columns or
    // channels would each show up in the checks.
    return std::tuple{v, y < 3 ? 200 - x : 10 + x, 77};
  });
  std::string error;
  ASSERT_TRUE(DisplacementMapJob::loadDisplacementMap(path, &error)) << error;
  EXPECT_TRUE(DisplacementMapJob::hasDisplacementMap());
  EXPECT_EQ(DisplacementMapJob::displacementMapName(), "half.ppm");
  EXPECT_EQ(DisplacementMapJob::displacementMapSize(), (std::pair{4.0, 6.0}));
  const auto map = photodoc::filters::displacement_map();
  ASSERT_TRUE(map && map->usable());
  EXPECT_EQ(map->horizontal[0], 255);
  // The planes are row-major and 4 wide, so index 4 * 5 is the first pixel of the last row. Green
  // gives 200 - 1 = 199 at index 1 and 10 + 3 = 13 at the very last pixel.
  EXPECT_EQ(map->horizontal[4 * 5], 0);
  EXPECT_EQ(map->vertical[1], 199);
  EXPECT_EQ(map->vertical[4 * 5 + 3], 13);

  // A failed load keeps the map; clearing it leaves Displace without one.
  const std::string text = (dir / "notes.txt").string();
  std::ofstream(text) << "not a picture at all\n";
  EXPECT_FALSE(DisplacementMapJob::loadDisplacementMap(text, &error));
  EXPECT_EQ(error, "Displace: \u201cnotes.txt\u201d could not be opened as a picture.");
  EXPECT_EQ(DisplacementMapJob::displacementMapName(), "half.ppm");
  DisplacementMapJob::clearDisplacementMap();
  EXPECT_FALSE(DisplacementMapJob::hasDisplacementMap());
  EXPECT_EQ(DisplacementMapJob::displacementMapName(), "");
  EXPECT_EQ(DisplacementMapJob::displacementMapSize(), (std::pair{0.0, 0.0}));
  photodoc::fast::DistortArgs displace;
  displace.kind = 0;
  std::uint8_t pixel = 5, out = 0;
  // With the map cleared, the kernel must refuse with its own message; a 1 x 1 source and target
  // are enough to get that far.
  EXPECT_FALSE(photodoc::fast::distort_u8({&pixel, 1, 1, 1}, {&out, 1, 1, 1}, {0, 0, 1, 1}, displace, &error));
  EXPECT_EQ(error, "Displace: no displacement map is loaded \u2014 choose one first");
}

TEST_F(ClearedMap, sizes_are_checked_before_the_picture_is_decoded) {
  std::string error;
  EXPECT_FALSE(DisplacementMapJob::loadDisplacementMap("", &error));
  EXPECT_EQ(error, "Displace: no file was chosen.");
  const std::string one = write_ppm(dir, "dot.ppm", 1, 1, [](int, int) { return std::tuple{1, 2, 3}; });
  ASSERT_TRUE(DisplacementMapJob::loadDisplacementMap(one, &error)) << error;
  EXPECT_EQ(DisplacementMapJob::displacementMapSize(), (std::pair{1.0, 1.0}));

  // A PNG header that claims one column too many of the 64 megapixels.
  const std::string huge = (dir / "huge.png").string();
  // 8193 x 8192 is 67,117,056 pixels, 8,192 more than the 67,108,864 of 8192 x 8192. The file has
  // no pixel data, so the size in the message can only come from the header.
  std::ofstream(huge, std::ios::binary) << png_header(8193, 8192);
  EXPECT_FALSE(DisplacementMapJob::loadDisplacementMap(huge, &error));
  EXPECT_EQ(error, "Displace: the displacement map is 8193 \u00d7 8192 px \u2014 the limit is 64 megapixels.");
  EXPECT_EQ(DisplacementMapJob::displacementMapName(), "dot.ppm");
  const std::string edge = (dir / "edge.png").string();
  std::ofstream(edge, std::ios::binary) << png_header(8192, 8192);
  // Exactly at the limit the load still fails, as there are no pixels to decode, but the reason
  // must not be the limit. This pins the bound as inclusive.
  EXPECT_FALSE(DisplacementMapJob::loadDisplacementMap(edge, &error));
  EXPECT_EQ(error.find("limit"), std::string::npos) << error;
}

}  // namespace
}  // namespace skiabridge
