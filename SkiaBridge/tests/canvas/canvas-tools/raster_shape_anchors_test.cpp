// The arrows on a raster shape layer, through the canvas's pointer entry
// points on a real document: which press the raster tools keep (a move, the
// anchor marquee) and which they leave to path editing (the path's grips,
// the white arrow on the path), the marquee selecting anchors, and anchor
// drags written as one History step that draws the shape layer anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SkiaBridge/canvas-tools/raster_keys.h"
#include "SkiaBridge/canvas-tools/raster_shape_anchors.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/tests/canvas/canvas-tools/raster_tools_fixture.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

using photodoc::testing::DocumentState;

constexpr std::uint64_t kShift = kRasterShift;
// A red square from (10, 10) to (40, 40) on the white 100 × 50 document.
constexpr const char* kSquare = "M10,10L40,10L40,40L10,40Z";

class RasterShapeAnchorsTest : public RasterToolsTest {
 protected:
  void SetUp() override {
    RasterToolsTest::SetUp();
    if (HasFatalFailure()) return;
    shape_ = model_->pathsJob().createShapeLayerWithPathData(kSquare, 0xFF0000, "");
    ASSERT_FALSE(shape_.empty());
  }
  const RasterShapeAnchors& anchors() const { return canvas_->rasterHost().tools().shapeAnchors(); }
  std::string pathData() const { return model_->pathsJob().pathDataFor(shape_); }
  // The document as the canvas composites it is red at the point.
  bool red(int x, int y) {
    const photodoc::RgbaBitmap flat = photodoc::view_flatten_with_previews(*canvas_->rasterHost().rasterCompositor(), doc());
    const std::size_t at = (static_cast<std::size_t>(y) * flat.width + x) * 4;
    EXPECT_LT(at + 3, flat.pixels.size());
    return at + 3 < flat.pixels.size() && flat.pixels[at] > 200 && flat.pixels[at + 1] < 60;
  }
  // A press, drags and a release through the canvas's own pointer road, in
  // document pixels.
  void gesture(const std::string& tool, WexoPoint from, WexoPoint to, bool shift = false) {
    canvas_->setActiveTool(tool);
    canvas_->pointerDown(view(from.x, from.y), shift, false, false, 1, 1);
    for (int i = 1; i <= 4; ++i) {
      const double t = i / 4.0;
      canvas_->pointerDragged(view(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t), shift, false,
                              false, 1);
    }
    canvas_->pointerUp(view(to.x, to.y), shift, false, false);
  }

  std::string shape_;
};

TEST_F(RasterShapeAnchorsTest, arrow_presses_keep_a_move_or_the_marquee_or_leave_grips_to_path_editing) {
  struct Case {
    const char* name;
    const char* tool;
    WexoPoint at;
    std::uint64_t flags;
    bool editing;  // path editing is on the square with its left anchors selected
    bool taken;
    std::int32_t gesture;
    bool borrowed;
  };
  const Case cases[] = {
      {"black arrow inside the shape moves it", "movelayer", {25, 25}, 0, false, true, kRasterMove, false},
      {"black arrow off the shape draws the marquee", "movelayer", {70, 25}, 0, false, true,
       kRasterShapeAnchorMarquee, false},
      {"white arrow off the shape draws the marquee", "directselect", {70, 25}, 0, false, true,
       kRasterShapeAnchorMarquee, false},
      {"white arrow on the shape is path editing's", "directselect", {25, 25}, 0, false, false, kRasterNoGesture,
       false},
      {"black arrow on an anchor is borrowed", "movelayer", {10, 10}, 0, true, false, kRasterNoGesture, true},
      {"white arrow on an anchor", "directselect", {10, 40}, 0, true, false, kRasterNoGesture, false},
      {"Command with the black arrow moves", "movelayer", {70, 25}, kRasterCommand, false, true, kRasterMove,
       false},
      {"black arrow on the move grip is borrowed", "movelayer", {25, 25}, 0, true, false, kRasterNoGesture, true},
      {"black arrow inside the shape while editing moves", "movelayer", {20, 30}, 0, true, true, kRasterMove,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas_->setActiveTool("bqbrush");
    canvas_->setActiveTool(c.tool);
    if (c.editing) {
      ASSERT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(5, 5, 15, 45, false), 2);
    }
    EXPECT_EQ(canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(c.at.x, c.at.y), c.flags)), c.taken);
    EXPECT_EQ(canvas_->rasterHost().tools().record().rtGesture, c.gesture);
    EXPECT_EQ(canvas_->rasterHost().tools().record().rtPathPressBorrowed, c.borrowed);
    canvas_->rasterHost().rasterCancelGesture();
    // The black arrow's move of the shape drops its anchors.
    if (c.editing && c.gesture == kRasterMove) {
      EXPECT_FALSE(anchors().active());
    }
  }
  EXPECT_EQ(pathData(), kSquare);

  // Without a shape layer the arrows move, wherever they press.
  const std::uint64_t paint = pixelLayer();
  ASSERT_NE(paint, 0u);
  canvas_->setActiveTool("movelayer");
  EXPECT_TRUE(canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(70, 25), 0)));
  EXPECT_EQ(canvas_->rasterHost().tools().record().rtGesture, kRasterMove);
  canvas_->rasterHost().rasterCancelGesture();
}

