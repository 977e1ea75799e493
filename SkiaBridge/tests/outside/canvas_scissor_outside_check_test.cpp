// A scissors cut followed by a join draws as before in rsvg-convert, to the
// pixel (ImageMagick's compare -metric AE).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

// The path has a stroke and no fill, so a gap, a shifted point or a changed corner left by the cut
// and join would show in the drawn line.
constexpr const char* kArt =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)~"
    R"~(<g id="layer1"><title>Art</title>)~"
    R"~(<path data-wexo-nid="1" id="p" d="M 20 80 L 100 20 L 180 80" fill="none" stroke="#000" stroke-width="4"/>)~"
    R"~(</g></svg>)~";

}  // namespace

// The page is saved before the cut and again after the join, and both files go through the same
// renderer with the same options, so any differing pixel comes from the edit itself.
TEST(CanvasScissorOutsideCheck, a_cut_then_a_join_draws_unchanged) {
  if (!korvi::testing::program_on_path("rsvg-convert") || !korvi::testing::program_on_path("compare")) {
    GTEST_SKIP() << "rsvg-convert or compare is not installed";
  }
  korvi::testing::TempDir dir;
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  model.loadMasterSVG(kArt);
  model.masterSeedUnmarkedNids();
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  view->setMasterModel(&model);
  view->setFitZoom(1);
  platform::drain_main_queue();
  const auto before = dir / "before.svg";
  ASSERT_TRUE(platform::write_file_atomically(before, *model.serializeMasterForSave()));
  view->setActiveTool("scissor");
  // The click is at page (60, 50), the middle of the leg from (20, 80) to (100, 20). The mapping
  // below leaves out the matrix's xy and yx terms, so it holds only for a camera that neither
  // turns nor skews.
  const cairo_matrix_t m = view->cameraMatrix();
  const double s = view->backingScale();
  // On the first leg, at a whole point so the quantised cut stays on it.
  const WexoPoint at{(m.xx * 60 + m.x0) / s, (m.yy * 50 + m.y0) / s};
  view->pointerDown(at);
  view->pointerUp(at);
  platform::drain_main_queue();
  ASSERT_EQ(model.undoLabel(), "Cut path");
  // Both pieces of the cut must be selected, because the join below takes its paths from the
  // model's selection.
  ASSERT_EQ(view->selection().size(), 2u) << *model.serializeMaster();
  const std::vector<std::string> joined = model.pathEdits().joinPaths(model.masterSelectionNids());
  ASSERT_FALSE(joined.empty()) << *model.serializeMaster();
  const auto after = dir / "after.svg";
  ASSERT_TRUE(platform::write_file_atomically(after, *model.serializeMasterForSave()));
  std::string error;
  for (const auto& [svg, png] : {std::pair{before, dir / "before.png"}, std::pair{after, dir / "after.png"}}) {
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), svg.string()}, {}, &error)) << error;
  }
  // compare exits 0 only when no pixel differs (its count goes to stderr).
  EXPECT_TRUE(korvi::testing::run_program({"compare", "-metric", "AE", (dir / "before.png").string(),
                                           (dir / "after.png").string(), "null:"},
                                          {}, &error))
      << error << *model.serializeMaster();
  // The model is a local handed over by address, so the view is detached from it before the two
  // are destroyed.
  view->setMasterModel(nullptr);
}

}  // namespace skiabridge
