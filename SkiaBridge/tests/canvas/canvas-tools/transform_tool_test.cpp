// The transform gestures' arithmetic and the tools driven by pointer
// records: the cage's resize and rotate, and the pivot tools.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/resize_tool.h"
#include "SkiaBridge/canvas-tools/rotate_tool.h"
#include "SkiaBridge/canvas-tools/transform_gesture.h"
#include "SkiaBridge/canvas-tools/transform_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"

namespace skiabridge {

namespace {

// A canvas with a selection whose box the test sets, keeping each commit.
class XformCanvas : public testing::FakeToolCanvas {
 public:
  const std::vector<std::uint64_t>& selectedIds() const override { return ids; }
  svgscene::Rect selectionBox() const override { return box; }
  bool selectionRotated() const override { return rotated; }
  bool scaleStrokes() const override { return strokes; }
  void commitTransform(const TransformCommit& c) override { commits.push_back(c); }
  void previewTransform(const TransformCommit&) override { ++previews; }
  void dropTransformPreview() override { ++drops; }
  bool pivotSnap(WexoPoint world, WexoPoint* out) const override {
    for (WexoPoint a : anchors) {
      if (std::hypot(a.x - world.x, a.y - world.y) <= 8) {
        *out = a;
        return true;
      }
    }
    return false;
  }

