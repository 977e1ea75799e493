// The raster selection tools checked against other programs: marquee and
// polygon selections drawn with anti-aliasing off against ImageMagick's
// -draw masks of the same shapes, and the magic wand on flat patches
// against OpenCV's flood fill from the same pixel; the eyedropper against
// ImageMagick's pixel readout of the same layers composited by it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/values/WexoDivuzSample.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

// Compares what the canvas and model compute for a 120 by 80 document with what separate programs
// say about the same shapes or pixels, skipping a test when its program is absent. The fixture
// gives each test a fresh canvas and model bound together; `at` turns document positions into
// pointer events, and `selectionMask` turns the resulting selection into bytes laid out like the
// raw grey files the programs write. Files pass between the two sides through a temporary
// directory. The tool settings live in the shared user defaults rather than in the fixture, so
// teardown has to remove them.
constexpr int kWidth = 120;
constexpr int kHeight = 80;

// A file that cannot be opened gives an empty string, which then shows up as a size or content
// mismatch in the caller.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RasterToolsOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    canvas_ = WexoSkiaView::create(&host_);
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(kWidth, kHeight, 72, 3, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
    // The zoom is relative to the fit scale, so dividing by that scale asks for 2 points per
    // document unit whatever the fit is: with a fit of 5 the zoom is 0.4, and 5 × 0.4 = 2.
    canvas_->setZoom(2 / canvas_->fitPointsPerUnit(), {0, 0});
    platform::UserDefaults::shared().set("bq.tool.marquee.antialias", false);
    platform::UserDefaults::shared().set("bq.tool.lasso.antialias", false);
    platform::UserDefaults::shared().set("bq.tool.wand.antialias", false);
  }
  void TearDown() override {
    // The tolerance is set by the wand test alone but removed here for every test, so it goes away
    // even when that test leaves early through a skip or a failure.
    for (const char* key : {"bq.tool.marquee.antialias", "bq.tool.lasso.antialias", "bq.tool.wand.antialias",
                            "bq.tool.wand.tolerance"}) {
      platform::UserDefaults::shared().remove(key);
    }
    model_->unbindFromSkiaView();
  }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  // Takes document coordinates, where whole numbers are pixel corners and halves are pixel
  // centres, and goes through the view mapping, so tests need not know the zoom.
  RasterPointer at(double x, double y) const { return canvas_->rasterHost().rasterPointer(canvas_->rasterHost().rasterViewFromDoc({x, y}), 0); }

  std::string selectionMask() {
    // One byte per pixel, row after row, so 120 × 80 = 9600 bytes. Note that `selection_value_at`
    // takes the row first, then the column.
    std::string mask(static_cast<std::size_t>(kWidth) * kHeight, '\0');
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) mask[static_cast<std::size_t>(y) * kWidth + x] = static_cast<char>(doc().selection_value_at(y, x));
    return mask;
  }
  // ImageMagick's 8-bit grey mask of one -draw primitive, white on black.
  std::string magickMask(const std::string& primitive) {
    // Each call overwrites the same file and reads it back before returning, so a test may ask for
    // several masks in turn.
    const std::filesystem::path out = dir_.path() / "mask.gray";
    std::string error;
    // The "gray:" format with depth 8 writes bare pixel bytes without a header, which is why the
    // result can be compared with `selectionMask` index by index.
    EXPECT_TRUE(korvi::testing::run_program({"convert", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                             "xc:black", "+antialias", "-fill", "white", "-stroke", "none", "-draw",
                                             primitive, "-depth", "8", "gray:" + out.string()},
                                            {}, &error))
        << error;
    return read_bytes(out);
  }

  testing::CanvasTestHost host_;
  std::shared_ptr<WexoSkiaView> canvas_;
  std::shared_ptr<WexoDivuzModel> model_;
  korvi::testing::TempDir dir_;
};