TEST_F(RasterShapeAnchorsTest, the_marquee_selects_anchors_inside_adds_with_shift_and_a_click_drops_them) {
  // A drag off the shape selects the anchors inside its rectangle.
  gesture("movelayer", {2, 2}, {20, 45});
  ASSERT_TRUE(anchors().active());
  EXPECT_EQ(anchors().selectedCount(), 2u);
  EXPECT_TRUE(canvas_->rasterPaths().divuzPathEditHasSelectedPoints());
  EXPECT_TRUE(canvas_->rasterPaths().divuzPathEditGripHitAtView(view(10, 40)));
  EXPECT_FALSE(canvas_->rasterPaths().divuzPathEditGripHitAtView(view(25, 40)));

  // Shift held at the press or only at the release adds.
  gesture("directselect", {35, 2}, {45, 20}, true);
  EXPECT_EQ(anchors().selectedCount(), 3u);
  canvas_->setActiveTool("directselect");
  canvas_->pointerDown(view(45, 45), false, false, false, 1, 1);
  canvas_->pointerDragged(view(35, 35), false, false, false, 1);
  canvas_->pointerUp(view(35, 35), true, false, false);
  EXPECT_EQ(anchors().selectedCount(), 4u);

  // A Shift click keeps them; a plain click off the shape drops them.
  gesture("movelayer", {70, 25}, {70, 25}, true);
  EXPECT_EQ(anchors().selectedCount(), 4u);
  gesture("movelayer", {70, 25}, {70, 25});
  EXPECT_FALSE(anchors().active());
  EXPECT_FALSE(canvas_->rasterPaths().divuzPathEditHasSelectedPoints());
  EXPECT_FALSE(canvas_->rasterPaths().divuzPathEditGripHitAtView(view(10, 40)));

  // A marquee over no anchor ends path editing unless it adds.
  EXPECT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(15, 15, 12, 20, true), 0);
  EXPECT_FALSE(anchors().active()) << "nothing to add to";
  EXPECT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(45, 45, 5, 5, false), 4) << "corners given either way";
  EXPECT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(60, 5, 90, 45, true), 4);
  EXPECT_TRUE(anchors().active());
  EXPECT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(60, 5, 90, 45, false), 0);
  EXPECT_FALSE(anchors().active());
  EXPECT_EQ(pathData(), kSquare);
  EXPECT_TRUE(failures_.empty());

  // Another document ends path editing: its nodes are not the ones edited.
  ASSERT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(5, 5, 45, 45, false), 4);
  std::string error;
  ASSERT_TRUE(model_->files().newDocumentWithWidth(100, 50, 72, 3, 1, 0xFFFFFF, &error)) << error;
  ASSERT_FALSE(model_->pathsJob().createShapeLayerWithPathData("M12,12L40,12L40,40Z", 0xFF0000, "").empty());
  EXPECT_FALSE(anchors().active());
  EXPECT_FALSE(canvas_->rasterPaths().divuzPathEditGripHitAtView(view(40, 40)));
}

