// The document's paths scene follows every whole-document geometry command:
// the work path, shape and vector-mask paths and the ruler guides land where
// the pixels went, in the command's one step, and undo brings back the very
// text they had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/tests/raster-facade/paths_scene_reading.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/paths/path_geometry.h"
#include "raster-engine/paths/path_records.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {
namespace {

// Each knot sits on the centre of one of three coloured marks.
constexpr const char* kOutline = "M8.5,6.5L30.5,20.5L8.5,22.5z";
struct Mark {
  int x, y;
  std::uint8_t r, g, b;
};
constexpr Mark kMarks[] = {{8, 6, 255, 0, 0}, {30, 20, 0, 255, 0}, {8, 22, 0, 0, 255}};

struct Point {
  double x, y;
};

// A white 40 × 30 RGB document with the three marks on its Background, the
// outline as the work path, as a shape layer and as a layer's vector mask,
// and a ruler guide through the first mark each way.
std::shared_ptr<WexoDivuzModel> drawn_document() {
  auto model = WexoDivuzModel::create();
  std::string error;
  EXPECT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  photodoc::DivuzDocument& doc = *model->divuzDocument();
  auto& background = *doc.background_layer();
  for (const Mark& m : kMarks) {
    for (int y = m.y - 1; y <= m.y + 1; ++y) {
      for (int x = m.x - 1; x <= m.x + 1; ++x) {
        background.planes[0].row(y)[x] = m.r;
        background.planes[1].row(y)[x] = m.g;
        background.planes[2].row(y)[x] = m.b;
      }
    }
  }
  EXPECT_NE(model->pathsJob().createPathWithData(kOutline, "work", "", ""), "");
  EXPECT_NE(model->pathsJob().createShapeLayerWithPathData(kOutline, 0x00C040, "Shape"), "");
  const std::string name = "Masked";
  const std::uint64_t masked = model->layers().duplicateLayer(background.id, &name, &error);
  EXPECT_NE(masked, 0u) << error;
  EXPECT_NE(model->pathsJob().createVectorMaskPath(masked, kOutline, "Vector Mask", "Add Vector Mask", &error), "")
      << error;
  EXPECT_TRUE(model->pathsJob().createRulerGuide("v", 8.5));
  EXPECT_TRUE(model->pathsJob().createRulerGuide("h", 6.5));
  // The document's own guides, which the engine already moves, at the same
  // places: the scene's guides must end where these do.
  doc.guides = {{true, 8.5}, {false, 6.5}};
  return model;
}

// Where each mark's colour lies on the Background now: the centre of its
// weight, in pixel-centre coordinates.
std::vector<Point> mark_centres(const photodoc::DivuzDocument& doc) {
  const auto& background = *const_cast<photodoc::DivuzDocument&>(doc).background_layer();
  std::vector<Point> out;
  for (int which = 0; which < 3; ++which) {
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < doc.height; ++y) {
      for (int x = 0; x < doc.width; ++x) {
        const int r = background.planes[0].row(y)[x];
        const int g = background.planes[1].row(y)[x];
        const int b = background.planes[2].row(y)[x];
        const int weight = which == 0 ? r - b : which == 1 ? g - r : b - r;
        if (weight <= 0) continue;
        sx += weight * (x + 0.5);
        sy += weight * (y + 0.5);
        sw += weight;
      }
    }
    out.push_back(sw > 0 ? Point{sx / sw, sy / sw} : Point{-1, -1});
  }
  return out;
}

// Everything undo must bring back, planes and paths text included.
std::string state(const WexoDivuzModel& model) {
  const photodoc::DivuzDocument& doc = *model.divuzDocument();
  std::string out = doc.paths_svg + "|" + std::to_string(doc.width) + "x" + std::to_string(doc.height) + "\n";
  for (const photodoc::Guide& g : doc.guides) out += (g.vertical ? "v" : "h") + std::to_string(g.pos) + ";";
  doc.layers.for_each([&](const photodoc::Layer& l) {
    out += std::to_string(l.id) + ":" + l.vectorMaskPathId.value_or("-") + ":";
    if (l.is_pixel()) {
      for (const photodoc::Plane8& plane : static_cast<const photodoc::PixelLayer&>(l).planes) {
        for (int r = 0; r < plane.rows; ++r) out.append(reinterpret_cast<const char*>(plane.row(r)), plane.cols);
      }
    }
    out += "\n";
  });
  return out;
}

