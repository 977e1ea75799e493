// Scales, rotations, shears and mirrors made with the transform tools inside
// nested transformed groups, checked from outside: each lands where its
// ghost showed it, where Inkscape measures it, and draws in rsvg-convert as
// the master draws it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/transform_tool.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/tests/png_diff.h"
#include "vector-engine/tests/render_support.h"

namespace skiabridge {

namespace {

// A rectangle two groups deep, each group turned or scaled its own way.
constexpr const char* kNested =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)~"
    R"~(<g id="layer1"><title>Art</title><g id="outer" transform="translate(90,20) rotate(20)">)~"
    R"~(<g id="inner" transform="scale(1.5,0.8) skewX(10)">)~"
    R"~(<rect id="r" data-wexo-nid="7" x="0" y="0" width="30" height="20" fill="#0a0"/></g></g>)~"
    R"~(<rect id="plain" x="5" y="5" width="10" height="10" fill="#a0a"/></g></svg>)~";

// Gives the page-space bounds of the nested rectangle after an extra transform. A turned or skewed
// rectangle still has its extremes at its corners, so four points are enough. The corners are
// written out and must match the 30 by 20 size in kNested.
svgscene::Rect world_box_of_rect(svgscene::Scene& scene, std::uint64_t id, const svgscene::Mat3& after) {
  // The extra transform stands on the left, so it acts in page space, after the groups' own
  // transforms.
  const svgscene::Mat3 w = after * svgscene::world_transform(scene, id);
  svgscene::Rect box;
  for (svgscene::Point p : {svgscene::Point{0, 0}, svgscene::Point{30, 0}, svgscene::Point{30, 20},
                            svgscene::Point{0, 20}}) {
    box.add(w.apply(p));
  }
  return box;
}

// Asks Inkscape to measure the objects of a file and returns x, y, width and height by element id.
// A failed run is recorded as a test failure and gives an empty map, so callers must check that an
// id is present before reading it.
std::map<std::string, std::vector<double>> inkscape_boxes(const std::filesystem::path& svg,
                                                          const std::filesystem::path& home) {
  std::map<std::string, std::vector<double>> boxes;
  std::string out, error;
  if (!korvi::testing::run_program_output({"inkscape", "--query-all", svg.string()}, &out,
                                          {"HOME=" + home.string(), "PATH=/usr/bin:/bin"}, &error)) {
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
    // A line that isn't an id with four values, such as a message mixed into the output, is passed
    // over.
    if (fields.size() != 5) continue;
    std::vector<double> box;
    for (std::size_t i = 1; i < 5; ++i) {
      double v = 0;
      // A field that doesn't parse adds nothing, so the box ends up short and the size check below
      // drops it.
      if (platform::parse_double(fields[i], &v)) box.push_back(v);
    }
    if (box.size() == 4) boxes[fields[0]] = box;
  }
  return boxes;
}

}  // namespace

