// Fill, Stroke, pattern fills, Defringe and Content-Aware against outside
// references: a 37 % Multiply fill against numpy's arithmetic, a 5-pixel
// centred stroke against ImageMagick's rectangle on the straight runs, a
// pattern fill against ImageMagick's tile:, Defringe's core and nearest
// core against SciPy's distance transforms, and a gradient hole against
// OpenCV's inpaint. A check whose program is missing is skipped.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/edits/defringe.h"
#include "raster-engine/edits/fill_and_stroke.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

using photodoc::testing::PnmImage;

// Each test builds a small document, runs one edit on it through a History and checks the
// resulting samples against an outside program. Pictures pass between the two sides as PNM files.
// For the Python checks the state before the edit must be saved first, because the edit changes
// the layer in place; the script then works out the expected result and prints its errors as
// numbers. For the ImageMagick checks the program draws the expected picture and the comparison is
// made here.
constexpr const char* kFillPython = "/usr/bin/python3";
constexpr const char* kFillConvert = "/usr/bin/convert";

bool fill_python_has(const char* modules) {
  return std::filesystem::exists(kFillPython) &&
         korvi::testing::run_program({kFillPython, "-c", std::string("import ") + modules});
}

// Interleaves the separate planes pixel by pixel, the order a colour PNM needs. The layer must
// have at least `channels` planes, and its alpha is not included.
PnmImage planes_image(const PixelLayer& layer, int channels) {
  PnmImage img{layer.bounds.width(), layer.bounds.height(), channels, {}};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      for (int k = 0; k < channels; ++k) img.pixels.push_back(layer.planes[k].row(y)[x]);
  return img;
}

// The layer must have an alpha plane, which is written out as a gray picture.
PnmImage alpha_image(const PixelLayer& layer) {
  PnmImage img{layer.bounds.width(), layer.bounds.height(), 1, {}};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) img.pixels.push_back(layer.alpha->row(y)[x]);
  return img;
}

// The files reach the script as sys.argv[1], sys.argv[2] and so on, in the order given. A failed
// run is recorded here because its output may be empty, and atoi would read that as 0, the very
// value some callers expect.
std::string fill_python(const std::string& script, const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> argv = {kFillPython, "-c", script};
  for (const auto& f : files) argv.push_back(f.string());
  std::string out, err;
  EXPECT_TRUE(korvi::testing::run_program_output(argv, &out, {}, &err)) << err;
  return out;
}

// Shared start of the Python scripts. pnm returns rows x columns x channels even for a gray
// picture, so scripts take [:, :, 0] there. The samples become int so that differences can be
// negative instead of wrapping at 256.
constexpr const char* kFillReadPnm = R"(
import sys, numpy as np
def pnm(path):
    data = open(path, 'rb').read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    ch = 3 if parts[0] == b'P6' else 1
    return np.frombuffer(parts[4][-w*h*ch:], np.uint8).reshape(h, w, ch).astype(int)
)";

// The 70 per plane makes the channels differ, so a mix-up of planes would show. The sum wraps at
// 256, which adds hard steps to the slopes.
void ramp(PixelLayer& layer) {
  for (std::size_t k = 0; k < layer.planes.size(); ++k)
    for (int y = 0; y < layer.planes[k].rows; ++y)
      for (int x = 0; x < layer.planes[k].cols; ++x)
        layer.planes[k].row(y)[x] = static_cast<std::uint8_t>((x * 5 + y * 3 + static_cast<int>(k) * 70) % 256);
}

