// Layer transforms against ImageMagick and libvips on a grey picture made
// here: quarter turns and flips must agree exactly, at 8 and 16 bits; the
// corner effects, scaling and a scaled and turned free transform within two
// levels (of 255) on interiors, where every program's sampling footprint
// lies inside the picture. A check whose program is missing is skipped.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/geometry/corner_effects.h"
#include "raster-engine/geometry/layer_scaling.h"
#include "raster-engine/geometry/layer_transforms.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/layer_fixtures.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::geometry_ops {
namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;

// The sides differ, so a quarter turn has to swap width and height, and mixed-up axes fail the
// size assertions.
constexpr int kRows = 120;
constexpr int kCols = 160;

// Smooth waves with some finer texture, as photographs have.
double wave(int y, int x, double fine) {
  // Values stay within 128 ± (70 + fine). With the largest fine used here, 30, that is 98 to
  // either side, or 30 to 226, so rounding to a byte needs no clamp.
  return 128 + 70 * std::sin(x / 9.0) * std::cos(y / 11.0) + fine * std::sin((x + 2 * y) / 4.0);
}

// Shortest text that reads back as the same double, with a decimal point whatever the locale.
// to_chars writes no terminating zero, so the string is built from the end pointer it returns.
std::string num(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// A grey document holding the picture as a transparent-capable layer over
// the whole canvas.
struct Scene {
  // The document owns the layer; `layer` only points into its tree and lives as long as `doc`.
  std::unique_ptr<DivuzDocument> doc;
  PixelLayer* layer = nullptr;
  History history;

  Scene(int depth, double fine) {
    doc = testing::layered_doc(Mode::Grayscale, kRows, kCols, depth);
    layer = testing::add_pixels(*doc, "Picture", {0, 0, kRows, kCols}, {0});
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) {
        const double v = wave(y, x, fine);
        if (depth == 16) {
          // The factor 257 maps the 8-bit range onto the 16-bit one, 255 to 65535, so both depths
          // hold the same picture.
          layer->deep_planes[0].row(y)[x] = static_cast<std::uint16_t>(std::lround(v * 257));
        } else {
          layer->planes[0].row(y)[x] = static_cast<std::uint8_t>(std::lround(v));
        }
      }
    // At 16 bits only the deep plane has been written so far. The 8-bit plane is derived from it
    // first and the plane cache refreshed after that, so the layer's copies agree before a
    // transform reads them.
    if (depth == 16) {
      layer->proxy_from_deep({0, 0, kRows, kCols});
      layer->refresh_plane_cache();
    }
    doc->active_layer = layer->id;
  }

  // Saves the samples of the plane that is authoritative at this depth, without the alpha. It
  // expects the untouched layer: sizes come from kRows and kCols, not from the layer's bounds, so
  // call it before the transform.
  bool write(const std::filesystem::path& path) const {
    if (doc->depth == 16) {
      testing::Pgm16Image image{kCols, kRows, {}};
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) image.pixels.push_back(layer->deep_planes[0].row(y)[x]);
      return testing::write_pgm16(path, image);
    }
    testing::PnmImage image{kCols, kRows, 1, {}};
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) image.pixels.push_back(layer->planes[0].row(y)[x]);
    return testing::write_pnm(path, image);
  }
};

// The largest difference, in 8-bit levels, between our layer and a picture
// lying at document (0, 0), over the layer's pixels whose neighbourhood of
// `margin` is fully opaque and inside both pictures.
double interior_difference(const PixelLayer& layer, const testing::PnmImage& theirs, int margin, int* compared) {
  double worst = 0;
  *compared = 0;
  const IRect& b = layer.bounds;
  // Takes document coordinates. The bounds test has to come first, since the alpha row is indexed
  // relative to the layer's corner. A layer without alpha counts as opaque throughout.
  const auto opaque = [&](int y, int x) {
    if (y < b.top || x < b.left || y >= b.bottom || x >= b.right) return false;
    return !layer.alpha || layer.alpha->row(y - b.top)[x - b.left] == 255;
  };
  // Starting `margin` pixels in keeps the whole neighbourhood inside their picture, so only our
  // layer needs testing below.
  for (int y = margin; y < theirs.height - margin; ++y) {
    for (int x = margin; x < theirs.width - margin; ++x) {
      bool inside = true;
      // With a margin of 3 this looks at up to 7 x 7 pixels and stops at the first one that is not
      // opaque.
      for (int dy = -margin; dy <= margin && inside; ++dy)
        for (int dx = -margin; dx <= margin && inside; ++dx) inside = opaque(y + dy, x + dx);
      if (!inside) continue;
      const double ours = layer.planes[0].row(y - b.top)[x - b.left];
      worst = std::max(worst, std::abs(ours - theirs.pixels[static_cast<std::size_t>(y) * theirs.width + x]));
      // An empty comparison would return 0 and look like perfect agreement, so callers also check
      // this count against a minimum.
      ++*compared;
    }
  }
  return worst;
}