TEST_F(RasterShapeAnchorsTest, dragging_selected_anchors_is_one_step_that_redraws_the_shape) {
  ASSERT_TRUE(red(12, 25));
  ASSERT_FALSE(red(45, 25));
  const std::string before = DocumentState::of(doc());
  const std::size_t steps = model_->historyLabels().size();
  ASSERT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(5, 5, 15, 45, false), 2);

  // The press on one of the two selected anchors drags both; the drag shows
  // a draft and leaves the document alone.
  canvas_->setActiveTool("movelayer");
  EXPECT_TRUE(canvas_->pointerDown(view(10, 10), false, false, false, 1, 1));
  EXPECT_TRUE(canvas_->rasterHost().tools().record().rtPathPressBorrowed);
  EXPECT_TRUE(anchors().pressed());
  canvas_->pointerDragged(view(14, 10), false, false, false, 1);
  canvas_->pointerDragged(view(20, 10), false, false, false, 1);
  EXPECT_EQ(anchors().draftNode(), model_->pathsJob().nodeIdFor(shape_));
  EXPECT_EQ(DocumentState::of(doc()), before);
  canvas_->pointerUp(view(20, 10), false, false, false);
  EXPECT_FALSE(anchors().pressed());

  EXPECT_EQ(pathData(), "M20,10L40,10L40,40L20,40z");
  EXPECT_EQ(model_->historyLabels().size(), steps + 1);
  EXPECT_EQ(model_->undoLabel(), "Move path point");
  EXPECT_FALSE(red(15, 25));
  EXPECT_TRUE(red(22, 25));
  EXPECT_EQ(anchors().selectedCount(), 2u);

  // Undo and redo bring the shape back and forth; the grips follow.
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(pathData(), kSquare);
  EXPECT_TRUE(red(12, 25));
  EXPECT_TRUE(canvas_->rasterPaths().divuzPathEditGripHitAtView(view(10, 10)));
  EXPECT_EQ(anchors().selectedCount(), 2u);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(pathData(), "M20,10L40,10L40,40L20,40z");
  EXPECT_FALSE(red(15, 25));
  EXPECT_FALSE(canvas_->rasterPaths().divuzPathEditGripHitAtView(view(10, 10)));
  EXPECT_TRUE(canvas_->rasterPaths().divuzPathEditGripHitAtView(view(20, 10)));
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(DocumentState::of(doc()), before);
  EXPECT_TRUE(failures_.empty());
}

TEST_F(RasterShapeAnchorsTest, a_press_on_an_anchor_picks_it_and_shift_adds_or_removes_it) {
  ASSERT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(5, 5, 15, 15, false), 1);
  struct Step {
    WexoPoint at;
    bool shift;
    std::size_t selected;
  };
  const Step steps[] = {
      {{40, 40}, false, 1},  // a plain click picks only it
      {{10, 40}, true, 2},   // Shift adds
      {{40, 10}, true, 3},
      {{10, 40}, true, 2},  // and removes
      {{40, 10}, false, 1},  // a click on one of several keeps only it
  };
  canvas_->setActiveTool("directselect");
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << s.at.x << "," << s.at.y << (s.shift ? " shift" : ""));
    EXPECT_TRUE(canvas_->pointerDown(view(s.at.x, s.at.y), s.shift, false, false, 1, 1));
    canvas_->pointerUp(view(s.at.x, s.at.y), s.shift, false, false);
    EXPECT_EQ(anchors().selectedCount(), s.selected);
  }
  // A click moves nothing and records nothing.
  EXPECT_EQ(pathData(), kSquare);
  EXPECT_EQ(model_->undoLabel(), model_->historyLabels().back());
  // The path editing ends with another tool.
  canvas_->setActiveTool("bqbrush");
  EXPECT_FALSE(anchors().active());
}

TEST_F(RasterShapeAnchorsTest, the_white_arrow_on_the_path_drags_the_whole_shape_as_one_step) {
  const std::string before = DocumentState::of(doc());
  gesture("directselect", {25, 25}, {35, 30});
  EXPECT_EQ(pathData(), "M20,15L50,15L50,45L20,45z");
  EXPECT_EQ(model_->undoLabel(), "Move path");
  EXPECT_TRUE(red(45, 20));
  EXPECT_FALSE(red(15, 25));
  // Path editing stays on with every anchor selected.
  EXPECT_EQ(anchors().selectedCount(), 4u);
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(DocumentState::of(doc()), before);

  // A cancel during the drag writes nothing.
  canvas_->setActiveTool("directselect");
  canvas_->pointerDown(view(25, 25), false, false, false, 1, 1);
  canvas_->pointerDragged(view(30, 30), false, false, false, 1);
  canvas_->rasterHost().rasterCancelGesture();
  EXPECT_FALSE(anchors().pressed());
  canvas_->pointerUp(view(30, 30), false, false, false);
  EXPECT_EQ(DocumentState::of(doc()), before);
}