// Both steps round to the nearest integer by adding 127 before dividing by 255. At row 10, column
// 10 the red sample is 80: Multiply with 200 gives (16000 + 127) / 255 = 63, and the blend gives
// (94 * 63 + 161 * 80 + 127) / 255 = 74. The weights 94 and 161 add up to 255.
TEST(FillOutsideCheck, multiply_at_37_percent_matches_numpy) {
  if (!fill_python_has("numpy")) GTEST_SKIP() << "Debian's python3 with numpy is not installed";
  auto doc = DivuzDocument::create(Mode::RGB, 50, 60, false);
  PixelLayer* layer = doc->active_pixel_layer();
  ramp(*layer);
  korvi::testing::TempDir dir;
  ASSERT_TRUE(testing::write_pnm(dir / "before.ppm", planes_image(*layer, 3)));
  History history;
  // The bounds are top, left, bottom and right with the last two exclusive, which is the slice
  // [10:40, 10:50] of the script.
  doc->selection.bounds = {10, 10, 40, 50};
  FillOptions options;
  options.color_a[0] = 200;
  options.color_a[1] = 120;
  options.color_a[2] = 30;
  options.mode = kPaintMultiply;
  options.opacity = 94;  // 37 % of 255, rounded
  std::string error;
  ASSERT_TRUE(fill_selection(*doc, history, doc->active_layer, options, &error)) << error;
  // Reads through the pointer taken before the fill, so the check relies on the fill changing that
  // same layer.
  ASSERT_TRUE(testing::write_pnm(dir / "after.ppm", planes_image(*layer, 3)));
  const std::string script = std::string(kFillReadPnm) + R"(
a = pnm(sys.argv[1]); b = pnm(sys.argv[2])
want = a.copy()
src = np.array([200, 120, 30])
inner = a[10:40, 10:50]
mul = (inner * src + 127) // 255
want[10:40, 10:50] = (94 * mul + 161 * inner + 127) // 255
print(int(np.abs(want - b).max()))
)";
  // The expected picture starts as a copy of the first, so a largest difference of 0 also proves
  // that nothing outside the selection changed.
  EXPECT_EQ(std::atoi(fill_python(script, {dir / "before.ppm", dir / "after.ppm"}).c_str()), 0);
}

TEST(FillOutsideCheck, centred_five_pixel_stroke_matches_imagemagick_along_the_sides) {
  if (!std::filesystem::exists(kFillConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  auto doc = DivuzDocument::create(Mode::Grayscale, 80, 100, false);
  History history;
  doc->selection.bounds = {20, 20, 60, 80};  // columns 20..79, rows 20..59
  const std::uint8_t black[4] = {0, 0, 0, 0};
  std::string error;
  ASSERT_TRUE(stroke_selection(*doc, history, doc->active_layer, 5, 1, black, 255, 0, &error)) << error;
  korvi::testing::TempDir dir;
  // ImageMagick puts pixel centres on whole numbers, so the selection's
  // edge lies at 19.5 and 79.5. Ours leans the odd pixel outward (3 out,
  // 2 in: columns 17..21 and 78..82), which is ImageMagick's 5-wide line
  // centred half a pixel further out, at 19 and 80.
  std::string why, why_out;
  // The line around 19 covers 16.5 to 21.5, which is columns 17..21. The threshold turns partly
  // covered samples into plain black or white, so the comparison can be exact. Note that -size
  // takes width before height, while the document is created with rows first.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {kFillConvert, "-size", "100x80", "xc:white", "-fill", "none", "-stroke", "black", "-strokewidth", "5",
       "-draw", "rectangle 19,19 80,60", "-colorspace", "gray", "-threshold", "50%", "-depth", "8",
       (dir / "theirs.pgm").string()},
      &why_out, {}, &why))
      << why;
  const PnmImage theirs = testing::read_pnm(dir / "theirs.pgm");
  ASSERT_EQ(theirs.width, 100);
  const Plane8& ours = doc->background_layer()->planes[0];
  // Counts the samples of the first pass, 24 rows by 80 columns.
  int compared = 0;
  // The straight runs, away from the corners where the two round or square.
  for (int y = 28; y < 52; ++y)
    for (int x = 10; x < 90; ++x) {
      ASSERT_EQ(ours.row(y)[x], theirs.pixels[static_cast<std::size_t>(y) * 100 + x]) << y << "," << x;
      ++compared;
    }
  // The first pass crossed the left and right sides; this one crosses the top and bottom, leaving
  // out the corners in the same way.
  for (int x = 28; x < 72; ++x)
    for (int y = 10; y < 70; ++y) ASSERT_EQ(ours.row(y)[x], theirs.pixels[static_cast<std::size_t>(y) * 100 + x]);
  EXPECT_GT(compared, 0);
}

