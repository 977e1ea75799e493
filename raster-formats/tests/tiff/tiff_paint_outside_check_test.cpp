// Brush strokes on a 16-bit TIFF that ImageMagick wrote (`convert -depth
// 16`), saved again and read by python3-tifffile: every sample outside the
// tiles the strokes touched keeps its 16 bits, low byte included. And a
// stroke whose buffers cannot be had is refused cleanly.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"
#include "raster-formats/tests/failing_allocations.h"
#include "raster-engine/painting/paint_session.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace phototiff {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

TEST(TiffPaintOutsideCheck, strokes_keep_the_low_bytes_of_untouched_tiles) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  if (!std::filesystem::exists(kPython) || !korvi::testing::run_program({kPython, "-c", "import tifffile, numpy"})) {
    GTEST_SKIP() << "Debian's python3 with tifffile is not installed";
  }
  korvi::testing::TempDir dir;
  const std::string in = (dir / "in.tif").string();
  const std::string out = (dir / "out.tif").string();
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "700x520", "-seed", "7", "plasma:", "-depth", "16", in}));
  std::string error;
  auto doc = read_tiff_file(in, &error);
  ASSERT_TRUE(doc) << error;
  ASSERT_EQ(doc->depth, 16);

  photodoc::History history;
  photodoc::IRect touched;
  for (photodoc::PaintTool tool : {photodoc::PaintTool::paintbrush, photodoc::PaintTool::dodge}) {
    photodoc::PaintOptions o;
    o.tool = tool;
    o.brush.builtin = false;
    o.brush.diameter = 31;
    o.brush.hardness = 40;
    o.strength = 180;
    o.foreground[0] = 20;
    o.foreground[1] = 200;
    auto session = photodoc::PaintSession::open(*doc, history, doc->active_layer, o);
    ASSERT_TRUE(session->ready()) << session->error();
    const int y = tool == photodoc::PaintTool::dodge ? 420 : 60;
    ASSERT_TRUE(session->begin_stroke(40, y, 0, false, 1)) << session->error();
    session->stroke_to(200, y + 20, 10, false, 1);
    touched = photodoc::unite(touched, session->commit());
  }
  ASSERT_FALSE(touched.empty());
  TiffWriteOptions options;
  options.write_layers = false;
  options.compression = phototiff::TiffCompression::none;  // Debian's tifffile reads LZW only with imagecodecs
  ASSERT_TRUE(write_file(*doc, out, options, &error)) << error;

  // The History saves and rewrites whole 256 x 256 tiles; outside those the
  // file must match sample for sample.
  const int top = touched.top / 256 * 256, left = touched.left / 256 * 256;
  const int bottom = (touched.bottom + 255) / 256 * 256, right = (touched.right + 255) / 256 * 256;
  const std::string script =
      "import sys, numpy as np, tifffile\n"
      "a = tifffile.imread(sys.argv[1]).astype(int); b = tifffile.imread(sys.argv[2]).astype(int)\n"
      "b = b[..., :a.shape[-1]]\n"
      "keep = np.ones(a.shape[:2], bool); keep[" + std::to_string(top) + ":" + std::to_string(bottom) + ", " +
      std::to_string(left) + ":" + std::to_string(right) + "] = False\n"
      "inside = ~keep\n"
      "print(a.dtype, int((a[keep] != b[keep]).sum()), int((a[inside] != b[inside]).sum()), int((a % 257 != 0).sum()))\n";
  std::string printed;
  ASSERT_TRUE(korvi::testing::run_program_output({kPython, "-c", script, in, out}, &printed, {}, &error)) << error;
  int outside = -1, inside = -1, deep = -1;
  char dtype[16] = {};
  ASSERT_EQ(std::sscanf(printed.c_str(), "%15s %d %d %d", dtype, &outside, &inside, &deep), 4) << printed;
  EXPECT_GT(deep, 0) << "the source should carry low bytes of its own";
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
}

// Memory running out for a stroke's buffers is a refusal with a sentence,
// and the document keeps every pixel; no step is left.
TEST(PaintStrokeMemory, a_stroke_without_memory_is_refused_and_leaves_no_step) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 300, 8000, true);
  ASSERT_TRUE(doc);
  photodoc::History history;
  photodoc::PaintOptions o;
  o.brush.builtin = false;
  o.brush.diameter = 40;
  auto session = photodoc::PaintSession::open(*doc, history, doc->active_layer, o);
  ASSERT_TRUE(session->ready());
  {
    // A cell of the stroke buffers is 32 x 256 x 5 bytes here, the first
    // request of 32 KiB or more.
    fixtures::FailingAllocations fail(32 << 10);
    EXPECT_FALSE(session->begin_stroke(100, 100, 0, false, 1));
  }
  EXPECT_EQ(session->error(), "brush: not enough memory for this stroke");
  EXPECT_FALSE(session->is_active());
  EXPECT_TRUE(history.labels().empty());
  const photodoc::PixelLayer* layer = doc->active_pixel_layer();
  EXPECT_EQ(layer->alpha->row(100)[100], 0);
  // With memory back the same session paints.
  EXPECT_TRUE(session->begin_stroke(100, 100, 0, false, 1)) << session->error();
  EXPECT_FALSE(session->commit().empty());
}

}  // namespace
}  // namespace phototiff
