// Checks drawings made with the canvas tools from outside: the saved text is
// well-formed XML for xmllint, renders in rsvg-convert and Inkscape as the
// master renders, and an object moved inside a rotated and scaled group
// lands where Inkscape measures it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/png_diff.h"
#include "vector-engine/tests/render_support.h"

namespace skiabridge {

namespace {

// A page the size of the test host, with a clipped rectangle (moved by a
// transform, not by its geometry) in a rotated and scaled group.
constexpr const char* kPage =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)~"
    R"~(<defs><clipPath id="k"><rect x="-50" y="-50" width="200" height="200"/></clipPath></defs>)~"
    R"~(<g id="layer1"><title>Art</title><g id="tilted" transform="translate(100,10) rotate(30) scale(1.5)">)~"
    R"~(<rect id="inner" x="0" y="0" width="20" height="10" fill="#0a0" clip-path="url(#k)"/>)~"
    R"~(<rect id="plain" x="30" y="0" width="10" height="10" fill="#a0a"/></g></g></svg>)~";

// A canvas view joined to its own model and host, on which tools can be used as with a pointer.
// The callbacks capture `this`, so a Drawing must stay where it was built. Members are destroyed
// in reverse order, so the view goes before the model and host it was given.
struct Drawing {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  Drawing() {
    // The page is loaded and seeded before the view is given the model. At fit zoom 1 the pointer
    // positions used in the test are page units.
    model.loadMasterSVG(kPage);
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    view->setFitZoom(1);
    // The view reports the geometry of a finished gesture and leaves the making of the object to
    // the model. Without these four callbacks a drag would add nothing to the page.
    view->onNativeCreateShape = [this](const std::string& kind, double x, double y, double w, double h) {
      model.masterCreateShape(kind, std::nullopt, x, y, w, h);
    };
    view->onNativeCreatePolygon = [this](double x, double y, double r, double a) {
      model.masterCreatePolygon(std::nullopt, x, y, r, a);
    };
    view->onNativeCreateStar = [this](double x, double y, double r, double a) {
      model.masterCreateStar(std::nullopt, x, y, r, a);
    };
    view->onNativeCreateLine = [this](double x1, double y1, double x2, double y2) {
      model.masterCreateLine(std::nullopt, x1, y1, x2, y2);
    };
    platform::drain_main_queue();
  }
  // Detaches the view while the model is still alive.
  ~Drawing() { view->setMasterModel(nullptr); }
  // Plays a whole gesture with a stop halfway: from 10,10 to 50,40 it passes 30,25. The queue is
  // drained at the end, so work posted by one drawing is done before the next begins.
  void drag(const char* tool, WexoPoint from, WexoPoint to) {
    view->setActiveTool(tool);
    view->pointerDown(from);
    view->pointerDragged({(from.x + to.x) / 2, (from.y + to.y) / 2});
    view->pointerDragged(to);
    view->pointerUp(to);
    platform::drain_main_queue();
  }
};

// Inkscape's boxes of every element with an id: id → x, y, width, height.
std::map<std::string, std::vector<double>> inkscape_boxes(const std::filesystem::path& svg,
                                                          const std::filesystem::path& home) {
  std::map<std::string, std::vector<double>> boxes;
  std::string out, error;
  if (!korvi::testing::run_program_output({"inkscape", "--query-all", svg.string()}, &out,
                                          {"HOME=" + home.string(), "PATH=/usr/bin:/bin"}, &error)) {
    // Records a failure without stopping the test. The empty map then trips the caller's check for
    // the ids it needs.
    ADD_FAILURE() << error;
    return boxes;
  }
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) fields.push_back(cell);
    // A usable line has an id and four numbers. Others, such as messages mixed into the output,
    // are passed over, as would be an id that contains a comma.
    if (fields.size() != 5) continue;
    std::vector<double> box;
    for (std::size_t i = 1; i < 5; ++i) {
      double v = 0;
      // A field that does not parse is not added, so the box ends up short of four values and the
      // line is dropped below.
      if (platform::parse_double(fields[i], &v)) box.push_back(v);
    }
    if (box.size() == 4) boxes[fields[0]] = box;
  }
  return boxes;
}