class LayerTransformsOutsideCheck : public ::testing::Test {
 protected:
  std::filesystem::path file(const char* name) const { return dir.path() / name; }
  // gtest's ASSERT macros need a void function, so a failed run is only recorded here and the read
  // goes ahead. Callers assert the size of the picture before they use its pixels.
  testing::PnmImage run_and_read(const std::vector<std::string>& argv, const char* out) {
    std::string error;
    EXPECT_TRUE(run_program(argv, {}, &error)) << argv[0] << ": " << error;
    return testing::read_pnm(file(out));
  }
  // A new fixture is built for each test, so tests do not share files. Cases within one test
  // overwrite in.pgm and out.pgm.
  korvi::testing::TempDir dir;
};

TEST_F(LayerTransformsOutsideCheck, quarter_turns_and_flips_equal_imagemagick) {
  if (!program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  struct Case {
    std::int64_t kind;
    const char* option;
    const char* value;
  };
  for (int depth : {8, 16}) {
    // Pairs our kind numbers with convert's options: 3 and 4 are the clockwise and
    // counter-clockwise quarter turns, 2 the half turn, 0 mirrors left to right and 1 top to
    // bottom.
    for (const Case& c : {Case{3, "-rotate", "90"}, Case{4, "-rotate", "-90"}, Case{2, "-rotate", "180"},
                          Case{0, "-flop", nullptr}, Case{1, "-flip", nullptr}}) {
      SCOPED_TRACE(std::string(c.option) + (c.value ? c.value : "") + " at " + std::to_string(depth));
      // Each case needs its own scene, because the transform changes the layer in place.
      Scene scene(depth, 30);
      ASSERT_TRUE(scene.write(file("in.pgm")));
      std::vector<std::string> argv = {"convert", file("in.pgm").string(), c.option};
      if (c.value != nullptr) argv.push_back(c.value);
      argv.push_back(file("out.pgm").string());
      std::string error;
      ASSERT_TRUE(run_program(argv, {}, &error)) << error;
      ASSERT_TRUE(transform_layer(*scene.doc, scene.history, scene.layer->id, c.kind, {}, &error)) << error;
      const PixelLayer& layer = *scene.layer;
      if (depth == 16) {
        // At 16 bits the deep plane is compared, as the 8-bit proxy would hide errors in the low
        // byte. The sizes are asserted first because the loops index our plane by their width and
        // height.
        const testing::Pgm16Image theirs = testing::read_pgm16(file("out.pgm"));
        ASSERT_EQ(theirs.width, layer.bounds.width());
        ASSERT_EQ(theirs.height, layer.bounds.height());
        std::vector<std::uint16_t> ours;
        for (int y = 0; y < theirs.height; ++y)
          for (int x = 0; x < theirs.width; ++x) ours.push_back(layer.deep_planes[0].row(y)[x]);
        EXPECT_EQ(ours, theirs.pixels);
      } else {
        const testing::PnmImage theirs = testing::read_pnm(file("out.pgm"));
        ASSERT_EQ(theirs.width, layer.bounds.width());
        ASSERT_EQ(theirs.height, layer.bounds.height());
        std::vector<std::uint8_t> ours;
        for (int y = 0; y < theirs.height; ++y)
          for (int x = 0; x < theirs.width; ++x) ours.push_back(layer.planes[0].row(y)[x]);
        EXPECT_EQ(ours, theirs.pixels);
      }
    }
  }
}

TEST_F(LayerTransformsOutsideCheck, perspective_and_skew_agree_with_imagemagick_distort) {
  if (!program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  struct Case {
    std::int32_t kind;
    const char* method;
    // Destination corners (x, y): top-left, top-right, bottom-right, bottom-left.
    double x[4], y[4];
  };
  // In the Affine case the last corner is top-right plus bottom-left minus top-left: x = 150 + 10
  // - 20 = 140 and y = 16 + 102 - 6 = 112.
  const Case cases[] = {
      {2, "Perspective", {12, 150, 140, 4}, {8, 20, 110, 100}},
      {2, "Perspective", {30, 130, 158, 0}, {0, 5, 118, 112}},
      // A parallelogram: the bottom-right corner follows from the others.
      {1, "Affine", {20, 150, 140, 10}, {6, 16, 112, 102}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Scene scene(8, 12);
    ASSERT_TRUE(scene.write(file("in.pgm")));
    // Source corners lie on the outer pixel edges, 0 to 160 and 0 to 120, not on the centres of
    // the corner pixels.
    const double sx[4] = {0, kCols, kCols, 0}, sy[4] = {0, 0, kRows, kRows};
    std::string points;
    // Three point pairs fix an affine map, four a perspective one. The order puts bottom-right
    // last, so it is the corner left out for Affine.
    const int count = c.kind == 2 ? 4 : 3;
    const int order[4] = {0, 1, 3, 2};
    for (int n = 0; n < count; ++n) {
      const int i = order[n];
      // Each pair reads source then destination, x before y; the Affine case starts with "0,0 20,6
      // ".
      points += num(sx[i]) + "," + num(sy[i]) + " " + num(c.x[i]) + "," + num(c.y[i]) + " ";
    }
    // The point filter switches off ImageMagick's area resampling, so that the catrom
    // interpolation alone decides each sample, the nearest match to our bicubic.
    const testing::PnmImage theirs =
        run_and_read({"convert", file("in.pgm").string(), "-virtual-pixel", "transparent", "-filter", "point",
                      "-interpolate", "catrom", "-distort", c.method, points, file("out.pgm").string()},
                     "out.pgm");
    ASSERT_EQ(theirs.width, kCols);
    // Our corners go clockwise from the top-left with y before x, the opposite of the order in the
    // point list above.
    const double corners[8] = {c.y[0], c.x[0], c.y[1], c.x[1], c.y[2], c.x[2], c.y[3], c.x[3]};
    std::string error;
    ASSERT_TRUE(perspective_corners(*scene.doc, scene.history, scene.layer->id, c.kind, corners, Interp::Bicubic,
                                    {}, &error))
        << error;
    int compared = 0;
    EXPECT_LE(interior_difference(*scene.layer, theirs, 3, &compared), 2);
    // At least a third of the canvas, 6400 pixels, must have been compared.
    EXPECT_GT(compared, kRows * kCols / 3);
  }
}

TEST_F(LayerTransformsOutsideCheck, scaling_agrees_with_vips_resize) {
  if (!program_on_path("vips")) GTEST_SKIP() << "libvips's vips is not installed";
  Scene scene(8, 12);
  ASSERT_TRUE(scene.write(file("in.pgm")));
  // The two scales differ, 100 / 160 = 0.625 across and 80 / 120 = 0.667 down, so swapped axes
  // cannot pass.
  constexpr int rows = 80, cols = 100;
  std::string error;
  ASSERT_TRUE(run_program({"vips", "resize", file("in.pgm").string(), file("out.pgm").string(),
                           num(static_cast<double>(cols) / kCols), "--vscale", num(static_cast<double>(rows) / kRows),
                           "--kernel", "cubic"},
                          {}, &error))
      << error;
  const testing::PnmImage theirs = testing::read_pnm(file("out.pgm"));
  ASSERT_EQ(theirs.width, cols);
  ASSERT_EQ(theirs.height, rows);
  ASSERT_TRUE(scale_layer(*scene.doc, scene.history, scene.layer->id, {0, 0, rows, cols}, Interp::Bicubic, &error))
      << error;
  int compared = 0;
  EXPECT_LE(interior_difference(*scene.layer, theirs, 3, &compared), 2);
  // More than half of the 8000 result pixels must lie in the compared interior.
  EXPECT_GT(compared, rows * cols / 2);
}

TEST_F(LayerTransformsOutsideCheck, scale_and_turn_agree_with_vips_affine) {
  if (!program_on_path("vips")) GTEST_SKIP() << "libvips's vips is not installed";
  // A smooth picture: our resize then turn and vips's one affine pass fold
  // their taps differently, which only fine texture shows.
  // Shrunk, and grown as a Free Transform of 30 degrees and 130 % leaves it.
  for (const double scale : {0.8, 1.3}) {
    SCOPED_TRACE(scale);
    Scene scene(8, 0);
    ASSERT_TRUE(scene.write(file("in.pgm")));
    const double degrees = 30;
    const double rad = degrees * 3.14159265358979323846 / 180;
    // A matrix for y pointing down, where a positive angle turns clockwise: x' = a x + b y and y'
    // = c x + d y. At scale 0.8 that gives a = d = 0.693, b = -0.4 and c = 0.4.
    const double a = scale * std::cos(rad), b = -scale * std::sin(rad), c = scale * std::sin(rad),
                 d = scale * std::cos(rad);
    std::string error;
    // The last five numbers are the left, top, right and bottom of the new box, then its angle. As
    // the box starts at 0, 0, right and bottom equal the scaled width and height.
    ASSERT_TRUE(free_transform_layer(*scene.doc, scene.history, scene.layer->id, {0, 0, kRows, kCols}, Interp::Bicubic,
                                     {}, &error, 0, 0, kCols * scale, kRows * scale, degrees))
        << error;
    const IRect& placed = scene.layer->bounds;
    // Where our turned plane holds the picture's centre: half its raw turned
    // extents (of the resized size) in, plus half a pixel.
    const double rows = kRows * scale, cols = kCols * scale;
    const double s = std::abs(std::sin(rad)), k = std::abs(std::cos(rad));
    // At scale 0.8 the resized picture is 128 x 96, so the centre lies (127 * 0.866 + 95 * 0.5) /
    // 2 + 0.5 = 79.24 pixels right of the layer's left edge.
    const double centre_x = placed.left + ((cols - 1) * k + (rows - 1) * s) / 2 + 0.5;
    const double centre_y = placed.top + ((cols - 1) * s + (rows - 1) * k) / 2 + 0.5;
    // vips maps pixel indexes; our map is between pixel edges.
    const double ox = centre_x - (a * kCols / 2 + b * kRows / 2) + (a + b) / 2 - 0.5;
    // The first part moves the source centre (80, 60) onto our centre. The rest converts to
    // indexes: index i has its middle at i + 0.5, so half a pixel goes through the matrix on the
    // way in and half a pixel comes off on the way out.
    const double oy = centre_y - (c * kCols / 2 + d * kRows / 2) + (c + d) / 2 - 0.5;
    // The output area is set to our layer's bounds, so both pictures have the same size and
    // origin.
    ASSERT_TRUE(run_program({"vips", "affine", file("in.pgm").string(), file("out.pgm").string(),
                             num(a) + " " + num(b) + " " + num(c) + " " + num(d), "--interpolate", "bicubic",
                             "--oarea",
                             std::to_string(placed.left) + " " + std::to_string(placed.top) + " " +
                                 std::to_string(placed.width()) + " " + std::to_string(placed.height()),
                             "--odx", num(ox), "--ody", num(oy)},
                            {}, &error))
        << error;
    testing::PnmImage theirs = testing::read_pnm(file("out.pgm"));
    ASSERT_EQ(theirs.width, placed.width());
    // Their picture lies at the layer's origin: shift ours to match.
    PixelLayer& layer = *scene.layer;
    // This must be a copy: `placed` refers to the layer's own bounds and changes with the next
    // line.
    const IRect bounds = layer.bounds;
    layer.bounds = {0, 0, bounds.height(), bounds.width()};
    int compared = 0;
    EXPECT_LE(interior_difference(layer, theirs, 3, &compared), 2);
    layer.bounds = bounds;
    // A minimum count, so that a misplaced picture with no shared interior cannot pass.
    EXPECT_GT(compared, 2000);
  }
}

}  // namespace
}  // namespace photodoc::geometry_ops