TEST(FillOutsideCheck, pattern_fill_equals_imagemagick_tile) {
  if (!std::filesystem::exists(kFillConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  Pattern tile;
  // A 7 x 5 tile doesn't divide the 64 x 48 picture (64 = 9 * 7 + 1, 48 = 9 * 5 + 3), so the tiles
  // cut at the right and bottom edges are compared too.
  tile.mode = Mode::RGB;
  tile.rows = 5;
  tile.cols = 7;
  for (int k = 0; k < 3; ++k) {
    tile.planes.push_back(Plane8::allocate(5, 7, 0));
    // The largest sum is 180 + 44 + 160 = 384, which the cast wraps to 128.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) tile.planes[k].row(y)[x] = static_cast<std::uint8_t>(x * 30 + y * 11 + k * 80);
  }
  korvi::testing::TempDir dir;
  // PnmImage takes the width first, whereas the planes above are allocated with rows first.
  PnmImage t{7, 5, 3, {}};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      for (int k = 0; k < 3; ++k) t.pixels.push_back(tile.planes[k].row(y)[x]);
  ASSERT_TRUE(testing::write_pnm(dir / "t.ppm", t));
  std::string why, why_out;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {kFillConvert, "-size", "64x48", "tile:" + (dir / "t.ppm").string(), "-depth", "8", (dir / "theirs.ppm").string()},
      &why_out, {}, &why))
      << why;
  auto doc = DivuzDocument::create(Mode::RGB, 48, 64, false);
  History history;
  FillOptions options;
  options.source = kFillPattern;
  // The options hold only a pointer, so the tile must live until the fill has returned.
  options.pattern = &tile;
  std::string error;
  ASSERT_TRUE(fill_selection(*doc, history, doc->active_layer, options, &error)) << error;
  // No selection is set, and the test expects the whole layer to be filled, with the pattern
  // starting at the top left corner as the tiled picture does.
  EXPECT_EQ(planes_image(*doc->active_pixel_layer(), 3).pixels, testing::read_pnm(dir / "theirs.ppm").pixels);
}

TEST(FillOutsideCheck, defringe_core_and_nearest_core_match_scipy) {
  if (!fill_python_has("numpy, scipy.ndimage")) GTEST_SKIP() << "Debian's python3 with SciPy is not installed";
  // An irregular blob: a disc and a bar, opaque inside, soft at the rim;
  // every colour sample distinct so the copied source shows.
  auto doc = DivuzDocument::create(Mode::RGB, 70, 90, false);
  History history;
  auto owned = std::make_unique<PixelLayer>();
  owned->name = "Blob";
  ASSERT_TRUE(owned->allocate_planes({0, 0, 70, 90}, 3, true, 0, 0));
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 90; ++x) {
      // The disc has radius 22 around column 35, row 33, and the bar extends it to the right. The
      // ring out to radius 25 gets alpha 100, which is visible but below the 128 that counts as
      // solid, so it can't belong to the core.
      const int dx = x - 35, dy = y - 33;
      const bool disc = dx * dx + dy * dy < 22 * 22;
      const bool bar = y >= 28 && y < 40 && x >= 40 && x < 84;
      owned->alpha->row(y)[x] = disc || bar ? 255 : (dx * dx + dy * dy < 25 * 25 ? 100 : 0);
      // Red holds the column and green the row, so after the edit a pixel's colour names the pixel
      // it was copied from. The largest values, 89 and 69, fit a byte.
      owned->planes[0].row(y)[x] = static_cast<std::uint8_t>(x);
      owned->planes[1].row(y)[x] = static_cast<std::uint8_t>(y);
      owned->planes[2].row(y)[x] = 7;
    }
  // The plain pointer is taken before the document becomes the owner; afterwards `owned` is empty.
  PixelLayer* layer = owned.get();
  doc->layers.insert(std::unique_ptr<Layer>(std::move(owned)), 0, -1);
  korvi::testing::TempDir dir;
  // Saved before the edit, so that the script finds the core from the alpha that defringe was
  // given.
  ASSERT_TRUE(testing::write_pnm(dir / "alpha.pgm", alpha_image(*layer)));
  std::string error;
  // With width 3 a pixel at taxicab distance 3 from the outside is still fringe, and one at
  // distance 4 is core.
  ASSERT_TRUE(defringe(*doc, history, layer->id, 3, &error)) << error;
  ASSERT_TRUE(testing::write_pnm(dir / "after.ppm", planes_image(*layer, 3)));
  // Core: taxicab distance to a pixel below 128 (or past the edge) above 3.
  // Each other visible pixel copies its Euclidean-nearest core pixel; ties
  // (two nearest at one distance) are left out of the comparison.
  const std::string script = std::string(kFillReadPnm) + R"(
