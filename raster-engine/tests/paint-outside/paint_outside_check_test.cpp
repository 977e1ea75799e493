// Brush strokes against outside references: a full clone stroke against
// the numpy-shifted source, spot healing of a gradient hole against
// OpenCV's inpaint, and a hard 21-pixel pencil line against GIMP's
// gimp-pencil of the same points (made once per run).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/painting/paint_session.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

using photodoc::testing::PnmImage;

constexpr const char* kPython = "/usr/bin/python3";

// A comma-separated list such as "numpy, cv2" becomes a single import statement, so one missing
// module makes the answer false. The interpreter's path is tested first, so no process is started
// where it does not exist.
bool python_has(const char* modules) {
  return std::filesystem::exists(kPython) &&
         korvi::testing::run_program({kPython, "-c", std::string("import ") + modules});
}

// Interleaves the first `channels` planes in row, column, channel order, the sample order that
// PnmImage and the file share. Pass 1 or 3, because write_pnm labels every count other than 1 as
// P6.
PnmImage layer_image(const PixelLayer& layer, int channels) {
  PnmImage img{layer.bounds.width(), layer.bounds.height(), channels, {}};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      for (int k = 0; k < channels; ++k) img.pixels.push_back(layer.planes[k].row(y)[x]);
  return img;
}

// Runs a Python script with the two files and returns what it prints.
std::string run_python(const std::string& script, const std::filesystem::path& a, const std::filesystem::path& b) {
  std::string out, err;
  // ASSERT_TRUE needs a function that returns void, so a failed run is only recorded here, with
  // the script's stderr, and the caller goes on with whatever was printed.
  EXPECT_TRUE(korvi::testing::run_program_output({kPython, "-c", script, a.string(), b.string()}, &out, {}, &err)) << err;
  return out;
}

// A square tip whose side * side bytes are all 255, so it has no soft rim that would mix old and
// new pixels in the comparisons.
BrushSpec solid_tip(int side) {
  BrushSpec b;
  b.builtin = false;
  b.tip_rows = b.tip_cols = side;
  b.tip_bytes.assign(static_cast<std::size_t>(side) * side, 255);
  return b;
}

// Shared start of the Python scripts: `a` is the picture before the stroke and `b` the one after,
// in the order run_python passes them. The samples are widened to int because uint8 differences
// would wrap: 3 - 5 has to give -2, not 254.
constexpr const char* kReadPnm = R"(
import sys, numpy as np
def pnm(path):
    data = open(path, 'rb').read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    ch = 3 if parts[0] == b'P6' else 1
    return np.frombuffer(parts[4][-w*h*ch:], np.uint8).reshape(h, w, ch).astype(int)
a = pnm(sys.argv[1]); b = pnm(sys.argv[2])
)";

TEST(PaintOutsideCheck, full_clone_stroke_equals_the_shifted_source) {
  if (!python_has("numpy")) GTEST_SKIP() << "Debian's python3 with numpy is not installed";
  // Rows come before columns: this is a picture 60 high and 80 wide, as the loops below fill it.
  auto doc = DivuzDocument::create(Mode::RGB, 60, 80, false);
  PixelLayer* layer = doc->active_pixel_layer();
  // The pattern makes a wrong shift visible. Moving 20 columns and 15 rows changes a sample by 20
  // * 7 + 15 * 13 = 335, which is 79 modulo 256, so a pixel that was not cloned cannot match by
  // accident.
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) layer->planes[k].row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13 + k * 50) % 256);
  korvi::testing::TempDir dir;
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "before.ppm", layer_image(*layer, 3)));
  History history;
  PaintOptions o;
  o.tool = PaintTool::clone_stamp;
  // A 200-pixel tip centred at (10, 5) reaches past all four edges of the 80 by 60 picture, so one
  // dab paints every pixel and no further stroke_to is needed.
  o.brush = solid_tip(200);
  o.aligned = false;
  // With the stroke starting at (10, 5), this source point puts the offset at 30 - 10 = 20 columns
  // and 20 - 5 = 15 rows, the same numbers the script slices with.
  o.clone_source.set(30, 20);
  auto session = PaintSession::open(*doc, history, doc->active_layer, o);
  ASSERT_TRUE(session->begin_stroke(10, 5, 0, false, 1)) << session->error();
  session->commit();
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "after.ppm", layer_image(*layer, 3)));
  // The last 15 rows and 20 columns have their source outside the picture, so `want` keeps their
  // old samples and the stroke must leave them alone. Elsewhere the pixel at column 0, row 0 must
  // equal the old one at column 20, row 15. The largest difference is printed, so 0 means every
  // sample matches.
  const std::string script = std::string(kReadPnm) + R"(
