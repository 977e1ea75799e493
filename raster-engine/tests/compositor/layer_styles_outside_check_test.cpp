// Layer style graphs against the same effects built by other programs on the
// same shape: ImageMagick's -shadow for the drop shadow, its -morphology for
// the stroke ring, and libvips' gaussblur for the blur. A missing program
// skips its check.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "raster-engine/tests/pnm_files.h"
#include "raster-engine/compositor/layer_styles.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;

constexpr std::int32_t kSize = 96;

// An anti-aliased disc and a bar drawn by ImageMagick, as the alpha plane a
// shape layer would have.
class ShapeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
    const std::string size = std::to_string(kSize) + "x" + std::to_string(kSize);
    std::string error;
    ASSERT_TRUE(run_program({"convert", "-size", size, "xc:none", "-fill", "white", "-draw", "circle 44,46 44,20",
                             "-draw", "rectangle 60,10 84,30", shape_png()},
                            {}, &error))
        << error;
    source_ = read_alpha(shape_png());
    ASSERT_EQ(source_.a.size(), static_cast<std::size_t>(kSize * kSize));
  }

  std::string shape_png() const { return (dir_ / "shape.png").string(); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  // The alpha of an image file as a coverage plane over the fixture's square.
  AlphaImage read_alpha(const std::string& file) {
    const std::string pgm = (dir_ / "alpha.pgm").string();
    std::string error;
    EXPECT_TRUE(run_program({"convert", file, "-alpha", "extract", "-depth", "8", pgm}, {}, &error)) << error;
    return plane_of(testing::read_pnm(pgm));
  }

  static AlphaImage plane_of(const testing::PnmImage& image) {
    AlphaImage a;
    if (image.width != kSize || image.height != kSize || image.channels != 1) return a;
    a.rect = {0, 0, kSize, kSize};
    a.a = image.pixels;
    return a;
  }

  static void compare(const AlphaImage& ours, const AlphaImage& theirs, int max_tolerance, double mean_tolerance,
                      const char* what) {
    ASSERT_EQ(ours.a.size(), theirs.a.size()) << what;
    int worst = 0;
    double sum = 0;
    for (std::size_t i = 0; i < ours.a.size(); ++i) {
      const int d = std::abs(static_cast<int>(ours.a[i]) - static_cast<int>(theirs.a[i]));
      worst = std::max(worst, d);
      sum += d;
    }
    const double mean = sum / static_cast<double>(ours.a.size());
    EXPECT_LE(worst, max_tolerance) << what << ": mean " << mean;
    EXPECT_LE(mean, mean_tolerance) << what << ": worst " << worst;
  }

  korvi::testing::TempDir dir_;
  AlphaImage source_;
};

// The stroke ring is exact: both sides take the maximum over the same square.
TEST_F(ShapeFixture, stroke_ring_matches_imagemagick_square_dilation) {
  for (int size : {1, 3, 6}) {
    PixelLayer layer;
    layer.stroke.on = true;
    layer.stroke.position = 0;
    layer.stroke.size = static_cast<float>(size);
    const auto passes = build_effect_passes(kStrokeId, layer, source_, source_.rect);
    ASSERT_EQ(passes.size(), 1u);
    std::string error;
    ASSERT_TRUE(run_program({"convert", shape_png(), "-alpha", "extract", "-morphology", "Dilate",
                             "Square:" + std::to_string(size), "-depth", "8", path("dilated.pgm")},
                            {}, &error))
        << error;
    const AlphaImage dilated = plane_of(testing::read_pnm(path("dilated.pgm")));
    ASSERT_FALSE(dilated.a.empty());
    AlphaImage ring = dilated;
    for (std::size_t i = 0; i < ring.a.size(); ++i) ring.a[i] = static_cast<std::uint8_t>(div255(dilated.a[i] * (255 - source_.a[i])));
    compare(passes[0].coverage, ring, 0, 0.0, ("stroke size " + std::to_string(size)).c_str());
  }
}

// ImageMagick's shadow and libvips' gaussblur are true Gaussians of σ; ours
// blurs with σ = size / 3 as three box blurs from σ 2 up, whose box width is
// rounded to whole pixels (σ 5 blurs as σ 4.47). Across σ 1 to 5 that stays
// within 14 levels of the true Gaussian and 2.5 on average: the tolerance.
constexpr int kBoxBlurWorst = 14;
constexpr double kBoxBlurMean = 2.5;
TEST_F(ShapeFixture, drop_shadow_matches_imagemagick_shadow) {
  struct Case {
    float angle, distance, size;
    int dx, dy;
  };
  const Case cases[] = {{180, 6, 9, 6, 0}, {90, 4, 3, 0, 4}, {180, 3, 15, 3, 0}};
  for (const Case& c : cases) {
    PixelLayer layer;
    layer.dropShadow.on = true;
    layer.dropShadow.angle = c.angle;
    layer.dropShadow.distance = c.distance;
    layer.dropShadow.size = c.size;
    const auto passes = build_effect_passes(kDropShadowId, layer, source_, source_.rect);
    ASSERT_EQ(passes.size(), 1u);
    const std::string sigma = std::to_string(c.size / 3.0);
    const std::string geometry = "100x" + sigma + "+" + std::to_string(c.dx) + "+" + std::to_string(c.dy);
    std::string error;
    ASSERT_TRUE(run_program({"convert", "-size", std::to_string(kSize) + "x" + std::to_string(kSize), "xc:none", "(",
                             shape_png(), "-background", "black", "-shadow", geometry, ")", "-background", "none", "-flatten",
                             path("shadow.png")},
                            {}, &error))
        << error;
    const AlphaImage theirs = read_alpha(path("shadow.png"));
    compare(passes[0].coverage, theirs, kBoxBlurWorst, kBoxBlurMean, ("shadow " + geometry).c_str());
  }
}

TEST_F(ShapeFixture, glow_blur_matches_vips_gaussblur) {
  if (!program_on_path("vips")) GTEST_SKIP() << "vips is not installed";
  testing::PnmImage alpha{kSize, kSize, 1, source_.a};
  ASSERT_TRUE(testing::write_pnm(path("source.pgm"), alpha));
  for (float size : {3.0f, 7.5f, 12.0f, 15.0f}) {
    PixelLayer layer;
    layer.outerGlow.on = true;
    layer.outerGlow.size = size;
    const auto passes = build_effect_passes(kOuterGlowId, layer, source_, source_.rect);
    ASSERT_EQ(passes.size(), 1u);
    std::string error;
    ASSERT_TRUE(run_program({"vips", "gaussblur", path("source.pgm"), path("blurred.v"), std::to_string(size / 3.0),
                             "--min-ampl", "0.001", "--precision", "float"},
                            {}, &error))
        << error;
    ASSERT_TRUE(run_program({"vips", "cast", path("blurred.v"), path("blurred.pgm"), "uchar"}, {}, &error)) << error;
    const AlphaImage theirs = plane_of(testing::read_pnm(path("blurred.pgm")));
    compare(passes[0].coverage, theirs, kBoxBlurWorst, kBoxBlurMean, ("glow size " + std::to_string(size)).c_str());
  }
}

}  // namespace
}  // namespace photodoc