// Each tool is driven through a full gesture on a fresh model. The box previewed just before
// release is the reference for the model's result and for Inkscape's measurement, and
// rsvg-convert's drawing is compared with the model's own.
TEST(CanvasTransformOutsideCheck, gestures_inside_transformed_groups_land_where_the_ghost_showed_them) {
  // Nothing is skipped when these programs are missing: the preview, undo label and undo checks
  // need only the model.
  const bool rsvg = korvi::testing::program_on_path("rsvg-convert");
  const bool inkscape = korvi::testing::program_on_path("inkscape");
  // The three points are in page units, and label is the undo label the gesture must leave.
  struct Case {
    const char* tool;
    WexoPoint pivot, down, to;
    const char* label;
  };
  // Seen from the pivot, the scale goes from (40, 20) to (60, 30), a factor of 1.5 on both axes;
  // the rotation goes from (40, 0) to (0, 40), a quarter turn; and the shear goes from (0, 40) to
  // (20, 40), a sideways slide of half the height.
  const Case cases[] = {
      {"xscale", {100, 50}, {140, 70}, {160, 80}, "Scale"},
      {"xrotate", {100, 50}, {140, 50}, {100, 90}, "Transform"},
      {"xshear", {100, 50}, {100, 90}, {120, 90}, "Transform"},
      {"xreflect", {100, 50}, {140, 60}, {130, 80}, "Reflect"},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    testing::CanvasTestHost host;
    WexoSkiaModel model;
    model.loadMasterSVG(kNested);
    model.masterSeedUnmarkedNids();
    std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
    view->setMasterModel(&model);
    view->setFitZoom(1);
    platform::drain_main_queue();
    view->applySelectionNids({"7"});
    ASSERT_EQ(view->selection().size(), 1u);
    // The selection is made by the file's data-wexo-nid, but scene lookups need the id the view
    // reports for it.
    const std::uint64_t id = view->selection()[0];
    const std::string original = *model.serializeMaster();
    const cairo_matrix_t cam = view->cameraMatrix();
    const double s = view->backingScale();
    auto at = [&](WexoPoint w) {
      return WexoPoint{(cam.xx * w.x + cam.xy * w.y + cam.x0) / s, (cam.yx * w.x + cam.yy * w.y + cam.y0) / s};
    };
    view->setActiveTool(c.tool);
    TransformTool* tool = view->toolAs<TransformTool>();
    ASSERT_NE(tool, nullptr);
    // The pivot must be set before the press, and it goes in as a page point, without the mapping
    // the pointer positions get.
    tool->placePivot(c.pivot);
    view->pointerDown(at(c.down));
    view->pointerDragged(at({(c.down.x + c.to.x) / 2, (c.down.y + c.to.y) / 2}));
    view->pointerDragged(at(c.to));
    // This has to be read before the release. Until then the scene still holds the old transform
    // and the tool's matrix holds the change, so the two are combined here; after the release the
    // scene alone must give the same box.
    const svgscene::Rect ghost = world_box_of_rect(*model.masterScene(), id, tool->matrix());
    const auto before = dir / (std::string(c.tool) + "-before.svg");
    ASSERT_TRUE(platform::write_file_atomically(before, *model.serializeMasterForSave()));
    view->pointerUp(at(c.to));
    platform::drain_main_queue();
    ASSERT_EQ(model.undoLabel(), c.label);
    const svgscene::Rect landed = world_box_of_rect(*model.masterScene(), id, {});
    EXPECT_NEAR(landed.x0, ghost.x0, 1e-6);
    EXPECT_NEAR(landed.y0, ghost.y0, 1e-6);
    EXPECT_NEAR(landed.x1, ghost.x1, 1e-6);
    EXPECT_NEAR(landed.y1, ghost.y1, 1e-6);
    const std::string saved = *model.serializeMasterForSave();
    const auto after = dir / (std::string(c.tool) + ".svg");
    ASSERT_TRUE(platform::write_file_atomically(after, saved));
    if (inkscape) {
      // The directory is shared by the cases, so the file names carry the tool's name to keep them
      // apart.
      const auto boxes = inkscape_boxes(after, dir.path());
      ASSERT_TRUE(boxes.count("r")) << saved;
      const std::vector<double>& b = boxes.at("r");
      EXPECT_NEAR(b[0], ghost.x0, 0.01) << saved;
      EXPECT_NEAR(b[1], ghost.y0, 0.01);
      // Inkscape reports sizes, not far edges, so the ghost's edges are subtracted. The rectangle
      // has no stroke to widen the measured box.
      EXPECT_NEAR(b[2], ghost.x1 - ghost.x0, 0.01);
      EXPECT_NEAR(b[3], ghost.y1 - ghost.y0, 0.01);
      ASSERT_TRUE(boxes.count("plain"));
      EXPECT_NEAR(boxes.at("plain")[0], 5, 0.01) << "the unselected rectangle stays";
    }
    if (rsvg) {
      // Scale 2 on the 200 by 100 page matches the -z 2 given to rsvg-convert.
      const svgscene::testing::Rendered master = svgscene::testing::render_scene(*model.masterScene(), 400, 200, {}, 2);
      const auto ours = dir / (std::string(c.tool) + "-master.png");
      ASSERT_EQ(cairo_surface_write_to_png(master.surface.get(), ours.c_str()), CAIRO_STATUS_SUCCESS);
      const auto theirs = dir / (std::string(c.tool) + "-rsvg.png");
      std::string error;
      ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", theirs.string(), after.string()}, {},
                                              &error))
          << error;
      const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(theirs, ours, 2, 8);
      EXPECT_GE(diff.max_channel, 0);
      EXPECT_LE(diff.over_noise, diff.compared / 200) << saved;
    }
    // A single undo must bring back the exact text taken before the gesture, so a transform left
    // behind, or a gesture split into several steps, fails here.
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(*model.serializeMaster(), original) << "one step, undone byte for byte";
    view->setMasterModel(nullptr);
  }
}

}  // namespace skiabridge