want = a.copy()
want[:a.shape[0] - 15, :a.shape[1] - 20] = a[15:, 20:]
print(int(np.abs(want - b).max()))
)";
  EXPECT_EQ(std::atoi(run_python(script, dir / "before.ppm", dir / "after.ppm").c_str()), 0);
}

TEST(PaintOutsideCheck, spot_healing_a_gradient_hole_is_near_opencv_inpaint) {
  if (!python_has("numpy, cv2")) GTEST_SKIP() << "Debian's python3 with OpenCV is not installed";
  auto doc = DivuzDocument::create(Mode::Grayscale, 64, 64, false);
  PixelLayer* layer = doc->active_pixel_layer();
  // The gradient peaks at 40 + 126 + 63 = 229, so it neither wraps in a byte nor reaches the
  // hole's 250.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) layer->planes[0].row(y)[x] = static_cast<std::uint8_t>(40 + x * 2 + y);
  // The gradient would run from 124 to 145 inside this square, so an unhealed hole is off by at
  // least 105 and far outside the tolerance below.
  for (int y = 28; y < 36; ++y)
    for (int x = 28; x < 36; ++x) layer->planes[0].row(y)[x] = 250;
  korvi::testing::TempDir dir;
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "before.pgm", layer_image(*layer, 1)));
  History history;
  PaintOptions o;
  o.tool = PaintTool::spot_healing;
  // Twelve pixels around the 8-pixel hole leave a rim of two good pixels under the brush on each
  // side.
  o.brush = solid_tip(12);
  auto session = PaintSession::open(*doc, history, doc->active_layer, o);
  ASSERT_TRUE(session->begin_stroke(32, 32, 0, false, 1)) << session->error();
  session->commit();
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "after.pgm", layer_image(*layer, 1)));
  // The brush covered rows and columns 26 to 37; OpenCV is given the hole
  // and a reach like the brush's.
  const std::string script = std::string(kReadPnm) + R"(
import cv2
mask = np.zeros((64, 64), np.uint8); mask[28:36, 28:36] = 255
ref = cv2.inpaint(a[:, :, 0].astype(np.uint8), mask, 12, cv2.INPAINT_TELEA).astype(int)
print(int(np.abs(ref[28:36, 28:36] - b[28:36, 28:36, 0]).max()))
)";
  // Only the hole is compared, not the healed rim. Three grey levels are allowed because two
  // different fill methods need not agree exactly.
  EXPECT_LE(std::atoi(run_python(script, dir / "before.pgm", dir / "after.pgm").c_str()), 3);
}