struct Command {
  const char* name;
  std::function<bool(ImageGeometry&, std::string*)> run;
  // How far a knot may lie from its mark's centre: resampling spreads a mark
  // unevenly.
  double tolerance;
  // History steps the command makes: a turned crop is a Rotate, then a Crop.
  int history_steps = 1;
};

const Command kCommands[] = {
    {"Flip Horizontal", [](ImageGeometry& g, std::string* e) { return g.flip(0, e); }, 1e-6},
    {"Flip Vertical", [](ImageGeometry& g, std::string* e) { return g.flip(1, e); }, 1e-6},
    {"Rotate 90° CW", [](ImageGeometry& g, std::string* e) { return g.rotate(0, e); }, 1e-6},
    {"Rotate 90° CCW", [](ImageGeometry& g, std::string* e) { return g.rotate(1, e); }, 1e-6},
    {"Rotate 180°", [](ImageGeometry& g, std::string* e) { return g.rotate(2, e); }, 1e-6},
    {"Rotate 30°", [](ImageGeometry& g, std::string* e) { return g.rotateArbitrary(30, 1, 0xFFFFFF, e); }, 0.5},
    {"Crop", [](ImageGeometry& g, std::string* e) { return g.cropToRect(4, 3, 32, 24, 0xFFFFFF, e); }, 1e-6},
    {"Turned crop",
     [](ImageGeometry& g, std::string* e) { return g.cropTurnedBox(12, 20, 15, 16, 13, 0xFFFFFF, e); }, 0.5, 2},
    {"Straighten", [](ImageGeometry& g, std::string* e) { return g.straightenBy(4, 0xFFFFFF, e); }, 0.5},
    {"Canvas Size",
     [](ImageGeometry& g, std::string* e) { return g.resizeCanvasRows(40, 61, 4, 0xFFFFFF, e); }, 1e-6},
    {"Image Size", [](ImageGeometry& g, std::string* e) { return g.resampleToRows(45, 100, 1, 0, e); }, 0.5},
};

class ImageGeometryPathsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  void TearDown() override { platform::drain_main_queue(); }
};

TEST_F(ImageGeometryPathsTest, every_path_and_guide_lands_where_the_pixels_went_in_the_commands_steps) {
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.name);
    auto model = drawn_document();
    const std::string before = state(*model);
    const std::string pathsBefore = model->divuzDocument()->paths_svg;
    const std::size_t steps = model->historyLabels().size();
    std::string error;
    ASSERT_TRUE(c.run(model->geometry(), &error)) << error;
    EXPECT_EQ(model->historyLabels().size(), steps + c.history_steps);

    const photodoc::DivuzDocument& doc = *model->divuzDocument();
    const std::vector<Point> marks = mark_centres(doc);
    const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc.paths_svg);
    ASSERT_EQ(records.size(), 3u);
    for (const photodoc::PathRecord& record : records) {
      SCOPED_TRACE(record.kind);
      const std::vector<svgscene::Point> knots = path_anchors(record.data);
      ASSERT_EQ(knots.size(), 3u) << record.data;
      for (std::size_t i = 0; i < knots.size(); ++i) {
        // A mark's weight centre falls on half pixels only where the
        // resampling is exact; cropped marks would have moved off.
        const double slack = c.tolerance < 1e-3 ? 1e-6 : c.tolerance + 0.5;
        EXPECT_NEAR(knots[i].x, marks[i].x, slack) << "knot " << i;
        EXPECT_NEAR(knots[i].y, marks[i].y, slack) << "knot " << i;
      }
    }
    // The Paths palette lists what the scene holds.
    for (const WexoDivuzPathInfo& info : model->pathsJob().list()) {
      const photodoc::PathRecord* record = photodoc::find_path_record(records, info.pathId);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(info.pathData, record->data);
    }
    const std::vector<photodoc::Guide> guides = scene_guides(*model);
    ASSERT_EQ(guides.size(), doc.guides.size());
    for (std::size_t i = 0; i < guides.size(); ++i) {
      EXPECT_EQ(guides[i].vertical, doc.guides[i].vertical) << "guide " << i;
      EXPECT_NEAR(guides[i].pos, doc.guides[i].pos, 1e-6) << "guide " << i;
    }

    const std::string after = state(*model);
    const std::string pathsAfter = doc.paths_svg;
    EXPECT_NE(pathsAfter, pathsBefore);
    for (int i = 0; i < c.history_steps; ++i) ASSERT_TRUE(model->undo());
    EXPECT_EQ(state(*model), before);
    EXPECT_EQ(model->divuzDocument()->paths_svg, pathsBefore);
    for (int i = 0; i < c.history_steps; ++i) ASSERT_TRUE(model->redo());
    EXPECT_EQ(state(*model), after);
    // The scene steps with the History: a path edit after the redo undoes
    // on its own and leaves the moved paths.
    const std::string id = model->pathsJob().list().front().pathId;
    ASSERT_TRUE(model->pathsJob().renamePath(id, "Renamed"));
    ASSERT_TRUE(model->undo());
    EXPECT_EQ(model->divuzDocument()->paths_svg, pathsAfter);
  }
}