// The pixels where the masks disagree: each must touch the reference's
// edge, and none may be ours alone (ImageMagick's aliased fill also takes
// pixels whose centre lies just outside the shape, ours takes the centres
// inside, as an aliased fill does). `allowedEdge` is at most half the
// shape's outline in pixels.
void expect_same_mask(const std::string& ours, const std::string& reference, int allowedEdge, const char* what) {
  // ASSERT returns from this helper alone; the calling test goes on to its next shape. Without the
  // stop, the lookups below could read past the end of a shorter mask.
  ASSERT_EQ(ours.size(), reference.size()) << what;
  // Positions outside the canvas count as unselected, so the neighbour lookups below need no
  // border cases. Values from 128 up count as selected.
  auto on = [](const std::string& m, int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return false;
    return static_cast<unsigned char>(m[static_cast<std::size_t>(y) * kWidth + x]) > 127;
  };
  int differing = 0, inner = 0, area = 0, oursOnly = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      area += on(reference, x, y);
      if (on(ours, x, y) == on(reference, x, y)) continue;
      ++differing;
      oursOnly += on(ours, x, y);
      // The left-right and up-down comparisons mark pixels on both sides of a border: for a shape
      // starting at column 10, column 9 sees 8 off and 10 on, and column 10 sees 9 off and 11 on.
      // The last two comparisons catch strips one pixel wide, where both neighbours are off and so
      // look equal.
      const bool edge = on(reference, x - 1, y) != on(reference, x + 1, y) ||
                        on(reference, x, y - 1) != on(reference, x, y + 1) ||
                        on(reference, x, y) != on(reference, x - 1, y) || on(reference, x, y) != on(reference, x, y - 1);
      if (!edge) ++inner;
    }
  }
  EXPECT_EQ(inner, 0) << what << ": pixels away from the edge differ";
  EXPECT_EQ(oursOnly, 0) << what;
  EXPECT_LE(differing, allowedEdge) << what << " of " << area;
  std::printf("%s: %d of %d pixels differ from ImageMagick (%d ours only), all on the edge\n", what, differing, area,
              oursOnly);
}

TEST_F(RasterToolsOutsideCheck, antialias_off_selections_equal_imagemagick_draw_masks) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  // A rectangle of whole pixels is exact.
  canvas_->setActiveTool("marqueerect");
  canvas_->rasterHost().rasterMouseDown(at(10, 12));
  canvas_->rasterHost().rasterMouseDragged(at(40, 30));
  canvas_->rasterHost().rasterMouseDragged(at(70, 52));
  canvas_->rasterHost().rasterMouseUp(at(70, 52));
  // ImageMagick names the last pixel included, while the drag ends on a pixel corner. Dragging
  // from 10 to 70 covers columns 10 to 69, and 12 to 52 covers rows 12 to 51. An allowance of 0
  // demands equal masks. No deselect separates the shapes in this test, so the later comparisons
  // also need each new selection to replace the last.
  expect_same_mask(selectionMask(), magickMask("rectangle 10,12 69,51"), 0, "rectangle");

  // An ellipse in the box (20, 10)-(100, 70): ImageMagick's centre is in
  // pixel-centre coordinates.
  canvas_->setActiveTool("marqueeellipse");
  canvas_->rasterHost().rasterMouseDown(at(20, 10));
  canvas_->rasterHost().rasterMouseDragged(at(60, 40));
  canvas_->rasterHost().rasterMouseDragged(at(100, 70));
  canvas_->rasterHost().rasterMouseUp(at(100, 70));
  // The box's middle is (60, 40) in corner coordinates, thus (59.5, 39.5) in pixel-centre ones,
  // with radii 40 and 30. The outline is about pi × (210 - sqrt(150 × 130)) = 221 pixels, and half
  // of that rounds up to 111.
  expect_same_mask(selectionMask(), magickMask("ellipse 59.5,39.5 40,30 0,360"), 111, "ellipse");
  // Centre sampling keeps the true area: pi × 40 × 30.
  int area = 0;
  for (char v : selectionMask()) area += static_cast<unsigned char>(v) > 127;
  // The mask comparison tolerates up to 111 edge pixels, all of which could lean the same way;
  // this bound of 15 holds the area much closer.
  EXPECT_NEAR(area, 3769.9, 15);

  // A concave polygon clicked vertex by vertex and closed on its start.
  canvas_->setActiveTool("lassopoly");
  // The third vertex, (60, 40), is the inward corner that makes the shape concave.
  const std::vector<WexoPoint> vertices = {{15, 10}, {105, 20}, {60, 40}, {100, 70}, {20, 60}};
  std::string primitive = "polygon";
  for (const WexoPoint& v : vertices) {
    canvas_->rasterHost().rasterMouseDown(at(v.x, v.y));
    canvas_->rasterHost().rasterMouseUp(at(v.x, v.y));
    // The same half-pixel shift as for the ellipse: the vertex (15, 10) is sent to ImageMagick as
    // 14.5,9.5.
    primitive += " " + std::to_string(v.x - 0.5) + "," + std::to_string(v.y - 0.5);
  }
  // The closing click lands half a pixel from the first vertex on both axes, so closing must work
  // by nearness and not by equal coordinates.
  canvas_->rasterHost().rasterMouseDown(at(15.5, 10.5));
  canvas_->rasterHost().rasterMouseUp(at(15.5, 10.5));
  // While the polygon is still open the selection is not yet the polygon's, and comparing masks
  // would say nothing useful.
  ASSERT_FALSE(canvas_->rasterHost().tools().record().rtPolyOpen);
  // The five sides measure about 90.6, 49.2, 50, 80.6 and 50.2 pixels, 320.7 in total, and half of
  // that gives the allowance of 160.
  expect_same_mask(selectionMask(), magickMask(primitive), 160, "polygon");
}