TEST_F(RasterShapeAnchorsTest, a_handle_drag_reshapes_the_curve_and_keeps_a_smooth_anchor_smooth_unless_alt) {
  // The anchor at (40, 25) has mirrored handles at (40, 10) and (40, 40).
  const std::string lens =
      model_->pathsJob().createShapeLayerWithPathData("M10,25C10,10 40,10 40,25C40,40 10,40 10,25Z", 0x0000FF, "");
  ASSERT_FALSE(lens.empty());
  struct Case {
    bool alt;
    const char* expected;
  };
  const Case cases[] = {
      {false, "M10,25C10,10 50,10 40,25C30,40 10,40 10,25z"},
      {true, "M10,25C10,10 50,10 40,25C40,40 10,40 10,25z"},
  };
  const std::string before = DocumentState::of(doc());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alt ? "Alt" : "plain");
    ASSERT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(35, 20, 45, 30, false), 1);
    canvas_->setActiveTool("movelayer");
    ASSERT_TRUE(canvas_->pointerDown(view(40, 10), false, false, false, 1, 1));
    canvas_->pointerDragged(view(45, 10), false, c.alt, false, 1);
    canvas_->pointerDragged(view(50, 10), false, c.alt, false, 1);
    canvas_->pointerUp(view(50, 10), false, c.alt, false);
    EXPECT_EQ(model_->pathsJob().pathDataFor(lens), c.expected);
    EXPECT_EQ(model_->undoLabel(), "Reshape path handle");
    ASSERT_TRUE(model_->undo());
    EXPECT_EQ(DocumentState::of(doc()), before);
  }
}

TEST_F(RasterShapeAnchorsTest, escape_cancels_the_anchor_marquee_and_the_black_arrow_lets_go_of_the_anchors) {
  for (const char* tool : {"directselect", "movelayer"}) {
    SCOPED_TRACE(tool);
    ASSERT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(5, 5, 15, 15, false), 1);
    canvas_->setActiveTool(tool);
    ASSERT_TRUE(canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(45, 45), 0)));
    canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(5, 5), 0));
    EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::escape, "", 0, 0));
    EXPECT_FALSE(canvas_->rasterHost().tools().record().rtActive);
    EXPECT_FALSE(canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(5, 5), 0)));
    EXPECT_EQ(anchors().selectedCount(), 1u) << "the cancelled marquee selected nothing";
  }
  // A second Escape, with nothing under way, ends path editing.
  EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::escape, "", 0, 0));
  EXPECT_FALSE(anchors().active());
}

TEST_F(RasterShapeAnchorsTest, arrow_keys_nudge_the_selected_anchors_as_one_step_each) {
  struct Case {
    const char* tool;
    RasterKey key;
    std::uint64_t flags;
    const char* moved;
  };
  const Case cases[] = {
      {"movelayer", RasterKey::right, kShift, "M20,10L40,10L40,40L20,40z"},
      {"directselect", RasterKey::left, 0, "M9,10L40,10L40,40L9,40z"},
      {"directselect", RasterKey::down, 0, "M10,11L40,10L40,40L10,41z"},
      {"movelayer", RasterKey::up, kShift, "M10,0L40,10L40,40L10,30z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const std::string before = DocumentState::of(doc());
    ASSERT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(5, 5, 15, 45, false), 2);
    canvas_->setActiveTool(c.tool);
    EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(c.key, "", c.flags, 0));
    EXPECT_EQ(pathData(), c.moved);
    EXPECT_EQ(model_->undoLabel(), "Move path point");
    EXPECT_EQ(anchors().selectedCount(), 2u) << "the anchors stay selected";
    ASSERT_TRUE(model_->undo());
    EXPECT_EQ(DocumentState::of(doc()), before);
    canvas_->rasterPaths().divuzDropPathSelection();
  }

  // Ten pixels to the right redraw the shape; every press is its own step.
  ASSERT_EQ(canvas_->rasterPaths().divuzSelectShapeAnchorsInDocRect(5, 5, 15, 45, false), 2);
  canvas_->setActiveTool("movelayer");
  EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::right, "", kShift, 0));
  EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::right, "", 0, 0));
  EXPECT_EQ(pathData(), "M21,10L40,10L40,40L21,40z");
  EXPECT_FALSE(red(15, 25));
  EXPECT_TRUE(red(22, 25));
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(pathData(), "M20,10L40,10L40,40L20,40z");
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(pathData(), kSquare);
  EXPECT_TRUE(red(12, 25));

  // Option keeps the black arrow on the layer: the whole shape moves, not
  // only the selected anchors.
  EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::right, "", kRasterOption, 0));
  EXPECT_EQ(pathData(), "M11,10 L41,10 L41,40 L11,40 z");
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(pathData(), kSquare);
  EXPECT_TRUE(failures_.empty());
}

}  // namespace

}  // namespace skiabridge