TEST_F(ImageGeometryPathsTest, overlay_artwork_beside_the_paths_turns_with_the_canvas) {
  auto model = drawn_document();
  ASSERT_TRUE(model->pathsJob().applyAISVG(
      "<svg><rect x=\"2\" y=\"3\" width=\"4\" height=\"2\"/>"
      "<g transform=\"translate(1,1)\"><circle cx=\"5\" cy=\"6\" r=\"1\"/></g></svg>",
      false, ""));
  const std::string before = model->divuzDocument()->paths_svg;
  std::string error;
  ASSERT_TRUE(model->geometry().rotate(0, &error)) << error;
  svgscene::Scene& scene = *model->pathsJob().scene();
  const svgscene::Node* root = scene.find(model->pathsJob().rootNodeId());
  ASSERT_NE(root, nullptr);
  // A quarter turn clockwise of the 40 × 30 canvas sends (x, y) to (30 − y, x).
  int seen = 0;
  for (const svgscene::Node& child : root->children) {
    if (child.kind == svgscene::ElementKind::rect) {
      const svgscene::Point corner = svgscene::world_transform(scene, child.id).apply({2, 3});
      EXPECT_NEAR(corner.x, 27, 1e-9);
      EXPECT_NEAR(corner.y, 2, 1e-9);
      ++seen;
    } else if (child.kind == svgscene::ElementKind::g && !svgscene::is_guides_layer(child)) {
      ASSERT_EQ(child.children.size(), 1u);
      const svgscene::Point centre = svgscene::world_transform(scene, child.children[0].id).apply({5, 6});
      EXPECT_NEAR(centre.x, 30 - 7, 1e-9);
      EXPECT_NEAR(centre.y, 6, 1e-9);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 2);
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(model->divuzDocument()->paths_svg, before);
}

TEST_F(ImageGeometryPathsTest, a_saved_tiff_or_psd_keeps_the_moved_paths) {
  korvi::testing::TempDir dir;
  struct Format {
    const char* file;
    std::function<bool(WexoDivuzModel&, const std::filesystem::path&, std::string*)> write;
    std::function<bool(WexoDivuzModel&, const std::string&, std::string*)> read;
  };
  const Format formats[] = {
      {"flipped.tif", [](auto& m, const auto& p, auto* e) { return m.files().writeTIFFToURL(p, e); },
       [](auto& m, const auto& d, auto* e) { return m.files().openTIFFData(d, e); }},
      {"flipped.psd", [](auto& m, const auto& p, auto* e) { return m.files().writePSDToURL(p, false, e); },
       [](auto& m, const auto& d, auto* e) { return m.files().openPSDData(d, e); }},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.file);
    auto model = drawn_document();
    std::string error;
    ASSERT_TRUE(model->geometry().flip(0, &error)) << error;
    ASSERT_TRUE(f.write(*model, dir / f.file, &error)) << error;
    std::string bytes;
    ASSERT_TRUE(platform::read_file(dir / f.file, &bytes));
    auto reader = WexoDivuzModel::create();
    ASSERT_TRUE(f.read(*reader, bytes, &error)) << error;
    // Every path the file gave back (a PSD's come back as saved paths) has
    // the flipped outline; PSD stores knots as fractions of the image size.
    const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(reader->divuzDocument()->paths_svg);
    ASSERT_FALSE(records.empty());
    for (const photodoc::PathRecord& record : records) {
      const std::vector<svgscene::Point> knots = path_anchors(record.data);
      ASSERT_EQ(knots.size(), 3u) << record.data;
      EXPECT_NEAR(knots[0].x, 40 - 8.5, 1e-3) << record.data;
      EXPECT_NEAR(knots[0].y, 6.5, 1e-3) << record.data;
      EXPECT_NEAR(knots[1].x, 40 - 30.5, 1e-3) << record.data;
    }
  }
}

}  // namespace
}  // namespace skiabridge
