// Paths drawn with the pen and Free Hand on the canvas, saved, then drawn by
// rsvg-convert and Inkscape: the same pixels as the master draws them, and
// the pen's anchors where the clicks put them.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/pen_tool.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/png_diff.h"
#include "vector-engine/tests/render_support.h"
#include "vector-engine/tests/rsvg_compare.h"

namespace skiabridge {

namespace {

// The white rectangle covers the whole page, so each renderer draws on the same opaque ground. The
// layer starts empty, so the shapes drawn over it come from the test's gestures.
constexpr const char* kPage =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)~"
    R"~(<rect width="200" height="100" fill="#fff"/><g id="layer1"><title>Art</title></g></svg>)~";

// Stands in for the application around the canvas: it joins a view to a model and passes the
// view's finished gestures to the model's brushes, which create the paths. The host is declared
// before the view because the view's initialiser takes its address, and the view is destroyed
// before the model and host it was given.
struct Drawing {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  Drawing() {
    model.loadMasterSVG(kPage);
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    view->setFitZoom(1);
    // Both callbacks capture this, so they hold good only while this Drawing stays at the same
    // address.
    view->onNativeCreatePath = [this](const std::string& d, bool select) {
      model.brushes().createPath(d, std::nullopt, select);
    };
    view->onNativePencilStroke = [this](const std::vector<std::pair<double, double>>& points,
                                        const std::vector<double>& times, double zoom) {
      std::vector<svgscene::Point> world;
      for (const auto& [x, y] : points) world.push_back({x, y});
      model.brushes().pencilStroke(world, times, std::nullopt, zoom);
    };
    platform::drain_main_queue();
  }
  ~Drawing() { view->setMasterModel(nullptr); }
};

}  // namespace

// Draws one path with each tool, checks the pen's handles and the saved path data, then compares
// the model's own rendering with that of whichever outside programs are installed.
TEST(CanvasPenOutsideCheck, pen_and_free_hand_paths_draw_in_rsvg_and_inkscape_as_on_the_canvas) {
  // The rsvg-convert half needs compare as well, so it runs only when both are found.
  const bool rsvg = korvi::testing::program_on_path("rsvg-convert") && korvi::testing::program_on_path("compare");
  const bool inkscape = korvi::testing::program_on_path("inkscape");
  if (!rsvg && !inkscape) GTEST_SKIP() << "neither rsvg-convert with compare nor inkscape is installed";
  Drawing d;
  WexoSkiaView& v = *d.view;
  // Corner, smooth (handles pulled to (120, 40) and mirrored), corner; Return
  // ends the path open.
  v.setActiveTool("path");
  // These points go in without a camera mapping. The checks on the handles and the saved data
  // expect the same numbers back, so the test relies on view and page coordinates agreeing at fit
  // zoom 1.
  v.pointerDown({20, 20});
  v.pointerUp({20, 20});
  v.pointerDown({100, 20});
  v.pointerDragged({110, 30});
  v.pointerDragged({120, 40});
  v.pointerUp({120, 40});
  v.pointerDown({180, 80});
  v.pointerUp({180, 80});
  const std::shared_ptr<CanvasTool> tool = v.tool();
  // The cast is unchecked and relies on "path" having selected a PenTool. The shared pointer above
  // keeps the tool alive while this reference is used.
  const auto& pen = static_cast<const PenTool&>(*tool);
  ASSERT_EQ(pen.anchors().size(), 3u);
  EXPECT_EQ(pen.anchors()[1].out, (WexoPoint{120, 40}));
  // The handle is the pulled one reflected through the anchor: 2 * (100, 20) - (120, 40) = (80,
  // 0).
  EXPECT_EQ(pen.anchors()[1].in, (WexoPoint{80, 0})) << "the mirrored handle";
  tool->finishKey();
  ASSERT_EQ(d.model.undoCursor(), 1);

  v.setActiveTool("fhpath");
  v.pointerDown({20, 90});
  // x advances by 4 up to 180. y is 96 to 114 for i from 1 to 4, jumps to 60 at 5, climbs to 36 at
  // 9 and is back at 90 at 10, so the stroke has sharp turns and dips below the page's lower edge
  // at 100.
  for (int i = 1; i <= 40; ++i) v.pointerDragged({20.0 + 4 * i, 90 - 30 * ((i / 5) % 2) - (i % 5) * ((i / 5) % 2 ? 6 : -6)});
  v.pointerUp({180, 60});
  platform::drain_main_queue();
  ASSERT_EQ(d.model.undoCursor(), 2) << "the stroke is one step";

  const std::string saved = *d.model.serializeMasterForSave();
  // From (20, 20): the corner, the smooth anchor (100, 20) with its handles
  // at (80, 0) and (120, 40), the corner (180, 80).
  EXPECT_NE(saved.find("d=\"m20,20c0,0 60,-20 80,0c20,20 80,60 80,60\""), std::string::npos) << saved;
  korvi::testing::TempDir dir;
  const auto file = dir / "drawn.svg";
  ASSERT_TRUE(platform::write_file_atomically(file, saved));
  // 400 by 200 at scale 2 is the 200 by 100 page at the size that -z 2 gives below, and that 192
  // dpi gives in Inkscape, where 96 dpi is one pixel per unit.
  const svgscene::testing::Rendered master = svgscene::testing::render_scene(*d.model.masterScene(), 400, 200, {}, 2);
  const auto ours = dir / "master.png";
  ASSERT_EQ(cairo_surface_write_to_png(master.surface.get(), ours.c_str()), CAIRO_STATUS_SUCCESS);
  std::string error;
  if (rsvg) {
    const auto theirs = dir / "rsvg.png";
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", theirs.string(), file.string()}, {},
                                            &error))
        << error;
    EXPECT_EQ(svgscene::testing::differing_png_pixels(theirs, ours), 0) << saved;
  }
  if (inkscape) {
    const auto theirs = dir / "inkscape.png";
    // HOME points into the temporary directory, so the run doesn't use the user's own Inkscape
    // profile.
    ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-dpi=192",
                                             "--export-filename=" + theirs.string(), file.string()},
                                            {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
        << error;
    // Inkscape antialiases with its own rasteriser: edges differ by a few
    // levels, never by a misplaced stroke.
    const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(theirs, ours, 2, 8);
    // Without this, a comparison that covered no pixels would pass the next line as 0 <= 0.
    EXPECT_GT(diff.compared, 0);
    // At most one compared pixel in 200, half a percent, may exceed the noise limit.
    EXPECT_LE(diff.over_noise, diff.compared / 200) << saved;
  }
}

}  // namespace skiabridge
