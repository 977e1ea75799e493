// Frequency Separation against libvips (its Gaussian gives the Low layer) and ImageMagick (the Linear Light composite of Low and
// High gives the source back).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster-engine/document/group_layer.h"
#include "raster-engine/layers/frequency_separation.h"
#include "raster-engine/tests/filter_scenes.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::filters {
namespace {

using testing::FilterScene;

// A painted gray picture is split into a Low and a High layer by split, which copies the planes
// out as packed bytes. The tests write those bytes as PGM files, run an outside program on them
// and compare its picture with ours through interior_difference. The byte vectors share the fixed
// size kRows by kCols, on which the indexing relies, so the tests check the size of a picture they
// read before comparing it.
constexpr int kRows = 120, kCols = 140;

// Shading, a hard-edged box and grain, like a small photograph.
void paint(FilterScene& scene) {
  Plane8& p = scene.layer().planes[0];
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      double v = 110 + 60 * std::sin(x * 0.07) * std::cos(y * 0.05);
      if (y > 30 && y < 80 && x > 40 && x < 100) v = 220 - 0.4 * y;
      v += testing::busy_sample(y, x, 5) % 17 - 8;
      p.row(y)[x] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
    }
}

// Copies row by row and takes only the visible columns, so the result is packed whatever the
// distance between the plane's rows.
std::vector<std::uint8_t> bytes(const Plane8& p) {
  std::vector<std::uint8_t> v;
  for (int y = 0; y < p.rows; ++y) v.insert(v.end(), p.row(y), p.row(y) + p.cols);
  return v;
}

struct Split {
  std::vector<std::uint8_t> source, low, high;
};

// Returns copies, so the result outlives the scene. The checks are EXPECT and not ASSERT because a
// fatal assertion cannot be used in a function that returns a value.
Split split(double radius, int method) {
  FilterScene scene(Mode::Grayscale, 8, kRows, kCols, false);
  paint(scene);
  std::string error;
  const std::uint64_t id = layer_ops::frequency_separation(*scene.doc, scene.history, radius, method, &error);
  EXPECT_NE(id, 0u) << error;
  const auto* group = static_cast<const GroupLayer*>(scene.doc->layers.find(id));
  // Without a group the vectors stay empty, and the callers stop on their check of low.
  if (group == nullptr) return {};
  return {bytes(scene.layer().planes[0]), bytes(static_cast<const PixelLayer&>(*group->children[0]).planes[0]),
          bytes(static_cast<const PixelLayer&>(*group->children[1]).planes[0])};
}

// Largest difference away from the borders, where the peers extend the
// picture their own way.
int interior_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int margin) {
  // A margin of 0 compares the whole picture, while 20 leaves the inner 100 by 80 samples. Both
  // vectors must hold kRows * kCols bytes.
  int worst = 0;
  for (int y = margin; y < kRows - margin; ++y)
    for (int x = margin; x < kCols - margin; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kCols + x;
      worst = std::max(worst, std::abs(a[i] - b[i]));
    }
  return worst;
}

TEST(RetouchOutsideCheckVips, the_gaussian_low_layer_is_the_gaussian_of_libvips) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "libvips' vips is not installed";
  korvi::testing::TempDir dir;
  const Split gauss = split(4, 0);
  ASSERT_FALSE(gauss.low.empty());
  ASSERT_TRUE(testing::write_pnm(dir / "in.pgm", {kCols, kRows, 1, gauss.source}));
  // In float, then rounded to bytes (+0.5 and the cast's truncation).
  ASSERT_TRUE(korvi::testing::run_program({"vips", "gaussblur", (dir / "in.pgm").string(), (dir / "gauss.v").string(),
                                           "4", "--min-ampl", "0.001", "--precision", "float"}));
  // Adding 0.5 first turns truncation into rounding: 99.6 becomes 100.1 and is stored as 100,
  // while 99.4 becomes 99.9 and is stored as 99.
  ASSERT_TRUE(korvi::testing::run_program({"vips", "linear", (dir / "gauss.v").string(), (dir / "gauss.pgm").string(),
                                           "1", "0.5", "--uchar"}));
  const testing::PnmImage theirs = testing::read_pnm(dir / "gauss.pgm");
  ASSERT_EQ(theirs.pixels.size(), gauss.low.size()) << "vips wrote no picture of the size";
  // With sigma 4 the Gaussian falls to the 0.001 cut-off about 15 samples out, so a margin of 20
  // keeps the border out of the libvips result.
  EXPECT_LE(interior_difference(gauss.low, theirs.pixels, 20), 1);
}

TEST(RetouchOutsideCheckMagick, low_and_high_in_linear_light_give_the_source_back) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  for (int method : {0, 1}) {
    const Split s = split(6, method);
    ASSERT_FALSE(s.low.empty());
    ASSERT_TRUE(testing::write_pnm(dir / "low.pgm", {kCols, kRows, 1, s.low}));
    ASSERT_TRUE(testing::write_pnm(dir / "high.pgm", {kCols, kRows, 1, s.high}));
    // Low comes first as the backdrop and High second as the layer on top; the mode is not
    // symmetric. It computes low + 2 * high - 255, so 100 and 130 give 105.
    ASSERT_TRUE(korvi::testing::run_program({"convert", (dir / "low.pgm").string(), (dir / "high.pgm").string(),
                                             "-compose", "LinearLight", "-composite", "-depth", "8",
                                             (dir / "back.pgm").string()}));
    const testing::PnmImage back = testing::read_pnm(dir / "back.pgm");
    ASSERT_EQ(back.pixels.size(), s.source.size()) << "convert wrote no picture of the size";
    // One step in High moves the result by two, so with a Low of 100 a source of 106 can only be
    // met as 105 or 107: hence the tolerance of 1. The composite looks at no neighbours, so the
    // borders are compared too.
    EXPECT_LE(interior_difference(back.pixels, s.source, 0), 1) << method;
  }
}

}  // namespace
}  // namespace photodoc::filters