TEST(CanvasDrawingOutsideCheck, drawn_and_moved_art_is_valid_and_lands_where_inkscape_measures_it) {
  const bool xmllint = korvi::testing::program_on_path("xmllint");
  const bool rsvg = korvi::testing::program_on_path("rsvg-convert");
  const bool inkscape = korvi::testing::program_on_path("inkscape");
  // Any one of the programs is enough to go on, and each later section asks for its own.
  if (!xmllint && !rsvg && !inkscape) GTEST_SKIP() << "xmllint, rsvg-convert and inkscape are not installed";
  korvi::testing::TempDir dir;
  Drawing d;
  d.drag("rect", {10, 10}, {50, 40});
  d.drag("ellipse", {60, 50}, {90, 80});
  d.drag("roundedrect", {150, 60}, {190, 90});
  d.drag("star", {30, 70}, {45, 70});
  d.drag("polygon", {120, 75}, {132, 80});
  d.drag("line", {5, 92}, {70, 96});
  ASSERT_EQ(d.model.undoCursor(), 6) << "one step per shape";
  const auto before = dir / "before.svg";
  // Saved with the six drawn shapes but before the move, as the starting point for Inkscape's
  // measurements.
  ASSERT_TRUE(platform::write_file_atomically(before, *d.model.serializeMasterForSave()));

  // Into the group, onto the clipped rectangle, and 10 right, 5 down.
  d.view->setActiveTool("select");
  // The point is the clipped rectangle's middle. Its local centre 10,5 scales to 15,7.5, turns by
  // 30° to about 9.24,14.0 and shifts by 100,10 to 109.24,24.0. The first click lands on the
  // group, the double click enters it and the last one picks the rectangle inside.
  d.view->pointerDown({109, 24});
  d.view->pointerUp({109, 24});
  d.view->pointerDown({109, 24}, false, false, false, 2);
  d.view->pointerUp({109, 24});
  d.view->pointerDown({109, 24});
  d.view->pointerUp({109, 24});
  ASSERT_EQ(d.view->selection().size(), 1u);
  ASSERT_EQ(d.model.masterScene()->find(d.view->selection()[0])->attr("id"), "inner");
  // Taken before the drag, since the box follows the selection.
  const svgscene::Rect was = d.view->selectionWorldBBox();
  // Measured exactly: the snaps have their own tests.
  WexoCanvasViewOptions options = d.view->options().values();
  // Either aid could pull the dragged object to a nearby edge or point and spoil the exact 10,5
  // distance.
  options.smart_guides = false;
  options.snap_to_point = false;
  d.view->options().setValues(options);
  d.view->pointerDown({109, 24});
  d.view->pointerDragged({114, 27});
  // The drag ends 10 right and 5 down of where it began, in page units.
  d.view->pointerDragged({119, 29});
  d.view->pointerUp({119, 29});
  ASSERT_EQ(d.model.undoLabel(), "Move");
  const svgscene::Rect moved = d.view->selectionWorldBBox();
  // The distance must hold on the page although the parent is turned and scaled. Within the group
  // the same move is about 7.44,-0.45: 10,5 turned back by 30° and divided by 1.5.
  EXPECT_NEAR(moved.x0 - was.x0, 10, 1e-6);
  EXPECT_NEAR(moved.y0 - was.y0, 5, 1e-6);
  const std::string saved = *d.model.serializeMasterForSave();
  const auto after = dir / "after.svg";
  ASSERT_TRUE(platform::write_file_atomically(after, saved));

  std::string error;
  if (xmllint) {
    EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", after.string()}, {}, &error)) << error << saved;
  }
  // The 200 × 100 page is drawn at twice its size, 400 × 200. The other renderers are brought to
  // the same size, rsvg-convert by zoom 2 and Inkscape by 192 dpi, twice the 96 of a CSS pixel.
  const svgscene::testing::Rendered master = svgscene::testing::render_scene(*d.model.masterScene(), 400, 200, {}, 2);
  const auto ours = dir / "master.png";
  ASSERT_EQ(cairo_surface_write_to_png(master.surface.get(), ours.c_str()), CAIRO_STATUS_SUCCESS);
  if (rsvg) {
    const auto theirs = dir / "rsvg.png";
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", theirs.string(), after.string()}, {},
                                            &error))
        << error;
    const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(theirs, ours, 2, 8);
    EXPECT_GE(diff.max_channel, 0);
    // Half a percent may differ beyond the noise level, which leaves room for each renderer's own
    // edge smoothing. If all 80,000 pixels are compared, that is 400.
    EXPECT_LE(diff.over_noise, diff.compared / 200) << saved;
  }
  if (inkscape) {
    const auto theirs = dir / "inkscape.png";
    ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-dpi=192",
                                             "--export-filename=" + theirs.string(), after.string()},
                                            {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
        << error;
    const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(theirs, ours, 2, 8);
    EXPECT_GE(diff.max_channel, 0);
    EXPECT_LE(diff.over_noise, diff.compared / 200) << saved;

    const auto then = inkscape_boxes(before, dir.path());
    const auto now = inkscape_boxes(after, dir.path());
    // Both ids must be there before at() is used, as it throws on a missing key.
    ASSERT_TRUE(then.count("inner") && now.count("inner"));
    // The tolerance is wider than the canvas's own 1e-6 because these numbers have passed through
    // printed text.
    EXPECT_NEAR(now.at("inner")[0] - then.at("inner")[0], 10, 0.01);
    EXPECT_NEAR(now.at("inner")[1] - then.at("inner")[1], 5, 0.01);
    EXPECT_NEAR(now.at("inner")[0], moved.x0, 0.01) << "Inkscape's box is the canvas's";
    EXPECT_NEAR(now.at("inner")[1], moved.y0, 0.01);
    // The box is that of the turned rectangle: 30 × cos 30° + 15 × sin 30° = 25.98 + 7.5 = 33.48
    // wide. The clip reaches well beyond the rectangle, so it takes nothing off.
    EXPECT_NEAR(now.at("inner")[2], moved.x1 - moved.x0, 0.01);
    EXPECT_NEAR(now.at("plain")[0], then.at("plain")[0], 0.01) << "its neighbour stays";
  }
}

}  // namespace

}  // namespace skiabridge
