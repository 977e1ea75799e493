// The remap back end against libvips' mapim: one displacement field, handed
// to us as two float buffers and to vips as the index image of the source
// positions it reaches, sampled bilinearly by both. vips puts a pixel's
// centre on the integer coordinate, we put it half a pixel in. Skips only
// when vips is not installed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster-engine/kernels/remap.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

constexpr int kRows = 80, kCols = 96;

template <typename T>
bool write_samples(const std::filesystem::path& path, const std::vector<T>& samples) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(T)));
  return static_cast<bool>(out);
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RemapOutsideCheck, a_buffer_field_matches_vips_mapim_within_one_on_the_interior) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "vips is not installed";
  korvi::testing::TempDir dir;
  testing::Plane8T picture(kRows, kCols);
  picture.fill([](int y, int x) {
    return static_cast<std::uint8_t>(std::clamp(128 + 90 * std::sin(x * 0.23) * std::cos(y * 0.17) +
                                                     (testing::busy_sample(y, x) % 24) - 12,
                                                 0.0, 255.0));
  });
  std::vector<float> dx(kRows * kCols), dy(kRows * kCols), index(2 * kRows * kCols);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kCols + x);
      dx[i] = 3.7f * std::sin(y / 9.0f) + 1.25f;
      dy[i] = -2.3f * std::cos(x / 11.0f) + 0.4f;
      // Source position in vips' frame, where pixel n's centre is n.
      index[2 * i] = static_cast<float>(x) + dx[i];
      index[2 * i + 1] = static_cast<float>(y) + dy[i];
    }
  ASSERT_TRUE(write_samples(dir / "in.raw", picture.pixels()));
  ASSERT_TRUE(write_samples(dir / "index.raw", index));
  const auto path = [&](const char* name) { return (dir / name).string(); };
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"vips", "rawload", path("in.raw"), path("in.v"), std::to_string(kCols),
                                           std::to_string(kRows), "1"},
                                          {}, &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program({"vips", "rawload", path("index.raw"), path("index.v"),
                                           std::to_string(kCols), std::to_string(kRows), "2", "--format", "float"},
                                          {}, &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program({"vips", "mapim", path("in.v"), path("out.v"), path("index.v"),
                                           "--interpolate", "bilinear"},
                                          {}, &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program({"vips", "rawsave", path("out.v"), path("out.raw")}, {}, &error)) << error;
  const std::vector<std::uint8_t> theirs = read_bytes(dir / "out.raw");
  ASSERT_EQ(theirs.size(), static_cast<std::size_t>(kRows * kCols));

  RemapField field;
  field.dx = dx.data();
  field.dy = dy.data();
  field.width = kCols;
  field.height = kRows;
  testing::Plane8T ours(kRows, kCols);
  ASSERT_TRUE(remap_plane_u8(picture.view(), ours.view(), {0, 0, kRows, kCols}, field, {}, &error)) << error;
  // Taps reaching past the edges follow each side's own edge rule.
  const int margin = 6;
  int worst = 0;
  for (int y = margin; y < kRows - margin; ++y)
    for (int x = margin; x < kCols - margin; ++x)
      worst = std::max(worst, std::abs(ours.at(y, x) - theirs[static_cast<std::size_t>(y * kCols + x)]));
  EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace photodoc::fast
