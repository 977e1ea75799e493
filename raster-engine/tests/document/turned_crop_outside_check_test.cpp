// The crop tool's turned crop against libvips: a soft plasma picture
// ImageMagick makes, turned by `vips rotate` (bicubic) and cut by `vips crop`
// to the box our crop takes, its centre turned about the picture's centre.
// vips places its turned canvas by its own rounding, a fraction of a pixel
// off ours, so pixels agree within a few levels on this smooth picture; a
// turn the wrong way or a box in the wrong place is tens of levels off.
// Skipped when vips or convert is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/geometry/orientation.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::geometry_ops {
namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;

constexpr const char* kConvert = "/usr/bin/convert";

TEST(TurnedCropOutsideCheck, turned_crops_match_vips_rotate_and_crop) {
  if (!program_on_path("vips")) GTEST_SKIP() << "libvips' vips is not installed";
  if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const std::filesystem::path picture = dir / "plasma.pgm";
  std::string error;
  ASSERT_TRUE(run_program({kConvert, "-seed", "11", "-size", "300x240", "plasma:fractal", "-blur", "0x4",
                           "-colorspace", "Gray", "-depth", "8", picture.string()},
                          {}, &error))
      << error;
  const testing::PnmImage source = testing::read_pnm(picture);
  ASSERT_EQ(source.channels, 1);
  ASSERT_EQ(source.width, 300);

  struct Case {
    double degrees, cx, cy, half_width, half_height;
  };
  const Case cases[] = {
      {10, 150, 120, 80, 50},    // centred
      {-23.5, 110, 140, 60, 40},  // off centre, the other way
      {3, 200, 90, 45.4, 30.6},  // a straighten-sized turn, a box that rounds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    auto doc = DivuzDocument::create(Mode::Grayscale, source.height, source.width, false);
    PixelLayer& layer = *doc->background_layer();
    for (int y = 0; y < source.height; ++y)
      for (int x = 0; x < source.width; ++x)
        layer.planes[0].row(y)[x] = source.pixels[static_cast<std::size_t>(y) * source.width + x];
    History history;
    ASSERT_TRUE(rotate_and_crop(*doc, history, c.degrees, Interp::Bicubic, {0}, c.cx, c.cy, c.half_width,
                                c.half_height, &error))
        << error;
    const int cols = doc->width, rows = doc->height;
    // Each edge is rounded on its own, so a size may be a pixel short.
    EXPECT_LE(std::abs(cols - 2 * c.half_width), 1);
    EXPECT_LE(std::abs(rows - 2 * c.half_height), 1);

    const std::filesystem::path turned = dir / "turned.v", cut = dir / "cut.pgm";
    // "--" ends the options, so that a negative angle is read as one.
    ASSERT_TRUE(run_program({"vips", "rotate", "--interpolate", "bicubic", "--", picture.string(), turned.string(),
                             std::to_string(c.degrees)},
                            {}, &error))
        << error;
    std::string said;
    ASSERT_TRUE(korvi::testing::run_program_output({"vipsheader", "-f", "width", turned.string()}, &said, {}, &error));
    const double turned_cols = korvi::testing::leading_number(said);
    ASSERT_TRUE(korvi::testing::run_program_output({"vipsheader", "-f", "height", turned.string()}, &said, {}, &error));
    const double turned_rows = korvi::testing::leading_number(said);
    // Positive angles turn clockwise on screen, rows growing downwards.
    const double t = c.degrees * M_PI / 180, dx = c.cx - source.width / 2.0, dy = c.cy - source.height / 2.0;
    const double centre_x = turned_cols / 2 + dx * std::cos(t) - dy * std::sin(t);
    const double centre_y = turned_rows / 2 + dx * std::sin(t) + dy * std::cos(t);
    const long left = std::lround(centre_x - cols / 2.0), top = std::lround(centre_y - rows / 2.0);
    ASSERT_TRUE(run_program({"vips", "crop", turned.string(), cut.string(), std::to_string(left), std::to_string(top),
                             std::to_string(cols), std::to_string(rows)},
                            {}, &error))
        << error;
    const testing::PnmImage theirs = testing::read_pnm(cut);
    ASSERT_EQ(theirs.width, cols);
    ASSERT_EQ(theirs.height, rows);

    int worst = 0;
    double total = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        const int d = std::abs(doc->background_layer()->planes[0].row(y)[x] -
                               theirs.pixels[static_cast<std::size_t>(y) * cols + x]);
        worst = std::max(worst, d);
        total += d;
      }
    std::printf("%.1f degrees: worst %d levels, mean %.2f\n", c.degrees, worst, total / (static_cast<double>(rows) * cols));
    EXPECT_LE(worst, 6);
    EXPECT_LE(total / (static_cast<double>(rows) * cols), 1.5);
  }
}

}  // namespace
}  // namespace photodoc::geometry_ops