TEST(PaintOutsideCheck, hard_pencil_line_lies_within_a_pixel_of_gimp) {
  if (!korvi::testing::program_on_path("gimp-console")) GTEST_SKIP() << "GIMP (gimp-console) is not installed";
  // The points end in .5 because GIMP counts from pixel corners: 30.5, 50.5 is the centre of
  // column 30, row 50, where our own stroke starts.
  const std::string script = R"(
(let* ((image (car (gimp-image-new 200 100 GRAY)))
       (layer (car (gimp-layer-new image 200 100 GRAY-IMAGE "l" 100 LAYER-MODE-NORMAL)))
       (points (make-vector 4 0.0)))
  (gimp-image-insert-layer image layer 0 0)
  (gimp-context-set-foreground '(255 255 255)) (gimp-drawable-fill layer FILL-FOREGROUND)
  (gimp-context-set-foreground '(0 0 0))
  (gimp-context-set-brush "2. Hardness 100") (gimp-context-set-brush-size 21)
  (gimp-context-set-brush-aspect-ratio 0) (gimp-context-set-brush-angle 0)
  (gimp-context-set-dynamics "Dynamics Off") (gimp-context-set-opacity 100)
  (vector-set! points 0 30.5) (vector-set! points 1 50.5) (vector-set! points 2 170.5) (vector-set! points 3 50.5)
  (gimp-pencil layer 4 points)
  (file-pnm-save RUN-NONINTERACTIVE image layer OUT OUT 1))
)";
  // The digest is taken while the script still holds its placeholder, since the output path
  // depends on this folder. A changed script gives a different digest and so does not pick up the
  // old picture.
  const std::filesystem::path folder = korvi::testing::shared_fixture_folder("gimp_pencil", korvi::testing::fixture_digest(script));
  const std::filesystem::path theirs_path = folder / "line.pgm";
  std::string why;
  // GIMP ending normally does not prove that the batch script saved anything, so the picture must
  // also exist.
  ASSERT_TRUE(korvi::testing::make_fixture_once(folder, "line", [&](std::string* err) {
    std::string s = script;
    // Replaces the seven characters of the placeholder with the quoted path twice, because the
    // save call takes the file name and the name as typed.
    s.replace(s.find("OUT OUT"), 7, "\"" + theirs_path.string() + "\" \"" + theirs_path.string() + "\"");
    return korvi::testing::run_program({"gimp-console", "-i", "-f", "-b", s, "-b", "(gimp-quit 0)"}, {}, err) &&
           std::filesystem::exists(theirs_path);
  }, &why)) << why;
  const PnmImage theirs = photodoc::testing::read_pnm(theirs_path);
  // read_pnm returns an image of width 0 on failure. Stopping here keeps dark_theirs, which uses a
  // fixed row length of 200, from indexing an empty vector.
  ASSERT_EQ(theirs.width, 200);

  auto doc = DivuzDocument::create(Mode::Grayscale, 100, 200, false);
  History history;
  PaintOptions o;
  o.tool = PaintTool::pencil;
  o.brush.builtin = false;
  o.brush.diameter = 21;
  o.brush.hardness = 100;
  auto session = PaintSession::open(*doc, history, doc->active_layer, o);
  ASSERT_TRUE(session->begin_stroke(30, 50, 0, false, 1)) << session->error();
  session->stroke_to(170, 50, 10, false, 1);
  session->commit();
  const Plane8& ours = doc->active_pixel_layer()->planes[0];
  // Positions off the canvas count as not dark, so the neighbour search below can step past the
  // edges without clipping.
  auto dark_theirs = [&](int y, int x) {
    return y >= 0 && x >= 0 && y < 100 && x < 200 && theirs.pixels[static_cast<std::size_t>(y) * 200 + x] < 128;
  };
  auto dark_ours = [&](int y, int x) { return y >= 0 && x >= 0 && y < 100 && x < 200 && ours.row(y)[x] < 128; };
  int strays = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Both directions are needed. Side 0 finds dark pixels of ours with no GIMP pixel near, side
      // 1 the reverse; with side 0 alone a line that is too short or too thin would pass.
      for (int side = 0; side < 2; ++side) {
        const bool here = side == 0 ? dark_ours(y, x) : dark_theirs(y, x);
        if (!here) continue;
        bool near = false;
        // Looks at the pixel itself and its eight neighbours, diagonals included, and stops at the
        // first match.
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) near = side == 0 ? dark_theirs(y + dy, x + dx) : dark_ours(y + dy, x + dx);
        strays += near ? 0 : 1;
      }
    }
  }
  EXPECT_EQ(strays, 0);
}

}  // namespace
}  // namespace photodoc
