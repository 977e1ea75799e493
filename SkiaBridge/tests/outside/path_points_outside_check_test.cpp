// The transform tools on selected anchors of a path two transformed groups
// deep, checked from outside: the anchors land where the gesture's world
// matrix puts them, where Inkscape measures the path, and the result draws
// in rsvg-convert as the master draws it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "SkiaBridge/canvas-tools/transform_tool.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/tests/png_diff.h"
#include "vector-engine/tests/render_support.h"

namespace skiabridge {

namespace {

// Runs each transform tool on two of a rectangle's four anchors through the view's pointer events,
// then compares the edited path with the matrix the tool reported during the drag. Positions are
// compared in world space, since the path's own coordinates sit under a rotation, an uneven scale
// and a skew. The saved SVG is then measured by Inkscape and drawn by rsvg-convert, each only if
// installed, and one undo must restore the starting document.
constexpr const char* kNestedPath =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)~"
    R"~(<g id="layer1"><title>Art</title><g id="outer" transform="translate(90,20) rotate(20)">)~"
    R"~(<g id="inner" transform="scale(1.5,0.8) skewX(10)">)~"
    R"~(<path id="q" data-wexo-nid="7" d="M 0 0 L 30 0 L 30 20 L 0 20 Z" fill="#0a0"/></g></g>)~"
    R"~(</g></svg>)~";

// The world positions of the path's anchors.
std::vector<svgscene::Point> world_anchors(svgscene::Scene& scene, std::uint64_t id) {
  // The node is used without a check, so id must exist in the scene. Its path data is read afresh
  // on each call, so calls before and after a gesture can be compared.
  const svgscene::Node* n = scene.find(id);
  const svgscene::Mat3 w = svgscene::world_transform(scene, id);
  std::vector<PEGrip> grips;
  std::vector<PELine> lines;
  pe_build_grips(svgscene::tokenize_path_cmds(n->attr("d")), grips, lines);
  std::vector<svgscene::Point> out;
  for (const PEGrip& g : grips) {
    // Grips marked ctrl are left out, so the result lists anchors alone, in the order
    // pe_build_grips gives them.
    if (!g.ctrl) out.push_back(w.apply({g.x, g.y}));
  }
  return out;
}

// Returns x, y, width and height from the --query-all row whose first field is id, or an empty
// vector when the run fails or no row matches. HOME is the caller's directory, which keeps the
// user's own Inkscape profile out of the result.
std::vector<double> inkscape_box(const std::filesystem::path& svg, const std::filesystem::path& home,
                                 const std::string& id) {
  std::string out, error;
  if (!korvi::testing::run_program_output({"inkscape", "--query-all", svg.string()}, &out,
                                          {"HOME=" + home.string(), "PATH=/usr/bin:/bin"}, &error)) {
    // The ASSERT macros need a function returning void, so the failure is recorded here and the
    // empty result stops the caller at its size check.
    ADD_FAILURE() << error;
    return {};
  }
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) fields.push_back(cell);
    if (fields.size() != 5 || fields[0] != id) continue;
    std::vector<double> box;
    for (std::size_t i = 1; i < 5; ++i) {
      double v = 0;
      // A field that does not parse is left out, so the box comes back with fewer than four
      // numbers and the caller's size check fails.
      if (platform::parse_double(fields[i], &v)) box.push_back(v);
    }
    return box;
  }
  return {};
}

}  // namespace

