// Text written along a path with the Type on Path tool and slid along it
// by its middle bracket, saved, then drawn by Inkscape: its ink lies where
// the master draws it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_path_brackets.h"
#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "SkiaBridge/master/text_rules.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/render_support.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

namespace {

// The curve's ends lie at height 70 and its control points at height 20, so its middle is
// ((10+180+420+190)/8, (70+60+60+70)/8) = (100, 32.5), the point the test clicks. The path has
// neither fill nor stroke and the page is white, so the text is the only thing that can leave dark
// pixels.
constexpr const char* kPage =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)~"
    R"~(<rect width="200" height="100" fill="#fff"/><g id="layer1"><title>Art</title>)~"
    R"~(<path id="p" d="M 10 70 C 60 20 140 20 190 70" fill="none" stroke="none"/></g></svg>)~";

// The box of the pixels darker than mid grey; x0 > x1 when none.
struct Ink {
  // The corners start inverted so that the first dark pixel sets all four. They are inclusive: a
  // single pixel at (5, 7) gives 5, 7, 5, 7.
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};

Ink ink_of(cairo_surface_t* s) {
  Ink ink;
  // Cairo may still hold pending drawing, so the surface is flushed before its memory is read
  // directly.
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Rows are stepped by the stride, which may be wider than four bytes a pixel. Cairo stores a
      // pixel as one native 32-bit value with alpha on top, so the shifts work on either byte
      // order.
      const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
      const int alpha = p >> 24;
      const int green = (p >> 8) & 0xFF;
      // Green alone tells dark from light here: white has 255, black has 0. The alpha test keeps
      // out transparent pixels, whose premultiplied green is 0 and would count as ink.
      if (alpha > 128 && green < 128) {
        ink.x0 = std::min(ink.x0, x);
        ink.x1 = std::max(ink.x1, x);
        ink.y0 = std::min(ink.y0, y);
        ink.y1 = std::max(ink.y1, y);
      }
    }
  }
  return ink;
}

}  // namespace