  std::vector<std::uint64_t> ids{1};
  svgscene::Rect box{0, 0, 100, 100};
  bool rotated = false;
  bool strokes = false;
  std::vector<WexoPoint> anchors;
  std::vector<TransformCommit> commits;
  int previews = 0;
  int drops = 0;
};

ToolPointer pt(double x, double y, bool shift = false, bool alt = false) { return XformCanvas::at(x, y, shift, alt); }

}  // namespace

TEST(TransformGesture, resize_factors_follow_the_grip_the_keys_and_the_grid) {
  struct Case {
    const char* what;
    svgscene::Rect box;
    const char* dir;
    WexoPoint to;  // the press is at (0, 0) plus the grip's own place does not matter
    bool shift, alt;
    WexoSnapConfig grid;
    bool rotated;
    double sx, sy, ax, ay;
  };
  const Case cases[] = {
      {"e by 50", {0, 0, 100, 100}, "e", {50, 7}, false, false, {}, false, 1.5, 1, 0, 0},
      {"e by 50 with Alt about the centre", {0, 0, 100, 100}, "e", {50, 0}, false, true, {}, false, 2, 1, 50, 50},
      {"se with Shift follows x", {0, 0, 100, 100}, "se", {50, 10}, true, false, {}, false, 1.5, 1.5, 0, 0},
      {"n with Shift takes sy for both", {0, 0, 100, 100}, "n", {30, -50}, true, false, {}, false, 1.5, 1.5, 0, 100},
      {"w past the right edge flips", {0, 0, 100, 100}, "w", {150, 0}, false, false, {}, false, -0.5, 1, 100, 0},
      {"the grid puts the moving edge on it", {0, 0, 95, 50}, "e", {3, 0}, false, false, {true, 10, 0}, false,
       100.0 / 95, 1, 0, 0},
      {"the grid with an origin", {0, 0, 95, 50}, "e", {3, 0}, false, false, {true, 10, 2}, false, 102.0 / 95, 1, 0,
       0},
      {"no grid on a rotated selection", {0, 0, 95, 50}, "e", {3, 0}, false, false, {true, 10, 0}, true, 98.0 / 95, 1,
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResizeDrag d;
    d.box = c.box;
    d.dir = c.dir;
    d.pointer = c.to;
    d.shift = c.shift;
    d.alt = c.alt;
    d.grid = c.grid;
    d.rotated = c.rotated;
    const ScaleAbout s = resize_factors(d);
    ASSERT_TRUE(s.valid);
    EXPECT_NEAR(s.sx, c.sx, 1e-12);
    EXPECT_NEAR(s.sy, c.sy, 1e-12);
    EXPECT_NEAR(s.anchor.x, c.ax, 1e-12);
    EXPECT_NEAR(s.anchor.y, c.ay, 1e-12);
  }
  ResizeDrag flat;
  flat.box = {0, 10, 100, 10};
  flat.dir = "e";
  flat.pointer = {40, 0};
  EXPECT_FALSE(resize_factors(flat).valid) << "a flat box cannot be resized, not even along x";
}

TEST(TransformGesture, with_scaled_strokes_the_outer_edge_of_the_ink_stays) {
  ResizeDrag d;
  d.box = {10, 10, 110, 110};
  d.ink = {5, 5, 115, 115};  // a stroke 10 wide
  d.dir = "se";
  d.pointer = {100, 100};
  d.scaleStrokes = true;
  const ScaleAbout s = resize_factors(d);
  ASSERT_NEAR(s.sx, 2, 1e-12);
  // The box's fixed edge moves in so that, with the stroke twice as wide,
  // the ink's left and top edges stay at 5.
  const double k = std::sqrt(std::abs(s.sx * s.sy));
  EXPECT_NEAR(s.anchor.x + s.sx * (d.box.x0 - s.anchor.x) - k * 5, 5, 1e-12);
  EXPECT_NEAR(s.anchor.y + s.sy * (d.box.y0 - s.anchor.y) - k * 5, 5, 1e-12);
  d.grid = {true, 10, 0};
  EXPECT_NEAR(resize_factors(d).anchor.x, 10, 1e-12) << "the grid wins over the ink";
}

TEST(TransformGesture, the_cage_rotate_measures_from_the_grabbed_corner) {
  const svgscene::Rect box{0, 0, 100, 100};
  struct Case {
    const char* dir;
    WexoPoint p;
    bool shift;
    double angle;
  };
  const Case cases[] = {
      {"ne", {100, 0}, false, 0},    {"ne", {100, 100}, false, 90}, {"nw", {0, 0}, false, 0},
      {"nw", {100, 0}, false, 90},   {"se", {0, 100}, false, 90},  {"sw", {0, 100}, false, 0},
      {"ne", {0, 100}, false, -180},  {"ne", {0, 0}, false, -90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " to " + std::to_string(c.p.x) + "," + std::to_string(c.p.y));
    EXPECT_NEAR(cage_rotate_angle(box, c.dir, c.p, c.shift), c.angle, 1e-9);
  }
  EXPECT_DOUBLE_EQ(snap_45(44), 45);
  EXPECT_DOUBLE_EQ(snap_45(22.4), 0);
  EXPECT_DOUBLE_EQ(snap_45(22.5), 45);
  EXPECT_DOUBLE_EQ(snap_45(-22.5), -45);
}

TEST(TransformGesture, scale_factors_keep_one_unit_and_flips) {
  struct Case {
    double factor, extent, out;
  };
  const Case cases[] = {{0.001, 100, 0.01}, {-0.001, 100, -0.01}, {0.5, 100, 0.5},     {NAN, 100, 1},
                        {INFINITY, 1, 1},   {0, 0.5, 0.001},      {0.0001, 0, 0.001}, {-3, 100, -3}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(sanitize_scale_factor(c.factor, c.extent), c.out) << c.factor;
}

TEST(TransformGesture, matrices_about_the_pivot) {
  // A shear of 45 about y = 100 moves y = 150 right by 50, y = 50 left.
  const svgscene::Mat3 h = about(svgscene::Mat3::skew_x(45), {0, 100});
  EXPECT_NEAR(h.apply({0, 150}).x, 50, 1e-9);
  EXPECT_NEAR(h.apply({0, 50}).x, -50, 1e-9);
  // Axis 90 about x = 10 maps x = 30 to x = -10; axis 0 flips top to bottom.
  EXPECT_NEAR(about(reflect_core(90), {10, 0}).apply({30, 4}).x, -10, 1e-9);
  EXPECT_NEAR(about(reflect_core(90), {10, 0}).apply({30, 4}).y, 4, 1e-9);
  EXPECT_NEAR(about(reflect_core(0), {0, 10}).apply({3, 30}).y, -10, 1e-9);
}

TEST(ResizeTool, a_grip_drag_commits_one_scale_about_the_opposite_edge) {
  XformCanvas canvas;
  ResizeTool resize(canvas);
  resize.begin(pt(100, 50), "e");
  resize.pointerDragged(pt(101, 50));
  resize.pointerDragged(pt(150, 60));
  EXPECT_NEAR(resize.current().sx, 1.5, 1e-12);
  EXPECT_NEAR(resize.matrix().apply({100, 0}).x, 150, 1e-12) << "the ghost's matrix is the commit's";
  ASSERT_FALSE(canvas.measurements.empty());
  EXPECT_EQ(canvas.measurements.front(), (std::vector<double>{1, 0, 0, 101, 100})) << "the live size";
  resize.pointerUp(pt(150, 60));
  EXPECT_FALSE(canvas.live.active());
  ASSERT_EQ(canvas.commits.size(), 1u);
  const TransformCommit& c = canvas.commits[0];
  EXPECT_EQ(c.label, "Scale");
  EXPECT_TRUE(c.scale);
  EXPECT_FALSE(c.copy);
  EXPECT_NEAR(c.sx, 1.5, 1e-12);
  EXPECT_NEAR(c.sy, 1, 1e-12);
  EXPECT_NEAR(c.anchor.x, 0, 1e-12);
  EXPECT_FALSE(resize.resizing());
  resize.begin(pt(100, 50), "e");
  resize.pointerDragged(pt(100, 80));
  resize.pointerUp(pt(100, 80));
  EXPECT_EQ(canvas.commits.size(), 1u) << "factors of 1 leave no step";
}

TEST(ResizeTool, a_live_drag_previews_in_the_scene_at_most_sixty_times_a_second) {
  XformCanvas canvas;
  canvas.allImages = true;
  ResizeTool resize(canvas);
  resize.begin(pt(100, 50), "e");
  resize.pointerDragged(pt(110, 50));
  resize.pointerDragged(pt(120, 50));
  EXPECT_EQ(canvas.previews, 1) << "the second came too soon";
  canvas.clock += 1.0 / 60;
  resize.pointerDragged(pt(130, 50));
  EXPECT_EQ(canvas.previews, 2);
  resize.pointerDragged(pt(100, 50));
  resize.pointerUp(pt(100, 50));
  EXPECT_TRUE(canvas.commits.empty()) << "back where it began: no step";
  EXPECT_EQ(canvas.drops, 1) << "and the preview is dropped";
  canvas.allImages = false;
  resize.begin(pt(100, 50), "e");
  resize.pointerDragged(pt(130, 50));
  EXPECT_EQ(canvas.previews, 2) << "an ordinary drag shows the ghost only";
  resize.pointerUp(pt(130, 50));
  EXPECT_EQ(canvas.drops, 1);
}

TEST(RotateTool, a_zone_drag_commits_one_transform_about_the_centre) {
  XformCanvas canvas;
  RotateTool rotate(canvas);
  rotate.begin(pt(100, 0), "ne");
  rotate.pointerDragged(pt(100, 100));
  EXPECT_NEAR(rotate.angle(), 90, 1e-9);
  rotate.pointerUp(pt(100, 100));
  ASSERT_EQ(canvas.commits.size(), 1u);
  EXPECT_EQ(canvas.commits[0].label, "Transform");
  const svgscene::Point p = canvas.commits[0].world.apply({100, 0});
  EXPECT_NEAR(p.x, 100, 1e-9) << "the ne corner turns a quarter clockwise to se";
  EXPECT_NEAR(p.y, 100, 1e-9);
  rotate.begin(pt(100, 0), "ne");
  rotate.pointerUp(pt(100, 0));
  EXPECT_EQ(canvas.commits.size(), 1u) << "no turn, no step";
}

TEST(TransformTool, drags_about_the_pivot_give_the_matrix_the_release_commits) {
  struct Case {
    const char* what;
    const char* tool;
    WexoPoint pivot;
    WexoPoint down, to;
    bool shift, altAtRelease;
    // A point and where the commit puts it.
    WexoPoint probe, lands;
    const char* label;
  };
  const Case cases[] = {
      {"scale by the distance on each axis", "xscale", {0, 0}, {10, 10}, {20, 5}, false, false, {10, 10}, {20, 5},
       "Scale"},
      {"Shift scales uniformly", "xscale", {0, 0}, {10, 10}, {20, 5}, true, false, {10, 10}, {12.5, 12.5}, "Scale"},
      {"past the pivot flips", "xscale", {0, 0}, {10, 10}, {-10, 10}, false, false, {10, 10}, {-10, 10}, "Scale"},
      {"rotate the pointer's turn", "xrotate", {0, 0}, {10, 0}, {0, 10}, false, false, {10, 0}, {0, 10}, "Transform"},
      {"Alt at release rotates copies", "xrotate", {0, 0}, {10, 0}, {0, 10}, false, true, {10, 0}, {0, 10},
       "Rotate"},
      {"reflect across the line to the pointer", "xreflect", {0, 0}, {20, 20}, {0, 40}, false, false, {10, 3},
       {-10, 3}, "Reflect"},
      {"Shift snaps the mirror axis", "xreflect", {0, 0}, {20, 20}, {7, 40}, true, false, {10, 3}, {-10, 3}, "Reflect"},
      {"shear by the horizontal travel", "xshear", {0, 0}, {0, 50}, {50, 50}, false, false, {0, 50}, {50, 50},
       "Transform"},
      {"Alt shears copies", "xshear", {0, 0}, {0, 50}, {50, 50}, false, true, {0, 50}, {50, 50}, "Shear"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XformCanvas canvas;
    TransformTool tool(canvas, c.tool);
    tool.placePivot(c.pivot);
    ASSERT_TRUE(tool.pointerDown(pt(c.down.x, c.down.y)));
    tool.pointerDragged(pt(c.to.x, c.to.y, c.shift));
    tool.pointerUp(pt(c.to.x, c.to.y, c.shift, c.altAtRelease));
    ASSERT_EQ(canvas.commits.size(), 1u);
    const TransformCommit& commit = canvas.commits[0];
    EXPECT_EQ(commit.label, c.label);
    EXPECT_EQ(commit.copy, c.altAtRelease);
    const svgscene::Point p = commit.world.apply({c.probe.x, c.probe.y});
    EXPECT_NEAR(p.x, c.lands.x, 1e-9);
    EXPECT_NEAR(p.y, c.lands.y, 1e-9);
    EXPECT_TRUE(tool.pivotPlaced()) << "the pivot stays for the next gesture";
    EXPECT_FALSE(tool.active());
  }
}

TEST(TransformTool, the_pivot_is_grabbed_placed_and_snapped_and_small_drags_commit_nothing) {
  XformCanvas canvas;
  canvas.anchors = {{100, 100}};
  TransformTool tool(canvas, "xrotate");
  WexoPoint p;
  ASSERT_TRUE(tool.pivot(&p));
  EXPECT_EQ(p, (WexoPoint{50, 50})) << "the selection's centre until placed";
  // A press within 9 view points grabs the pivot, which keeps its offset.
  tool.pointerDown(pt(55, 52));
  tool.pointerDragged(pt(65, 62));
  tool.pointerUp(pt(65, 62));
  ASSERT_TRUE(tool.pivot(&p));
  EXPECT_EQ(p, (WexoPoint{60, 60}));
  // Alt places it where pressed, caught by a near anchor.
  tool.pointerDown(pt(95, 97, false, true));
  tool.pointerUp(pt(95, 97, false, true));
  ASSERT_TRUE(tool.pivot(&p));
  EXPECT_EQ(p, (WexoPoint{100, 100}));
  tool.placePivot({NAN, 0});
  ASSERT_TRUE(tool.pivot(&p));
  EXPECT_EQ(p, (WexoPoint{100, 100})) << "a pivot from outside must be finite";
  EXPECT_TRUE(canvas.commits.empty()) << "placing the pivot transforms nothing";
  // Under 2 device pixels the drag has not begun.
  tool.pointerDown(pt(0, 0));
  tool.pointerDragged(pt(1.5, 0));
  EXPECT_FALSE(tool.moved());
  tool.pointerUp(pt(1.5, 0));
  EXPECT_TRUE(canvas.commits.empty());
  canvas.ids.clear();
  EXPECT_FALSE(tool.pointerDown(pt(0, 0))) << "nothing selected, nothing to transform";
}

TEST(TransformTool, shift_keeps_a_shear_short_of_a_right_angle) {
  XformCanvas canvas;
  TransformTool tool(canvas, "xshear");
  tool.placePivot({0, 0});
  tool.pointerDown(pt(20, 1));
  tool.pointerDragged(pt(320, 1, true));
  EXPECT_DOUBLE_EQ(tool.angle(), 89);
  tool.pointerDragged(pt(-280, 1, true));
  EXPECT_DOUBLE_EQ(tool.angle(), -89);
  tool.pointerDragged(pt(320, 1, false));
  EXPECT_LT(tool.angle(), 90) << "unsnapped it stays inside a right angle";
}

}  // namespace skiabridge
