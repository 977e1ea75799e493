// The liquify filter's mesh field against two peers that resample by a map
// of source positions: libvips' mapim (bilinear, within 1) and OpenCV's
// remap (bilinear with replicated edges, within 2), on interiors. The mesh
// is coarser than the picture, so the peers see the field our mesh sampler
// interpolates between nodes. The mesh text is also checked against the
// system's base64 decoder. Each check skips only when its peer is absent.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/kernels/liquify_mesh_file.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::liquify {
namespace {

constexpr int kRows = 90, kCols = 120;

// Writes headerless samples in memory order; the reading program must be told the size and type.
// The result is false if the file could not be opened or the write failed.
template <typename T>
bool write_samples(const std::filesystem::path& path, const std::vector<T>& samples) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(T)));
  return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector, which the callers catch by checking the
// size.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

testing::Plane8T picture() {
  testing::Plane8T p(kRows, kCols);
  p.fill([](int y, int x) {
    // The clamp comes before the cast because converting a double outside the byte range is
    // undefined.
    return static_cast<std::uint8_t>(
        std::clamp(128 + 100 * std::sin(x * 0.21) * std::cos(y * 0.15) + (testing::busy_sample(y, x) % 20) - 10, 0.0,
                   255.0));
  });
  return p;
}

// A mesh of one node per 3 x 3 pixels, painted by a few brush strokes.
Mesh painted_mesh() {
  Mesh m;
  m.cols = kCols;
  m.rows = kRows;
  // With 120 x 90 pixels this makes 40 x 30 = 1200 nodes; both picture sides must stay divisible
  // by 3 for the spacing to be exact.
  m.fieldW = kCols / 3;
  m.fieldH = kRows / 3;
  m.dx.assign(static_cast<std::size_t>(m.fieldW * m.fieldH), 0);
  // Copies the zeros in dx, so the three fields have equal size and the mesh starts without
  // displacement. This must come before the first dab.
  m.dy = m.dx;
  m.freeze = m.dx;
  const Brush brush{50, 40, 100, 80};
  // The dabs change the mesh in place, one after another. These eight move from (40, 40) to (61,
  // 47) in steps of 3 across and 1 down; the next ten stay at one spot.
  for (int k = 0; k < 8; ++k) apply_dab(m, {kForwardWarp, 40.0f + 3 * k, 40.0f + k, 3, 1, 1}, brush);
  for (int k = 0; k < 10; ++k) apply_dab(m, {kTwirlCounterclockwise, 85, 50, 0, 0, 1}, brush);
  apply_dab(m, {kBloat, 60, 30, 0, 0, 1}, {40, 50, 100, 100});
  // An identity mesh would let the peer comparisons pass without testing any warp. EXPECT is used
  // because ASSERT cannot be used in a function that returns a value.
  EXPECT_FALSE(mesh_is_identity(m));
  return m;
}

std::vector<std::uint8_t> ours(testing::Plane8T src, const Mesh& m) {
  testing::Plane8T out(kRows, kCols);
  filters::FilterArgs args;
  // The mesh reaches the filter as text, so the comparison with the peers also covers encoding the
  // mesh and reading it back.
  args.strings["mesh"] = mesh_to_base64(m);
  std::string error;
  // A failure is recorded but the function still returns the output plane, so the caller's
  // comparison runs as well.
  EXPECT_TRUE(fast::run_fast_kernel("liquify", src.view(), out.view(), {0, 0, kRows, kCols}, args,
                                    *filters::find_filter("liquify"), &error))
      << error;
  return out.pixels();
}

// Source positions in the peers' frame, where pixel n's centre is n.
void source_maps(const Mesh& m, std::vector<float>* mx, std::vector<float>* my) {
  mx->resize(kRows * kCols);
  my->resize(kRows * kCols);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      // The field is sampled at the pixel's centre, half a pixel in, but the displacement is added
      // to the whole number the peers use. At x 10 with a displacement of 1.5, the field is read
      // at 10.5 and the map stores 11.5. Adding the half to the map as well would shift the peers'
      // result by half a pixel.
      const Displacement d = sample_displacement(m, x + 0.5f, y + 0.5f);
      (*mx)[static_cast<std::size_t>(y * kCols + x)] = static_cast<float>(x) + d.dx;
      (*my)[static_cast<std::size_t>(y * kCols + x)] = static_cast<float>(y) + d.dy;
    }
}

// Largest difference over rows 8 to 81 and columns 8 to 111, which leaves out the border, where
// edge handling could differ. Both vectors must hold a full picture.
int worst_interior(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  const int margin = 8;
  int worst = 0;
  for (int y = margin; y < kRows - margin; ++y)
    for (int x = margin; x < kCols - margin; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kCols + x);
      worst = std::max(worst, std::abs(a[i] - b[i]));
    }
  return worst;
}