TEST(PathPointsOutsideCheck, anchors_turned_inside_transformed_groups_land_where_inkscape_measures_them) {
  const bool rsvg = korvi::testing::program_on_path("rsvg-convert");
  const bool inkscape = korvi::testing::program_on_path("inkscape");
  struct Case {
    const char* tool;
    // Both points are in world units; at() turns them into view positions when the gesture is
    // played.
    WexoPoint down, to;
    const char* label;
  };
  const Case cases[] = {
      {"xscale", {150, 80}, {170, 90}, "Scale points"},
      {"xrotate", {150, 60}, {120, 90}, "Rotate points"},
      {"xshear", {120, 90}, {140, 90}, "Shear points"},
      {"xreflect", {150, 60}, {140, 80}, "Reflect points"},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // The view receives the addresses of host and model, so both are declared before it and are
    // destroyed after it.
    testing::CanvasTestHost host;
    WexoSkiaModel model;
    model.loadMasterSVG(kNestedPath);
    std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
    view->setMasterModel(&model);
    view->setFitZoom(1);
    view->setActiveTool("directselect");
    platform::drain_main_queue();
    view->renderNow();
    const std::uint64_t id = svgscene::find_element_by_id(model.masterScene()->root, "q")->id;
    const std::string original = *model.serializeMaster();
    // The camera is copied once, so at() stays right only while nothing pans or zooms the view
    // during the clicks and drags.
    const cairo_matrix_t cam = view->cameraMatrix();
    const double s = view->backingScale();
    // The camera maps world units to backing pixels, and dividing by the backing scale gives view
    // points. With a camera scale of 2, no offset and a backing scale of 2, (150, 60) becomes
    // (300, 120) and then (150, 60).
    auto at = [&](svgscene::Point w) {
      return WexoPoint{(cam.xx * w.x + cam.xy * w.y + cam.x0) / s, (cam.yx * w.x + cam.yy * w.y + cam.y0) / s};
    };
    // The anchors of segments 1 and 2, (30, 0) and (30, 20) in the path's
    // own units: a click inside enters path edit, a click on the first
    // keeps it alone, Shift adds the second.
    const std::vector<svgscene::Point> before = world_anchors(*model.masterScene(), id);
    ASSERT_EQ(before.size(), 4u);
    // (15, 10) is the middle of the 30 by 20 rectangle; through the skew, scale, rotation and
    // translation it lands near (110.9, 36.1).
    const svgscene::Point inside = svgscene::world_transform(*model.masterScene(), id).apply({15, 10});
    view->pointerDown(at(inside), false, false, false, 1);
    view->pointerUp(at(inside), false, false, false);
    view->pointerDown(at(before[1]), false, false, false, 1);
    view->pointerUp(at(before[1]), false, false, false);
    view->pointerDown(at(before[2]), true, false, false, 1);
    view->pointerUp(at(before[2]), true, false, false);
    ASSERT_EQ(view->pathEditState().selectedCount, 2);
    view->setActiveTool(c.tool);
    TransformTool* tool = view->toolAs<TransformTool>();
    ASSERT_NE(tool, nullptr);
    view->pointerDown(at({c.down.x, c.down.y}), false, false, false, 1);
    view->pointerDragged(at({(c.down.x + c.to.x) / 2, (c.down.y + c.to.y) / 2}), false, false, false);
    view->pointerDragged(at({c.to.x, c.to.y}), false, false, false);
    // Read while the button is still down, so it is the matrix of the last drag position.
    const svgscene::Mat3 g = tool->matrix();
    view->pointerUp(at({c.to.x, c.to.y}), false, false, false);
    platform::drain_main_queue();
    ASSERT_EQ(model.undoLabel(), c.label);
    const std::vector<svgscene::Point> after = world_anchors(*model.masterScene(), id);
    ASSERT_EQ(after.size(), 4u);
    svgscene::Rect expected;
    for (std::size_t i = 0; i < 4; ++i) {
      // Only the two selected anchors may move. Anchors 0 and 3 must stay put, which catches a
      // tool that transforms the whole path.
      const svgscene::Point want = i == 1 || i == 2 ? g.apply(before[i]) : before[i];
      EXPECT_NEAR(after[i].x, want.x, 1e-3) << i;
      EXPECT_NEAR(after[i].y, want.y, 1e-3) << i;
      expected.add(want);
    }
    const std::string saved = *model.serializeMasterForSave();
    const auto file = dir / (std::string(c.tool) + ".svg");
    ASSERT_TRUE(platform::write_file_atomically(file, saved));
    if (inkscape) {
      const std::vector<double> b = inkscape_box(file, dir.path(), "q");
      ASSERT_EQ(b.size(), 4u) << saved;
      // The path has straight edges and no stroke, so the box of its wanted anchors is the box
      // Inkscape should report. The viewBox equals the page size, so both use the same units.
      EXPECT_NEAR(b[0], expected.x0, 0.01) << saved;
      EXPECT_NEAR(b[1], expected.y0, 0.01);
      EXPECT_NEAR(b[2], expected.x1 - expected.x0, 0.01);
      EXPECT_NEAR(b[3], expected.y1 - expected.y0, 0.01);
    }
    if (rsvg) {
      // 400 by 200 at scale 2 matches rsvg-convert's -z 2 on the 200 by 100 page, so the two
      // pictures line up pixel for pixel.
      const svgscene::testing::Rendered master = svgscene::testing::render_scene(*model.masterScene(), 400, 200, {}, 2);
      const auto ours = dir / (std::string(c.tool) + "-master.png");
      ASSERT_EQ(cairo_surface_write_to_png(master.surface.get(), ours.c_str()), CAIRO_STATUS_SUCCESS);
      const auto theirs = dir / (std::string(c.tool) + "-rsvg.png");
      std::string error;
      ASSERT_TRUE(
          korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", theirs.string(), file.string()}, {}, &error))
          << error;
      const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(theirs, ours, 2, 8);
      // Half a percent may exceed the noise limit: 400 pixels if 80,000 are compared.
      EXPECT_LE(diff.over_noise, diff.compared / 200) << saved;
    }
    // A single undo must bring back the text taken before the clicks, so neither selecting anchors
    // nor the intermediate drag step may leave an undo step of its own.
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(*model.serializeMaster(), original) << "one step, undone byte for byte";
    view->setMasterModel(nullptr);
  }
}

}  // namespace skiabridge