TEST_F(RasterToolsOutsideCheck, the_wand_on_flat_patches_equals_opencv_flood_fill) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "Debian's python3 is not installed";
  // Flat patches: two of one colour that do not touch, one close in value.
  auto& background = *doc().background_layer();
  // Rectangles are top, left, bottom, right, with the last two exclusive. The first patch fills
  // rows 10 to 39 and columns 10 to 49, and the second touches it at column 50. The third repeats
  // the first's colour but lies beyond a white gap at rows 40 to 49. The fourth is painted last
  // and covers a corner of the third.
  const struct {
    photodoc::IRect rect;
    std::uint8_t rgb[3];
  } patches[] = {{{10, 10, 40, 50}, {200, 40, 40}},
                 {{10, 50, 40, 90}, {210, 50, 45}},
                 {{50, 20, 70, 110}, {200, 40, 40}},
                 {{20, 95, 60, 115}, {30, 30, 200}}};
  for (const auto& p : patches)
    for (int k = 0; k < 3; ++k) background.planes[k].fill_rect(p.rect, p.rgb[k]);
  // The planes are stored apart, while the script expects interleaved RGB: pixel (x, y) starts at
  // byte (y × 120 + x) × 3.
  std::string rgb(static_cast<std::size_t>(kWidth) * kHeight * 3, '\0');
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int k = 0; k < 3; ++k)
        rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3 + k] = static_cast<char>(background.planes[k].row(y)[x]);
  const std::filesystem::path image = dir_.path() / "image.rgb";
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // Python opens the file.
  std::ofstream(image, std::ios::binary) << rgb;

  // OpenCV wants a mask one pixel larger on each side, and that border is cut off before writing.
  // The fixed range compares each pixel with the clicked one, not with its neighbour, and the 4
  // limits spreading to pixels that share a side. Filled mask pixels get 255, the value a fully
  // selected pixel must have in the comparison.
  const std::string script =
      "import sys, numpy as np, cv2\n"
      "w, h, x, y, tol = (int(a) for a in sys.argv[2:7])\n"
      "img = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(h, w, 3)\n"
      "mask = np.zeros((h + 2, w + 2), np.uint8)\n"
      "cv2.floodFill(img.copy(), mask, (x, y), (0, 0, 0), (tol,) * 3, (tol,) * 3,\n"
      "              4 | cv2.FLOODFILL_FIXED_RANGE | cv2.FLOODFILL_MASK_ONLY | (255 << 8))\n"
      "mask[1:-1, 1:-1].tofile(sys.argv[7])\n";
  struct Case {
    int x, y, tolerance;
  };
  // At (20, 20) tolerance 0 takes the first patch alone. Tolerance 12 adds the second, whose
  // channels differ by 10, 10 and 5, but not the equal-coloured third, which is not connected. (5,
  // 5) takes the white surroundings, and (100, 30) the blue patch.
  for (const Case c : {Case{20, 20, 0}, Case{20, 20, 12}, Case{5, 5, 0}, Case{100, 30, 20}}) {
    platform::UserDefaults::shared().set("bq.tool.wand.tolerance", c.tolerance);
    std::string error;
    // Clears the previous case's selection, so a click that selects nothing cannot pass on an old
    // mask.
    model_->selection().deselect(&error);
    canvas_->setActiveTool("wand");
    // Adding a half aims at the pixel's centre, so rounding in the view mapping cannot move the
    // click off the pixel OpenCV starts from.
    canvas_->rasterHost().rasterMouseDown(at(c.x + 0.5, c.y + 0.5));
    canvas_->rasterHost().rasterMouseUp(at(c.x + 0.5, c.y + 0.5));
    const std::filesystem::path out = dir_.path() / "flood.gray";
    if (!korvi::testing::run_program({"/usr/bin/python3", "-c", script, image.string(), std::to_string(kWidth),
                                      std::to_string(kHeight), std::to_string(c.x), std::to_string(c.y),
                                      std::to_string(c.tolerance), out.string()},
                                     {}, &error)) {
      // Python itself is present by now, so a failed import means the libraries are absent and
      // skips the test; other script errors fail it.
      if (error.find("No module named") != std::string::npos) GTEST_SKIP() << "python3-opencv is not installed";
      FAIL() << error;
    }
    EXPECT_EQ(selectionMask(), read_bytes(out)) << "wand at " << c.x << "," << c.y << " tolerance " << c.tolerance;
  }
}