TEST(LiquifyOutsideCheck, the_mesh_field_matches_vips_mapim_within_one) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "vips is not installed";
  korvi::testing::TempDir dir;
  const testing::Plane8T src = picture();
  const Mesh m = painted_mesh();
  // Two floats per pixel, 21600 in all.
  std::vector<float> mx, my, index(2 * kRows * kCols);
  source_maps(m, &mx, &my);
  // mapim reads its index picture as two bands, x first and then y, so the two maps are
  // interleaved pixel by pixel.
  for (std::size_t i = 0; i < mx.size(); ++i) {
    index[2 * i] = mx[i];
    index[2 * i + 1] = my[i];
  }
  ASSERT_TRUE(write_samples(dir / "in.raw", src.pixels()));
  ASSERT_TRUE(write_samples(dir / "index.raw", index));
  const auto path = [&](const char* name) { return (dir / name).string(); };
  std::string error;
  // A raw file carries no size, so the width, height and band count are passed here.
  ASSERT_TRUE(korvi::testing::run_program(
      {"vips", "rawload", path("in.raw"), path("in.v"), std::to_string(kCols), std::to_string(kRows), "1"}, {}, &error))
      << error;
  // The index needs two bands and the float format, or vips would read its bytes as something
  // else.
  ASSERT_TRUE(korvi::testing::run_program({"vips", "rawload", path("index.raw"), path("index.v"),
                                           std::to_string(kCols), std::to_string(kRows), "2", "--format", "float"},
                                          {}, &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program(
      {"vips", "mapim", path("in.v"), path("out.v"), path("index.v"), "--interpolate", "bilinear"}, {}, &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program({"vips", "rawsave", path("out.v"), path("out.raw")}, {}, &error)) << error;
  const std::vector<std::uint8_t> theirs = read_bytes(dir / "out.raw");
  // One byte per pixel is expected; checking this first keeps worst_interior from reading past the
  // end.
  ASSERT_EQ(theirs.size(), static_cast<std::size_t>(kRows * kCols));
  const std::vector<std::uint8_t> mine = ours(src, m);
  // Guards against a filter that hands the picture back unchanged.
  EXPECT_NE(mine, src.pixels());
  EXPECT_LE(worst_interior(mine, theirs), 1);
}

// The first python with OpenCV: the one on PATH, then the system's.
std::string python_with_cv2() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    // A bare name is looked up on PATH, while a name starting with a slash is tested as a file.
    if (python[0] != '/' && !korvi::testing::program_on_path(python)) continue;
    if (python[0] == '/' && !std::filesystem::exists(python)) continue;
    // Actually importing the modules is the test, so a python without them is passed over and the
    // next one is tried. If none works, the empty result makes the caller skip.
    if (korvi::testing::run_program({python, "-c", "import cv2, numpy"})) return python;
  }
  return {};
}

TEST(LiquifyOutsideCheck, the_mesh_field_matches_opencv_remap_within_two) {
  const std::string python = python_with_cv2();
  if (python.empty()) GTEST_SKIP() << "no python with OpenCV";
  korvi::testing::TempDir dir;
  const testing::Plane8T src = picture();
  const Mesh m = painted_mesh();
  std::vector<float> mx, my;
  source_maps(m, &mx, &my);
  ASSERT_TRUE(write_samples(dir / "in.raw", src.pixels()));
  ASSERT_TRUE(write_samples(dir / "mx.raw", mx));
  ASSERT_TRUE(write_samples(dir / "my.raw", my));
  // The file names inside the script must match those written above, and the arguments come as
  // folder, width, height, while reshape takes rows first. remap treats the maps as absolute
  // source positions, not offsets, and keeps the byte type of the picture, so the output is one
  // byte per pixel.
  const std::string script =
      "import sys, numpy as np, cv2\n"
      "d, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
      "img = np.fromfile(d + '/in.raw', np.uint8).reshape(h, w)\n"
      "mx = np.fromfile(d + '/mx.raw', np.float32).reshape(h, w)\n"
      "my = np.fromfile(d + '/my.raw', np.float32).reshape(h, w)\n"
      "cv2.remap(img, mx, my, cv2.INTER_LINEAR, borderMode=cv2.BORDER_REPLICATE).tofile(d + '/out.raw')\n";
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program(
      {python, "-c", script, dir.path().string(), std::to_string(kCols), std::to_string(kRows)}, {}, &error))
      << error;
  const std::vector<std::uint8_t> theirs = read_bytes(dir / "out.raw");
  ASSERT_EQ(theirs.size(), static_cast<std::size_t>(kRows * kCols));
  EXPECT_LE(worst_interior(ours(src, m), theirs), 2);
}

TEST(LiquifyOutsideCheck, the_mesh_text_decodes_with_the_system_base64_to_the_mesh_file) {
  if (!korvi::testing::program_on_path("base64")) GTEST_SKIP() << "base64 is not installed";
  korvi::testing::TempDir dir;
  const Mesh m = painted_mesh();
  const std::string text = mesh_to_base64(m);
  {
    // The inner block closes the stream, so the whole text is on disk before base64 reads it.
    std::ofstream out(dir / "mesh.txt", std::ios::binary);
    out << text;
  }
  std::string decoded, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"base64", "-d", (dir / "mesh.txt").string()}, &decoded, {}, &error))
      << error;
  const std::vector<std::uint8_t> file = mesh_to_file(m);
  // Building the string from a pair of iterators keeps zero bytes, so the binary mesh file is
  // compared over its full length.
  EXPECT_EQ(decoded, std::string(file.begin(), file.end()));
}

}  // namespace
}  // namespace photodoc::liquify