from scipy import ndimage
alpha = pnm(sys.argv[1])[:, :, 0]; after = pnm(sys.argv[2])
solid = np.pad(alpha >= 128, 1, constant_values=False)
depth = ndimage.distance_transform_cdt(solid, metric='taxicab')[1:-1, 1:-1]
core = depth > 3
dist, (iy, ix) = ndimage.distance_transform_edt(~core, return_indices=True)
h, w = alpha.shape
ys, xs = np.nonzero((alpha > 0) & ~core)
bad = 0; checked = 0
cy, cx = np.nonzero(core)
for y, x in zip(ys, xs):
    d2 = (cy - y) ** 2 + (cx - x) ** 2
    if np.count_nonzero(d2 == d2.min()) > 1: continue
    checked += 1
    if after[y, x, 0] != ix[y, x] or after[y, x, 1] != iy[y, x]: bad += 1
keep = core | (alpha == 0)
yy, xx = np.mgrid[0:h, 0:w]
bad += int(np.count_nonzero((after[:, :, 0] != xx)[keep] | (after[:, :, 1] != yy)[keep]))
print(bad, checked)
)";
  // The script prints the number of wrong pixels and the number of fringe pixels checked. Core
  // pixels and fully transparent ones must still hold their own coordinates, and any that don't
  // count as wrong too.
  const std::string out = fill_python(script, {dir / "alpha.pgm", dir / "after.ppm"});
  // atoi stops at the space, so this reads the first number.
  EXPECT_EQ(std::atoi(out.c_str()), 0) << out;
  // The second number shows that leaving out the ties did not leave the test with almost nothing
  // to compare.
  EXPECT_GT(std::atoi(out.substr(out.find(' ') + 1).c_str()), 100) << out;
}

TEST(FillOutsideCheck, content_aware_gradient_hole_is_near_opencv_inpaint) {
  if (!fill_python_has("numpy, cv2")) GTEST_SKIP() << "Debian's python3 with OpenCV is not installed";
  auto doc = DivuzDocument::create(Mode::Grayscale, 64, 64, false);
  PixelLayer* layer = doc->active_pixel_layer();
  // The gradient ends at 40 + 126 + 63 = 229, so it doesn't wrap and stays below the 250 painted
  // into the hole.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) layer->planes[0].row(y)[x] = static_cast<std::uint8_t>(40 + x * 2 + y);
  // Inside the hole the gradient runs from 118 to 151, so samples left at 250 would be off by at
  // least 99.
  for (int y = 26; y < 38; ++y)
    for (int x = 26; x < 38; ++x) layer->planes[0].row(y)[x] = 250;
  korvi::testing::TempDir dir;
  ASSERT_TRUE(testing::write_pnm(dir / "before.pgm", planes_image(*layer, 1)));
  History history;
  doc->selection.bounds = {26, 26, 38, 38};
  FillOptions options;
  options.source = kFillContentAware;
  std::string error;
  ASSERT_TRUE(fill_selection(*doc, history, doc->active_layer, options, &error)) << error;
  ASSERT_TRUE(testing::write_pnm(dir / "after.pgm", planes_image(*layer, 1)));
  const std::string script = std::string(kFillReadPnm) + R"(
import cv2
a = pnm(sys.argv[1]); b = pnm(sys.argv[2])
mask = np.zeros((64, 64), np.uint8); mask[26:38, 26:38] = 255
ref = cv2.inpaint(a[:, :, 0].astype(np.uint8), mask, 6, cv2.INPAINT_TELEA).astype(int)
yy, xx = np.mgrid[0:64, 0:64]
grad = 40 + xx * 2 + yy
hole = b[26:38, 26:38, 0]
print(int(np.abs(hole - grad[26:38, 26:38]).max()), int(np.abs(ref[26:38, 26:38] - grad[26:38, 26:38]).max()),
      int(np.abs(b[:, :, 0] - a[:, :, 0])[mask == 0].max()))
)";
  // Three numbers come back: our largest error against the true gradient in the hole, OpenCV's,
  // and the largest change outside the hole.
  const std::string out = fill_python(script, {dir / "before.pgm", dir / "after.pgm"});
  int ours = 99, theirs = 99, outside = 99;
  ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %d", &ours, &theirs, &outside), 3) << out;
  // Our result is judged against the gradient itself; OpenCV's error appears only in the message,
  // for comparison.
  EXPECT_LE(ours, 3) << "OpenCV is off by " << theirs;
  // Samples outside the selection must be exactly as they were.
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace photodoc