// A width typed in the Transform palette for a 100 x 50 layer with the
// top-left reference point: the layer ImageMagick and xmllint read from the
// exported OpenRaster file is 200 x 100 and still starts where it did.
TEST_F(RasterToolsOutsideCheck, a_typed_width_keeps_the_reference_point_in_the_exported_openraster_stack) {
  for (const char* tool : {"unzip", "xmllint", "identify"}) {
    if (!korvi::testing::program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  std::string error;
  const std::uint64_t id = model_->layers().newLayer("Typed", "normal", 255, &error);
  auto& pixels = static_cast<photodoc::PixelLayer&>(*doc().layers.find(id));
  // Top 20, left 10, bottom 70, right 110: a layer 100 wide and 50 high, whose left and top are
  // the x and y expected of the export.
  ASSERT_TRUE(pixels.allocate_planes({20, 10, 70, 110}, 3, true, 90, 255));
  // Nothing here picks the layer, so the edit relies on `newLayer` having made it the active one.
  // Going from 100 to 200 doubles the width, and the size expected at the end shows that the
  // height must follow, from 50 to 100.
  ASSERT_TRUE(canvas_->rasterHost().divuzTransformSetField(WexoDivuzTransformFieldWidth, 200, 0, true));
  const std::filesystem::path ora = dir_.path() / "typed.ora";
  ASSERT_TRUE(model_->files().writeORAToURL(ora, &error)) << error;
  const std::filesystem::path stack = dir_.path() / "stack.xml";
  std::string xml;
  ASSERT_TRUE(korvi::testing::run_program_output({"unzip", "-p", ora.string(), "stack.xml"}, &xml, {}, &error))
      << error;
  std::ofstream(stack, std::ios::binary) << xml;
  std::string x, y, src;
  // XPath's string() gives an empty string when nothing matches, so a missing layer appears as a
  // wrong x or y below. The trailing newline has to go because `src` is then used as a member name
  // inside the archive.
  for (auto [attribute, out] : {std::pair{"x", &x}, std::pair{"y", &y}, std::pair{"src", &src}}) {
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"xmllint", "--xpath", std::string("string(//layer[@name='Typed']/@") + attribute + ")", stack.string()}, out,
        {}, &error))
        << error;
    while (!out->empty() && (out->back() == '\n' || out->back() == ' ')) out->pop_back();
  }
  EXPECT_EQ(x, "10");
  EXPECT_EQ(y, "20");
  const std::filesystem::path png = dir_.path() / "typed.png";
  std::string bytes;
  ASSERT_TRUE(korvi::testing::run_program_output({"unzip", "-p", ora.string(), src}, &bytes, {}, &error)) << error;
  std::ofstream(png, std::ios::binary) << bytes;
  std::string size;
  ASSERT_TRUE(korvi::testing::run_program_output({"identify", "-format", "%wx%h", png.string()}, &size, {}, &error))
      << error;
  EXPECT_EQ(size, "200x100");
}