TEST(TextPathOutsideCheck, slid_text_on_a_path_draws_in_inkscape_where_the_master_draws_it) {
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  svgscene::TextEngine* engine = wexo_shared_text_engine();
  if (!engine || !engine->ready()) GTEST_SKIP() << "no fonts to shape with";
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  model.loadMasterSVG(kPage);
  model.masterSeedUnmarkedNids();
  view->setMasterModel(&model);
  view->setFitZoom(1);
  platform::drain_main_queue();
  // Takes a document point to a view point: the camera matrix gives backing pixels, and the
  // division by the backing scale gives what the pointer calls expect. It reads the camera afresh
  // at each call, so it stays right if the camera moves between clicks.
  const auto at = [&](double x, double y) {
    const cairo_matrix_t m = view->cameraMatrix();
    const double s = view->backingScale();
    return WexoPoint{(m.xx * x + m.xy * y + m.x0) / s, (m.yx * x + m.yy * y + m.y0) / s};
  };
  view->setActiveTool("textpath");
  // The middle of the curve in kPage, so the click lands on the path itself and the tool can
  // attach the text to it.
  const WexoPoint onPath = at(100, 32.5);
  view->pointerDown(onPath);
  view->pointerUp(onPath);
  TextTool* tool = view->toolAs<TextTool>();
  ASSERT_TRUE(tool && tool->session().active());
  tool->session().insertText("Korvi");
  // The node is taken while the editing session is still active, before the change of tool below.
  const std::uint64_t text = tool->session().node();
  view->setActiveTool("select");
  const svgscene::TextPathBrackets b = te_text_path_brackets(model.masterScene()->root, *engine, text);
  ASSERT_TRUE(b.valid);
  // The middle bracket, taken up its stem where no grip of the cage reaches
  // (beside the stem if need be: the bracket reaches 6 view points), and
  // dragged 40 units along.
  svgscene::Point from{b.middle.x, b.middle.y}, to{};
  // Filled below with the path's direction at the drop point, which differs from the one at the
  // bracket because the path is curved.
  double angle = 0;
  TextPathRun run;
  ASSERT_TRUE(te_text_path_run(model.masterScene()->root, *engine, text, run));
  ASSERT_TRUE(svgscene::text_path_point_at(run.geom, b.middle_arc + 40, to.x, to.y, angle));
  // Steps off a point on the path, by stem along the upward normal and by side along the tangent.
  // With turn 0, base (100, 32.5), stem 8 and side 5.8 it gives (105.8, 24.5).
  const auto up_stem = [](svgscene::Point base, double turn, double stem, double side) {
    return svgscene::Point{base.x + stem * std::sin(turn) + side * std::cos(turn),
                           base.y - stem * std::cos(turn) + side * std::sin(turn)};
  };
  double stem = 0, side = 0;
  bool found = false;
  // Tries the stem itself first and then either side of it, each from the path outwards, and keeps
  // the first spot where the cage reports no grip. A press on a grip would act on the cage instead
  // of the bracket.
  for (double s : {0.0, -5.8, 5.8}) {
    for (double u : {8.0, 12.0, 16.0, 20.0}) {
      const svgscene::Point p = up_stem(from, b.middle.angle, u, s);
      std::string dir;
      if (!found && view->selectionHost().cageGripAt(at(p.x, p.y), &dir) == 0) {
        stem = u;
        side = s;
        found = true;
      }
    }
  }
  ASSERT_TRUE(found) << "the stem lies under the cage's grips";
  // Press and release use the same stem and side, each turned to the path's direction at its own
  // end. The offset from the bracket thus cancels out, and the slide is the 40 units along the
  // path.
  const svgscene::Point grab = up_stem(from, b.middle.angle, stem, side);
  const svgscene::Point drop = up_stem(to, angle, stem, side);
  const WexoPoint press = at(grab.x, grab.y);
  const WexoPoint release = at(drop.x, drop.y);
  view->pointerDown(press);
  view->pointerDragged(release);
  view->pointerUp(release);
  // Shows that the drag took hold of the bracket. Without this check, a drag that did something
  // else could still draw alike in both programs and pass.
  ASSERT_EQ(model.undoLabel(), "Move Type on a Path");
  const std::string saved = *model.serializeMasterForSave();
  EXPECT_NE(saved.find("startOffset="), std::string::npos) << saved;

  korvi::testing::TempDir dir;
  const auto file = dir / "slid.svg";
  ASSERT_TRUE(platform::write_file_atomically(file, saved));
  // Drawn at scale 2, the 200 by 100 page is 400 by 200 pixels. Inkscape's 192 dpi is twice the 96
  // of a CSS pixel, so both pictures share one pixel grid and their boxes compare directly.
  const svgscene::testing::Rendered master = svgscene::testing::render_scene(*model.masterScene(), 400, 200, {}, 2);
  const auto theirs = dir / "inkscape.png";
  std::string error;
  // HOME points into the temporary folder, which keeps the user's own Inkscape settings out of the
  // result.
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-dpi=192",
                                           "--export-filename=" + theirs.string(), file.string()},
                                          {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  cairo_surface_t* png = cairo_image_surface_create_from_png(theirs.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  const Ink ours = ink_of(master.surface.get());
  const Ink inkscape = ink_of(png);
  cairo_surface_destroy(png);
  // Two blank pictures would have the same untouched start values and pass the comparisons below,
  // so our own ink must be there first.
  ASSERT_LE(ours.x0, ours.x1) << "the master draws the text";
  // Glyphs rasterise a little differently; a slide that Inkscape did not
  // follow would put the ink 80 pixels away.
  EXPECT_NEAR(inkscape.x0, ours.x0, 4) << saved;
  EXPECT_NEAR(inkscape.x1, ours.x1, 4) << saved;
  EXPECT_NEAR(inkscape.y0, ours.y0, 4) << saved;
  EXPECT_NEAR(inkscape.y1, ours.y1, 4) << saved;
  // The view was given the address of a local model, so it is detached before that model goes out
  // of scope.
  view->setMasterModel(nullptr);
}

}  // namespace skiabridge