// A plasma background ImageMagick makes and a 60 % layer over part of it:
// the eyedropper reads, through the canvas's compositor and on the CPU,
// what ImageMagick composites at the same pixels (exact on the background,
// within one level of rounding where the layer blends in).
TEST_F(RasterToolsOutsideCheck, the_eyedropper_equals_imagemagick_pixel_readout) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const std::filesystem::path raw = dir_.path() / "plasma.rgb";
  std::string error;
  // The fixed seed makes the plasma repeatable. The same raw file later feeds ImageMagick's own
  // composite, so both sides start from identical background bytes.
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", "-seed", "5", "-size", size, "plasma:fractal", "-depth", "8", "rgb:" + raw.string()}, {}, &error))
      << error;
  const std::string bytes = read_bytes(raw);
  // The copy loop indexes by canvas size, so a short file has to stop the test here.
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kWidth) * kHeight * 3);
  photodoc::PixelLayer& background = *doc().background_layer();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int k = 0; k < 3; ++k)
        background.planes[static_cast<std::size_t>(k)].row(y)[x] =
            static_cast<std::uint8_t>(bytes[(static_cast<std::size_t>(y) * kWidth + x) * 3 + k]);
  const std::uint64_t id = model_->layers().newLayer("Top", "normal", 255, &error);
  ASSERT_NE(id, 0u) << error;
  auto& top = static_cast<photodoc::PixelLayer&>(*doc().layers.find(id));
  ASSERT_TRUE(top.allocate_planes({20, 30, 60, 90}, 3, true, 0, 0));
  const std::uint8_t ink[3] = {200, 60, 30};
  for (int k = 0; k < 3; ++k) top.planes[static_cast<std::size_t>(k)].fill(ink[k]);
  // 153 is 0.6 × 255, the same opacity as the 0.6 in the ImageMagick colour below.
  top.alpha->fill(153);
  // The pixels were written straight into the planes, so the canvas has to be told of the change
  // before it is sampled.
  canvas_->rasterHost().rasterDocumentDidChange(0, 0, 0, 0);

  struct Point {
    int x, y;
    int slack;  // levels
  };
  // The layer covers columns 30 to 89 and rows 20 to 59. (29, 20) and (90, 59) lie just outside it
  // and must match exactly; (30, 20) and (89, 59) are its first and last pixels and may be one
  // level off. A layer shifted by one column would show up at these pairs.
  const Point points[] = {{0, 0, 0},   {5, 5, 0},   {119, 79, 0}, {29, 20, 0}, {90, 59, 0},
                          {30, 20, 1}, {60, 40, 1}, {89, 59, 1},  {45, 33, 1}};
  std::string format;
  for (const Point& p : points) format += "%[pixel:p{" + std::to_string(p.x) + "," + std::to_string(p.y) + "}] ";
  std::string said;
  // Raw RGB has no header, so size and depth must be stated before the file name. The 60x40 patch
  // at +30+20 is the same rectangle as the layer's.
  ASSERT_TRUE(korvi::testing::run_program_output({"convert", "-size", size, "-depth", "8", "rgb:" + raw.string(), "(",
                                                  "-size", "60x40", "xc:srgba(200,60,30,0.6)", ")", "-geometry",
                                                  "+30+20", "-composite", "-depth", "8", "-format", format, "info:"},
                                                 &said, {}, &error))
      << error;
  std::size_t at = 0;
  for (const Point& p : points) {
    int rgb[3] = {-1, -1, -1};
    // The answers come back in the order of `points`. Each search starts at the closing bracket of
    // the previous answer, so every point reads its own triple.
    const std::size_t open = said.find('(', at);
    ASSERT_NE(open, std::string::npos) << said;
    ASSERT_EQ(std::sscanf(said.c_str() + open, "(%d,%d,%d)", &rgb[0], &rgb[1], &rgb[2]), 3) << said;
    at = said.find(')', open);
    // Each point is sampled along both paths, and both must meet the same slack. Where the layer
    // blends, a background value of 100 under the red ink of 200 gives 0.6 × 200 + 0.4 × 100 =
    // 160.
    for (const bool source : {false, true}) {
      const WexoDivuzSample s = model_->sampling().sampleAt(p.x, p.y, 0, source);
      ASSERT_EQ(s.valid, 1) << p.x << "," << p.y;
      const int ours[3] = {s.r, s.g, s.b};
      for (int k = 0; k < 3; ++k)
        EXPECT_LE(std::abs(ours[k] - rgb[k]), p.slack)
            << "(" << p.x << ", " << p.y << ") channel " << k << (source ? " on the CPU" : " shown") << ": " << said;
    }
  }
}

}  // namespace

}  // namespace skiabridge
