// The raster tools driven through the canvas's pointer entry points on a
// real raster document: selections by rectangle, ellipse, lasso, polygon
// and wand with their combine modes, moves previewed without touching the
// document and recorded as one step, and brush strokes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>
#include <string>
#include <thread>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_move_tool.h"
#include "SkiaBridge/canvas-tools/raster_paint_stroke.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/tests/canvas/canvas-tools/raster_overlay_pixel.h"
#include "SkiaBridge/tests/canvas/canvas-tools/raster_tools_fixture.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "platform/base64.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

using photodoc::IRect;
using photodoc::testing::DocumentState;

// Tests pass these flags in two roles: at the press they choose how a selection combines, and
// during the drag they shape the rectangle or constrain the move. The fixture's drag() repeats the
// press flags on the later events unless told otherwise.
constexpr std::uint64_t kShift = kRasterShift;
constexpr std::uint64_t kOption = kRasterOption;

// Checks the rectangle arithmetic alone, without a canvas or document. Each row keeps the flags
// held at the press apart from those held now, because the same Shift means "add" in the first
// place and "square" in the second.
TEST(RasterMarqueeRect, modifiers_pressed_after_the_press_shape_the_rectangle) {
  struct Case {
    const char* name;
    WexoPoint down, cur;
    std::uint64_t atPress, now;
    WexoDivuzRect expected;
  };
  // Worked by hand: from (10,10) to (4,18) the reach is 6 and 8, so the centred case runs x 4 to
  // 16 and y 2 to 18. The last row moves by -6 and 20; the longer side wins and x keeps its minus
  // sign, giving x -10 to 10.
  const Case cases[] = {
      {"plain drag, normalised", {10, 10}, {4, 18}, 0, 0, {4, 10, 6, 8}},
      {"Option after the press spans from the centre", {10, 10}, {4, 18}, 0, kOption, {4, 2, 12, 16}},
      {"Shift after the press squares", {10, 10}, {30, 15}, 0, kShift, {10, 10, 20, 20}},
      {"Shift at the press adds, free shape", {10, 10}, {30, 15}, kShift, kShift, {10, 10, 20, 5}},
      {"Shift squares keeping signs", {10, 10}, {4, 30}, 0, kShift, {-10, 10, 20, 20}},
  };
  for (const Case& c : cases) {
    // A new record for each row keeps one case's flags and points from reaching the next. The
    // pointer position is written straight into the record, as no drag event runs here.
    RasterGestureRecord record;
    record.begin(kRasterMarqueeRect, c.down, {}, c.atPress);
    record.rtCurX = c.cur.x;
    record.rtCurY = c.cur.y;
    EXPECT_EQ(raster_marquee_rect(record, c.now), c.expected) << c.name;
  }
}

// Shift counts 1 and Option counts 2, so both together give 3. The marquee test below shows the
// meaning of the numbers: 0 replaces, 1 adds, 2 subtracts and 3 intersects. Command and Control
// must not change the mode.
TEST(RasterCombineMode, comes_from_shift_and_option) {
  EXPECT_EQ(raster_combine_mode(0), 0);
  EXPECT_EQ(raster_combine_mode(kShift), 1);
  EXPECT_EQ(raster_combine_mode(kOption), 2);
  EXPECT_EQ(raster_combine_mode(kShift | kOption), 3);
  EXPECT_EQ(raster_combine_mode(kRasterCommand | kRasterControl), 0);
}

TEST_F(RasterToolsTest, a_point_pick_handler_takes_every_press_until_it_is_removed) {
  struct Pick {
    std::int64_t x, y;
    std::uint64_t flags;
  };
  // The handler captures this vector by reference, so it has to outlive the time the handler is
  // installed; the handler is removed further down while the vector is still in scope.
  std::vector<Pick> picks;
  ASSERT_TRUE(canvas_->divuzSetPointPickHandler(
      [&](std::int64_t x, std::int64_t y, std::uint64_t flags) { picks.push_back({x, y, flags}); }));
  EXPECT_TRUE(canvas_->rasterHost().hasDivuzPointPickHandler());
  const std::string before = DocumentState::of(doc());
  // The marquee and the move tool would select or move; the pick takes the press instead.
  for (const char* tool : {"marqueerect", "movelayer"}) {
    canvas_->setActiveTool(tool);
    // The fractions make the rounding visible: (10.7, 20.2) must arrive as pixel (10, 20). The
    // drag and the release go to (30, 30), so a pick reported from either of them would show up as
    // a wrong point or an extra entry.
    ASSERT_TRUE(canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(10.7, 20.2), kShift)));
    canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(30, 30), kShift));
    EXPECT_TRUE(canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(30, 30), kShift))) << "the release is swallowed";
  }
  // One entry for each of the two tools: only the press reports a pick, not the drag or the
  // release.
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0].x, 10) << "the pixel under the press";
  EXPECT_EQ(picks[0].y, 20);
  EXPECT_EQ(picks[1].flags, kShift);
  EXPECT_FALSE(model_->selection().hasSelection());
  EXPECT_EQ(DocumentState::of(doc()), before) << "nothing moved";
  canvas_->divuzSetPointPickHandler(nullptr);
  EXPECT_FALSE(canvas_->rasterHost().hasDivuzPointPickHandler());
  // The same tool that made no selection in the loop makes one now, while the pick count checked
  // below stays at 2.
  drag("marqueerect", {10, 10}, {40, 30});
  EXPECT_TRUE(model_->selection().hasSelection()) << "removed: presses reach the tools again";
  EXPECT_EQ(picks.size(), 2u);
}

// The steps build on each other: each drag combines with the selection the previous one left, so
// reordering them changes the expected bounds.
TEST_F(RasterToolsTest, marquee_drags_select_combine_and_clicks_deselect) {
  // Replace, then add, then subtract, each by the flags of its press.
  drag("marqueerect", {10, 10}, {40, 30});
  // IRect is written top, left, bottom, right, while the drag points are x, y. The drag from
  // (10,10) to (40,30) therefore gives {10, 10, 30, 40}.
  EXPECT_EQ(doc().selection_bounds(), (IRect{10, 10, 30, 40}));
  drag("marqueerect", {60, 20}, {80, 40}, kShift);
  // Bounds enclose both rectangles, including the gap between x 40 and x 60 that is not itself
  // selected.
  EXPECT_EQ(doc().selection_bounds(), (IRect{10, 10, 40, 80}));
  drag("marqueerect", {60, 20}, {80, 40}, kOption);
  // Subtracting exactly the rectangle that was added brings the first bounds back.
  EXPECT_EQ(doc().selection_bounds(), (IRect{10, 10, 30, 40}));
  // Intersect keeps the overlap only.
  drag("marqueeellipse", {20, 0}, {60, 50}, kShift | kOption);
  // The ellipse spans x 20 to 60 and the old selection ends at x 40, so the overlap must lie
  // between 20 and 40. The checks are inequalities because the curved edge does not fix the exact
  // outermost pixel.
  const IRect both = doc().selection_bounds();
  EXPECT_GE(both.left, 20);
  EXPECT_LE(both.right, 40);

  // Under half a pixel wide selects nothing and keeps the selection.
  const IRect kept = doc().selection_bounds();
  // The drag is only 0.3 pixels wide but 30 pixels tall, which is 60 view points of travel. It
  // therefore counts as a drag and not as a click, which would have deselected.
  drag("marqueerect", {10, 10}, {10.3, 40});
  EXPECT_EQ(doc().selection_bounds(), kept);

  // A click with Shift keeps; a plain click deselects, as one step.
  click("marqueerect", {5, 5}, kShift);
  EXPECT_TRUE(model_->selection().hasSelection());
  const IRect selected = doc().selection_bounds();
  click("marqueerect", {5, 5});
  EXPECT_FALSE(model_->selection().hasSelection());
  // The deselect has to be a recorded step of its own: one undo brings back the selection as it
  // was just before the click, not an earlier one.
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(doc().selection_bounds(), selected);
  ASSERT_TRUE(model_->redo());
  EXPECT_FALSE(model_->selection().hasSelection());
  EXPECT_TRUE(failures_.empty());
}

TEST_F(RasterToolsTest, a_pointer_within_two_view_points_of_the_press_is_a_click) {
  select({0, 0, 10, 10});
  canvas_->setActiveTool("marqueerect");
  const WexoPoint at = view(50, 25);
  canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(at, 0));
  // The offsets are added in view points, after the conversion, since the click threshold does not
  // depend on the zoom. Exactly 2 is still a click and 2.1 is a drag; at this zoom that is about
  // one document pixel.
  canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer({at.x + 2, at.y}, 0));
  EXPECT_FALSE(canvas_->rasterHost().tools().record().rtMoved);
  canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer({at.x + 2.1, at.y}, 0));
  EXPECT_TRUE(canvas_->rasterHost().tools().record().rtMoved);
  // Back on the press point the distance is zero again, yet the gesture must stay a drag.
  // Otherwise a marquee dragged out and back would turn into a click and deselect.
  canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer({at.x, at.y}, 0));
  EXPECT_TRUE(canvas_->rasterHost().tools().record().rtMoved) << "moved stays set";
}

TEST_F(RasterToolsTest, antialias_off_marquees_cover_whole_pixels) {
  // The setting lives in the defaults shared by the whole process, so it is removed again right
  // after the drag; left in place it would change the marquees of later tests.
  platform::UserDefaults::shared().set("bq.tool.marquee.antialias", false);
  drag("marqueerect", {10.2, 10.2}, {20.7, 15.6});
  platform::UserDefaults::shared().remove("bq.tool.marquee.antialias");
  // The scan reaches past all four sides of the rectangle, which runs x 10.2 to 20.7 and y 10.2 to
  // 15.6. Every edge cuts through pixels, so partial coverage would show as a value between 0 and
  // 255.
  for (int y = 8; y < 18; ++y) {
    for (int x = 8; x < 24; ++x) {
      const int v = doc().selection_value_at(y, x);
      EXPECT_TRUE(v == 0 || v == 255) << x << "," << y;
    }
  }
  // selection_value_at takes the row first. These two reads guard against an empty or a full
  // selection, which would also pass the scan above: column 15 is inside the rectangle and column
  // 25 is outside.
  EXPECT_EQ(doc().selection_value_at(12, 15), 255);
  EXPECT_EQ(doc().selection_value_at(12, 25), 0);
}

TEST_F(RasterToolsTest, lasso_drags_select_and_clicks_deselect_unless_modified) {
  canvas_->setActiveTool("lasso");
  const WexoPoint pts[] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(10, 10), 0));
  // The first of these drags repeats the press point. Together with the repeated last point below,
  // that makes six events for four corners, and the size check of 4 shows that repeats are counted
  // once.
  for (const WexoPoint& p : pts) canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(p.x, p.y), 0));
  // A point equal to the last one is not added.
  canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(10, 40), 0));
  EXPECT_EQ(canvas_->rasterHost().tools().record().rtLasso.size(), 4u);
  canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(10, 40), 0));
  EXPECT_EQ(doc().selection_bounds(), (IRect{10, 10, 40, 40}));
  // The release turns the points into a selection and empties the list, so the next lasso does not
  // start with old corners.
  EXPECT_TRUE(canvas_->rasterHost().tools().record().rtLasso.empty());

  // The click is at (70, 20), outside the selected square, so keeping the selection is due to
  // Shift and not to where the click landed.
  click("lasso", {70, 20}, kShift);
  EXPECT_TRUE(model_->selection().hasSelection());
  click("lasso", {70, 20});
  EXPECT_FALSE(model_->selection().hasSelection());
}

TEST_F(RasterToolsTest, polygons_close_near_their_first_point_only_from_three_points) {
  struct Case {
    const char* name;
    std::vector<WexoPoint> clicks;  // document pixels; the last one closes or not
    bool doubleLast;
    bool closed;
    std::size_t pointsIfOpen;
  };
  // 5 view points from the first vertex is 2.5 document pixels at this zoom.
  const Case cases[] = {
      {"near the start with three points", {{10, 10}, {40, 10}, {40, 40}, {12.5, 10}}, false, true, 0},
      {"near the start with two points adds a third", {{10, 10}, {40, 10}, {12.5, 10}}, false, false, 3},
      {"farther than six view points adds", {{10, 10}, {40, 10}, {40, 40}, {13.5, 10}}, false, false, 4},
      {"a double click closes anywhere", {{10, 10}, {40, 10}, {40, 40}, {10, 40}}, true, true, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    // Both resets are needed between cases. The second and third cases end with an open polygon,
    // and without the cancel the next case's clicks would be added to it.
    model_->selection().deselect(&error);
    canvas_->rasterHost().rasterCancelGesture();
    for (std::size_t i = 0; i < c.clicks.size(); ++i) {
      const bool last = i + 1 == c.clicks.size();
      // Only the last click may carry a count of 2. click() also sets the active tool again each
      // time, so choosing the same tool must leave an open polygon in place.
      click("lassopoly", c.clicks[i], 0, last && c.doubleLast ? 2 : 1);
    }
    const RasterGestureRecord& record = canvas_->rasterHost().tools().record();
    EXPECT_EQ(!record.rtPolyOpen, c.closed) << c.name;
    if (c.closed) {
      EXPECT_TRUE(model_->selection().hasSelection()) << c.name;
      EXPECT_TRUE(record.rtLasso.empty()) << c.name;
    } else {
      // The click near the start is itself stored as a corner when it does not close: three clicks
      // leave three points, and four leave four.
      EXPECT_EQ(record.rtLasso.size(), c.pointsIfOpen) << c.name;
      EXPECT_FALSE(model_->selection().hasSelection()) << c.name;
    }
  }
  // A cancel drops the open polygon and selects nothing.
  canvas_->rasterHost().rasterCancelGesture();
  EXPECT_FALSE(canvas_->rasterHost().tools().record().rtPolyOpen);
  EXPECT_TRUE(canvas_->rasterHost().tools().record().rtLasso.empty());
}

TEST_F(RasterToolsTest, the_wand_beeps_off_the_document_and_reads_its_tolerance_truncated) {
  const std::string before = DocumentState::of(doc());
  struct Case {
    double x;
    bool beeps;
  };
  // The document is 100 pixels wide, so 100 is the first x outside and 99.5 is still in the last
  // column. The -0.5 case catches an x truncated toward zero, which would land in column 0 instead
  // of off the document.
  for (const Case c : {Case{100, true}, Case{-0.5, true}, Case{99.5, false}}) {
    std::string error;
    model_->selection().deselect(&error);
    beeps_ = 0;
    click("wand", {c.x, 10});
    EXPECT_EQ(beeps_ > 0, c.beeps) << c.x;
    EXPECT_EQ(model_->selection().hasSelection(), !c.beeps) << c.x;
  }
  (void)before;

  // Two flat patches differing by 33: tolerance 32.9 reads as 32 and keeps
  // them apart; 33 joins them.
  auto& background = *doc().background_layer();
  // The rectangle covers the right half, columns 50 to 99. All planes get 222 against the white
  // 255 on the left, so the difference is 33 whichever plane is compared.
  for (auto& plane : background.planes) plane.fill_rect({0, 50, 50, 100}, 222);
  for (const auto& [tolerance, joined] : {std::pair{32.9, false}, std::pair{33.0, true}}) {
    platform::UserDefaults::shared().set("bq.tool.wand.tolerance", tolerance);
    platform::UserDefaults::shared().set("bq.tool.wand.antialias", false);
    // A click without modifiers replaces the selection, so the second tolerance is not helped by
    // the first result. The wand starts in the left half and the check reads row 10, column 60, in
    // the right half.
    click("wand", {10, 10});
    EXPECT_EQ(doc().selection_value_at(10, 60) == 255, joined) << tolerance;
    EXPECT_EQ(doc().selection_value_at(10, 10), 255);
  }
  platform::UserDefaults::shared().remove("bq.tool.wand.tolerance");
  platform::UserDefaults::shared().remove("bq.tool.wand.antialias");
}

TEST_F(RasterToolsTest, a_layer_move_changes_nothing_until_the_release_records_one_step) {
  const std::uint64_t layer = pixelLayer();
  // Taken after the layer is added, because adding it changes the document too; the undo at the
  // end must return to this state and not to the blank page.
  const std::string before = DocumentState::of(doc());
  canvas_->setActiveTool("movelayer");
  canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(20, 20), 0));
  canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(27, 23), 0));
  // Mid-drag the document (what a save or a script sees) is as at the press.
  EXPECT_EQ(DocumentState::of(doc()), before);
  // The offset is in document pixels: 27 - 20 = 7, although the pointer travelled 14 view points.
  EXPECT_EQ(canvas_->rasterHost().tools().move()->offsetX(), 7);
  canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(27, 23), 0));
  // The layer started at {10, 10, 30, 40}. Moving by 7 across and 3 down adds 3 to top and bottom
  // and 7 to left and right.
  EXPECT_EQ(static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer)).bounds, (IRect{13, 17, 33, 47}));
  expectUndoRedoIdentical(before);
}

// The white arrow leaves a press on a path to the vector road and moves the
// layer from anywhere else, by drags and by arrow keys.
TEST_F(RasterToolsTest, direct_select_off_a_path_moves_the_layer) {
  const std::uint64_t layer = pixelLayer();
  // The path is a triangle with corners (60,10), (90,10) and (90,40). The press at (85,30) falls
  // inside it, while the later drag from (20,20) starts well clear of it and on the layer.
  ASSERT_FALSE(model_->pathsJob().createPathWithData("M60,10L90,10L90,40z", "", "", "").empty());
  const auto bounds = [&] { return static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer)).bounds; };
  canvas_->setActiveTool("directselect");
  // A false return means the raster tools did not take the press. No gesture may be left active
  // either, or later events would be handled here as well.
  EXPECT_FALSE(canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(85, 30), 0))) << "the path takes it";
  EXPECT_FALSE(canvas_->rasterHost().tools().record().rtActive);

  const std::string before = DocumentState::of(doc());
  drag("directselect", {20, 20}, {27, 23});
  EXPECT_EQ(bounds(), (IRect{13, 17, 33, 47}));
  expectUndoRedoIdentical(before);

  // A new starting state for the arrow key, so the check proves that the nudge is a step apart
  // from the drag: undoing it returns to the dragged position, not to the original one.
  const std::string moved = DocumentState::of(doc());
  EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::right, "", kShift, 0));
  // Shift with the right arrow moves by 10 pixels: left goes from 17 to 27 and right from 47 to
  // 57, with top and bottom unchanged.
  EXPECT_EQ(bounds(), (IRect{13, 27, 33, 57}));
  expectUndoRedoIdentical(moved);
}

// Command on a path makes the selection from it with any raster tool,
// combined by Shift and Option; off a path it keeps its own meaning.
TEST_F(RasterToolsTest, command_on_a_path_selects_its_inside) {
  ASSERT_FALSE(model_->pathsJob().createPathWithData("M60,10L90,10L90,40L60,40z", "", "", "").empty());
  // Gives the first case something to combine with; without an existing selection, adding and
  // replacing would look the same.
  drag("marqueerect", {10, 10}, {20, 20});
  struct Case {
    const char* tool;
    std::uint64_t flags;
    IRect expected;
  };
  // The rows run in order on one selection. The first adds the path to the small square, the
  // second replaces everything with the path alone, and the third intersects that with the same
  // path and so leaves it unchanged.
  const Case cases[] = {
      {"marqueerect", kRasterCommand | kShift, IRect{10, 10, 40, 90}},
      {"bqbrush", kRasterCommand, IRect{10, 60, 40, 90}},
      {"movelayer", kRasterCommand | kShift | kOption, IRect{10, 60, 40, 90}},
  };
  for (const Case& c : cases) {
    canvas_->setActiveTool(c.tool);
    ASSERT_TRUE(canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(75, 25), c.flags))) << c.tool;
    // The press has already done the work, so the record marks the release to be consumed. It must
    // not then be handled as the end of a click, which for a marquee could deselect.
    EXPECT_TRUE(canvas_->rasterHost().tools().record().rtSwallowUp);
    EXPECT_TRUE(canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(75, 25), c.flags)));
    EXPECT_EQ(doc().selection_bounds(), c.expected) << c.tool;
  }
  EXPECT_TRUE(failures_.empty());
  // Off the path the Command press of a selection tool moves, as before.
  pixelLayer();
  canvas_->setActiveTool("marqueerect");
  ASSERT_TRUE(canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(30, 45), kRasterCommand)));
  // The active tool is still the marquee; only this gesture is a move. The point (30, 45) lies
  // below the path, which ends at y 40, so the path rule does not apply.
  EXPECT_EQ(canvas_->rasterHost().tools().record().rtGesture, kRasterMove);
  canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(30, 45), kRasterCommand));
}

TEST_F(RasterToolsTest, shift_constrains_a_move_and_a_modifier_change_reruns_it) {
  const std::uint64_t layer = pixelLayer();
  struct Case {
    WexoPoint by;
    std::uint64_t flags;
    std::int32_t dx, dy;
  };
  // With Shift the offset goes to the nearest of the straight and diagonal directions: (10, 3)
  // flattens to (10, 0), while (10, 9) becomes the diagonal (10, 10). The press carries no flags,
  // so the constraint comes from the drag event alone.
  for (const Case c : {Case{{10, 3}, kShift, 10, 0}, Case{{10, 9}, kShift, 10, 10}, Case{{10, 3}, 0, 10, 3}}) {
    canvas_->setActiveTool("movelayer");
    canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(20, 20), 0));
    canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(20 + c.by.x, 20 + c.by.y), c.flags));
    EXPECT_EQ(canvas_->rasterHost().tools().move()->offsetX(), c.dx);
    EXPECT_EQ(canvas_->rasterHost().tools().move()->offsetY(), c.dy);
    // The cancel returns the layer to its place, so each case measures its offset from the same
    // start and no step is recorded.
    canvas_->rasterHost().rasterCancelGesture();
  }
  // Shift pressed mid-drag, with no further drag event.
  canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(20, 20), 0));
  canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(30, 23), 0));
  // The move is worked out again from the last pointer position, (30, 23). The offset of 10 and 3
  // loses its smaller part, although the pointer has not moved.
  canvas_->rasterHost().rasterModifiersChanged(true, false, false);
  EXPECT_EQ(canvas_->rasterHost().tools().move()->offsetY(), 0);
  // A cancel records nothing and leaves the layer where it was.
  const std::string before = DocumentState::of(doc());
  canvas_->rasterHost().rasterCancelGesture();
  EXPECT_EQ(DocumentState::of(doc()), before);
  EXPECT_EQ(static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer)).bounds, (IRect{10, 10, 30, 40}));
  EXPECT_FALSE(canvas_->rasterHost().tools().record().rtActive);
}

TEST_F(RasterToolsTest, moves_choose_selected_pixels_a_copy_or_refuse) {
  // The Background without a selection cannot move.
  canvas_->setActiveTool("movelayer");
  model_->layers().setActiveLayer(doc().background_layer()->id);
  beeps_ = 0;
  drag("movelayer", {20, 20}, {30, 20});
  EXPECT_EQ(beeps_, 1);

  // Inside a selection on the Background the selected pixels move, the hole
  // taking the background colour, as one step.
  auto& background = *doc().background_layer();
  // A black square on the white Background makes the move readable: the hole and the moved pixels
  // have different values. The selection below covers exactly this square.
  for (auto& plane : background.planes) plane.fill_rect({10, 10, 20, 20}, 0);
  select({10, 10, 20, 20});
  std::string before = DocumentState::of(doc());
  drag("movelayer", {15, 15}, {25, 15});
  EXPECT_EQ(canvas_->rasterHost().tools().move()->kind(), RasterMoveGesture::Kind::selectedPixels);
  // The square moves 10 pixels right, from columns 10 to 19 to columns 20 to 29. Column 12 is in
  // the hole and reads 255; column 25 is in the new place and reads 0.
  EXPECT_EQ(background.planes[0].row(15)[12], 255);
  EXPECT_EQ(background.planes[0].row(15)[25], 0);
  expectUndoRedoIdentical(before);

  // Option on a layer without a selection drops a copy at the offset.
  std::string error;
  // The selection has to go first, because with one in place a move can take the selected pixels
  // instead of the whole layer.
  model_->selection().deselect(&error);
  pixelLayer();
  const std::size_t layers = doc().layers.roots.size();
  before = DocumentState::of(doc());
  drag("movelayer", {20, 20}, {30, 25}, kOption);
  // The count was taken after the new layer was added, so the one extra root is the copy that the
  // drag made.
  EXPECT_EQ(doc().layers.roots.size(), layers + 1);
  expectUndoRedoIdentical(before);
  // Command turns a selection tool into the move tool for one press.
  before = DocumentState::of(doc());
  // The absence of a selection afterwards shows that the marquee itself did not run, and the
  // changed document shows that the move did.
  drag("marqueerect", {20, 20}, {24, 20}, kRasterCommand);
  EXPECT_NE(DocumentState::of(doc()), before);
  EXPECT_FALSE(model_->selection().hasSelection());
}

// A move the layer refuses changes nothing and says why, once per press.
TEST_F(RasterToolsTest, a_refused_move_says_why) {
  std::string error;
  const std::uint64_t locked = pixelLayer();
  // The flag is set directly on the layer instead of through a command; the document state each
  // case compares with is read only after this setup.
  doc().layers.find(locked)->locked = true;
  const std::uint64_t hidden = pixelLayer();
  doc().layers.find(hidden)->visible = false;
  const std::uint64_t group = model_->layers().newGroup("Group", &error);
  ASSERT_NE(group, 0u) << error;
  struct Case {
    const char* name;
    std::uint64_t layer;
    const char* said;
  } cases[] = {
      {"the Background", doc().background_layer()->id, "Move: The Background cannot be moved; convert it to a layer first."},
      {"a locked layer", locked, "Move: The layer is locked."},
      {"a hidden layer", hidden, "Move: The layer is hidden."},
      {"a group", group, "Move: Only a pixel layer or a smart object can be moved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(model_->layers().setActiveLayer(c.layer));
    const std::string before = DocumentState::of(doc());
    failures_.clear();
    beeps_ = 0;
    // drag() also asserts that the press and the release are taken, so a refused move still
    // consumes its events. It sends four drag events as well, and the single message and single
    // beep show that these do not repeat the refusal.
    drag("movelayer", {20, 20}, {30, 20});
    EXPECT_EQ(failures_, std::vector<std::string>{c.said});
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(DocumentState::of(doc()), before);
  }
}

TEST_F(RasterToolsTest, a_brush_stroke_paints_as_one_step_and_a_cancel_puts_pixels_back) {
  // The canvas asks this callback for the foreground and background colours. Pure red on a white
  // page changes only some planes, so the checks can tell paint from an untouched page.
  canvas_->rtToolboxColours = [](std::uint32_t* fg, std::uint32_t* bg) {
    *fg = 0xFF0000;
    *bg = 0xFFFFFF;
  };
  const std::string before = DocumentState::of(doc());
  drag("bqbrush", {20, 25}, {80, 25});
  auto& background = *doc().background_layer();
  EXPECT_EQ(background.planes[1].row(25)[50], 0) << "red paints no green";
  EXPECT_EQ(background.planes[0].row(25)[50], 255);
  EXPECT_EQ(background.planes[1].row(5)[50], 255) << "away from the stroke";
  expectUndoRedoIdentical(before);

  // The baseline for the cancel includes the finished brush stroke: cancelling the pencil must
  // take back its own pixels and nothing painted before them.
  const std::string painted = DocumentState::of(doc());
  canvas_->setActiveTool("bqpencil");
  canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(10, 10), 0, 1, 0.5F));
  canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(30, 40), 0, 1, 0.5F));
  // Without this the cancel would prove little, as a stroke that never started also leaves the
  // document unchanged.
  ASSERT_TRUE(canvas_->rasterHost().tools().paint()->active());
  EXPECT_FLOAT_EQ(canvas_->rasterHost().tools().paint()->lastPressure(), 0.5F);
  canvas_->rasterHost().rasterCancelGesture();
  EXPECT_FALSE(canvas_->rasterHost().tools().paint()->active());
  EXPECT_EQ(DocumentState::of(doc()), painted);
}

// The airbrush ticks at its rate while the pointer rests, so paint builds up
// under a still pointer; the release stops it and the stroke is one step.
TEST_F(RasterToolsTest, the_airbrush_builds_up_paint_while_the_pointer_rests) {
  // The interval is 1000 ms divided by the rate, with limits at both ends. A rate of 20 gives 50
  // ms, 250 would give 4 ms but is held at 10, and 0 is treated like 1, which avoids a division by
  // zero.
  EXPECT_EQ(raster_airbrush_interval(0).count(), 1000);
  EXPECT_EQ(raster_airbrush_interval(20).count(), 50);
  EXPECT_EQ(raster_airbrush_interval(250).count(), 10);
  const auto& background = *doc().background_layer();
  const auto red = [&] { return background.planes[0].row(25)[50]; };
  const std::string before = DocumentState::of(doc());
  // Created before the press, so the timer that the press starts runs on this clock and ticks only
  // when the test advances it.
  platform::ManualTimerClock clock;
  canvas_->setActiveTool("bqairbrush");
  canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(50.5, 25.5), 0));
  const std::uint8_t first = red();
  EXPECT_LT(first, 255) << "the press sprays once";
  for (int tick = 0; tick < 4; ++tick) {
    // The session times its dabs by the canvas's clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Two clocks have to move together: the manual one fires the tick, and real time must have
    // passed for the stroke to lay down paint. The sleep of 60 ms is a little longer than the 50
    // ms advanced.
    clock.advance(std::chrono::milliseconds(50));
  }
  const std::uint8_t rested = red();
  EXPECT_LT(rested, first) << "more paint under the resting pointer";
  canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(50.5, 25.5), 0));
  EXPECT_EQ(clock.pending(), 0u) << "the release stops the ticks";
  // The spray from the press and all the ticks after it go back with a single undo.
  expectUndoRedoIdentical(before);
}

// While a spot-healing stroke runs the chrome shades where it has passed;
// the release takes the shade away.
TEST_F(RasterToolsTest, a_spot_healing_stroke_shows_its_coverage_until_the_release) {
  // Reads one pixel of the tools' overlay at the document's own size of 100 by 50, so x and y can
  // be given in document pixels.
  const auto overlayAt = [this](int x, int y) {
    return testing::raster_overlay_pixel(canvas_->rasterHost().tools(), 100, 50, 1, x, y);
  };
  canvas_->setActiveTool("bqspotheal");
  canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(20, 25), 0));
  // The two drags end at x 40 and x 70, so the pixel checked at x 30 lies between events and must
  // be covered by the line joining them.
  canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(40, 25), 0));
  canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(70, 25), 0));
  // Dark grey at alpha 112, premultiplied.
  EXPECT_EQ(overlayAt(30, 25), 0x700E0E0Eu) << "shaded along the stroke";
  EXPECT_EQ(overlayAt(30, 5), 0u) << "clear away from it";
  canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(70, 25), 0));
  EXPECT_EQ(overlayAt(30, 25), 0u);
}

// The clone stamp refuses to paint before it has a source; Alt-click
// sets one and paints nothing, and the next stroke copies from it.
TEST_F(RasterToolsTest, option_click_sets_the_clone_source_the_next_stroke_copies) {
  auto& background = *doc().background_layer();
  // Clearing plane 0 on part of row 10 gives the source a value that the white page has nowhere
  // else, so a zero under a later stroke can only have been copied.
  for (std::int32_t x = 10; x < 20; ++x) background.planes[0].row(10)[x] = 0;
  const std::string before = DocumentState::of(doc());
  drag("bqstamp", {60, 30}, {70, 30});
  ASSERT_EQ(failures_.size(), 1u);
  // rfind with position 0 returns 0 only when the text starts with "Paint: ". The rest of the
  // message is left open.
  EXPECT_EQ(failures_[0].rfind("Paint: ", 0), 0u) << failures_[0];
  EXPECT_EQ(DocumentState::of(doc()), before);

  click("bqstamp", {15.5, 10.5}, kOption);
  EXPECT_FALSE(canvas_->rasterHost().tools().record().rtActive);
  EXPECT_TRUE(canvas_->rasterHost().tools().paint()->cloneSource().has_source);
  EXPECT_EQ(canvas_->rasterHost().tools().paint()->cloneSource().x, 15);
  EXPECT_EQ(DocumentState::of(doc()), before) << "setting the source paints nothing";
  drag("bqstamp", {60, 30}, {64, 30});
  // The press at (60, 30) is matched to the source pixel (15, 10), which was cleared to 0. Row 40
  // is checked as well, to show that the copy stays near the stroke.
  EXPECT_EQ(background.planes[0].row(30)[60], 0) << "the source's cyan row landed under the stroke";
  EXPECT_EQ(background.planes[0].row(40)[60], 255);
  EXPECT_TRUE(canvas_->rasterHost().tools().paint()->cloneSource().anchored) << "the alignment outlives the stroke";
  expectUndoRedoIdentical(before);
}

// Window managers take Alt+click for themselves, so Ctrl+click sets the
// clone and healing sources too.
TEST_F(RasterToolsTest, alt_or_ctrl_click_sets_the_clone_and_healing_source) {
  const std::string before = DocumentState::of(doc());
  struct Case {
    const char* tool;
    std::uint64_t flags;
    double x;
  };
  // Each row uses a different x, so the source check cannot pass on a value left by the row
  // before. The fraction is dropped: 31.5 gives pixel 31.
  for (const Case& c : {Case{"bqstamp", kOption, 11.5}, Case{"bqstamp", kRasterCommand, 21.5},
                        Case{"bqheal", kOption, 31.5}, Case{"bqheal", kRasterCommand, 41.5}}) {
    SCOPED_TRACE(std::string(c.tool) + (c.flags == kOption ? " Alt" : " Ctrl"));
    click(c.tool, {c.x, 10.5}, c.flags);
    EXPECT_TRUE(canvas_->rasterHost().tools().paint()->cloneSource().has_source);
    EXPECT_EQ(canvas_->rasterHost().tools().paint()->cloneSource().x, static_cast<std::int32_t>(c.x));
    EXPECT_EQ(DocumentState::of(doc()), before) << "setting the source paints nothing";
  }
  EXPECT_TRUE(failures_.empty());
}

// The source is the press's: a window manager may send the release
// without Ctrl, or keep it, and the next stroke still copies from there.
TEST_F(RasterToolsTest, a_ctrl_press_takes_the_source_whatever_comes_of_its_release) {
  auto& background = *doc().background_layer();
  for (std::int32_t x = 10; x < 20; ++x) background.planes[0].row(10)[x] = 0;
  for (const bool released : {true, false}) {
    SCOPED_TRACE(released ? "released without Ctrl" : "no release");
    // Whitens the target area before each pass; otherwise the zero left by the first stroke would
    // satisfy the check in the second.
    for (std::int32_t x = 55; x < 75; ++x) background.planes[0].row(30)[x] = 255;
    canvas_->setActiveTool("bqstamp");
    canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(15.5, 10.5), kRasterCommand));
    // In the second pass the press is left without a release, so the next drag begins with a new
    // press on top of it and still has to be accepted.
    if (released) canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(15.5, 10.5), 0));
    EXPECT_TRUE(canvas_->rasterHost().tools().paint()->cloneSource().has_source);
    EXPECT_EQ(canvas_->rasterHost().tools().paint()->cloneSource().x, 15);
    failures_.clear();
    drag("bqstamp", {60, 30}, {64, 30});
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(failures_.empty()) << failures_.front();
    EXPECT_EQ(background.planes[0].row(30)[60], 0) << "the source's row landed under the stroke";
  }
}

// A layer mask as the paint target, and Quick Mask, take the stroke as grey
// (the toolbox colour's luma) and leave the layer's pixels alone; one undo
// step each, and a cancelled stroke leaves the target as it was.
TEST_F(RasterToolsTest, strokes_paint_the_targeted_mask_or_the_quick_mask_in_grey) {
  canvas_->rtToolboxColours = [](std::uint32_t* fg, std::uint32_t* bg) {
    *fg = 0xFF0000;
    *bg = 0xFFFFFF;
  };
  struct Case {
    const char* name;
    bool quickMask;
  };
  for (const Case c : {Case{"layer mask", false}, Case{"quick mask", true}}) {
    SCOPED_TRACE(c.name);
    const std::uint64_t id = pixelLayer();
    std::string error;
    ASSERT_TRUE(model_->channelsAndMasks().addMask(id, 0, &error)) << error;
    if (c.quickMask) {
      // A newly added mask is the paint target, as the other case checks. It is released here so
      // that Quick Mask alone is being painted.
      model_->channelsAndMasks().setMaskTargeted(false);
      ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error)) << error;
      EXPECT_EQ(model_->channelsAndMasks().activePaintTarget(), 2);
    } else {
      EXPECT_EQ(model_->channelsAndMasks().activePaintTarget(), 1);
    }
    const auto& layer = static_cast<const photodoc::PixelLayer&>(*doc().layers.find(id));
    // Plane rows and columns count from the layer's own corner at (10, 10), unlike the mask reads
    // below, which take document pixels.
    const std::uint8_t green = layer.planes[1].row(15)[10];
    // Reads whichever target the case paints. The Quick Mask channel is looked up on each call, so
    // no reference to it is kept across strokes, undo and redo; at() throws if the channel is
    // absent, as its negative index becomes a huge number.
    const auto target = [&](std::int32_t x, std::int32_t y) -> std::uint8_t {
      if (!c.quickMask) return layer.mask->value_at(y, x);
      const std::int32_t index = photodoc::quick_mask_channel_index(doc());
      return doc().alpha_channels.at(static_cast<std::size_t>(index)).plane.row(y)[x];
    };
    const std::uint8_t untouched = target(20, 45);

    const std::string before = DocumentState::of(doc());
    drag("bqbrush", {12, 25}, {28, 25});
    // Red's luma: (77 * 255 + 128) >> 8.
    EXPECT_EQ(target(20, 25), 77);
    EXPECT_EQ(target(20, 45), untouched) << "away from the stroke";
    // Plane row 15, column 10 is document pixel (20, 25), under the stroke.
    EXPECT_EQ(layer.planes[1].row(15)[10], green) << "the layer's pixels stay";
    expectUndoRedoIdentical(before);

    const std::string painted = DocumentState::of(doc());
    canvas_->setActiveTool("bqbrush");
    canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(15, 35), 0));
    canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(25, 35), 0));
    // Row 35 lies below the layer, whose pixels end at row 30, so the target takes paint outside
    // the layer's bounds. The read comes before any release and shows that the stroke is drawn as
    // it goes.
    EXPECT_EQ(target(20, 35), 77) << "painted live";
    canvas_->rasterHost().rasterCancelGesture();
    EXPECT_EQ(DocumentState::of(doc()), painted);
    // Leaves Quick Mask mode again with the same toggle that entered it.
    if (c.quickMask) {
      ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error)) << error;
    }
  }
}

TEST(RasterPaintOptions, tool_settings_become_the_strokes_options) {
  // The process id in the name keeps test processes running side by side from sharing one settings
  // file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("raster-paint-options-" + std::to_string(::getpid()) + ".json");
  {
    // A private settings object keeps these values out of the shared defaults. The inner block
    // ends its life before the file is removed below.
    platform::UserDefaults settings(file);
    struct Case {
      double diameter;
      std::int32_t expected;
    };
    // The diameter is held between 1 and 300 and its fraction is dropped, so 42.7 gives 42 and not
    // 43.
    for (const Case c : {Case{0, 1}, Case{500, 300}, Case{42.7, 42}}) {
      settings.set("bq.tool.brush.diameter", c.diameter);
      EXPECT_EQ(raster_paint_options("bqbrush", settings).brush.diameter, c.expected) << c.diameter;
    }
    settings.set("bq.tool.airbrush.pressure", 40);
    settings.set("bq.tool.airbrush.mode", "darken");
    const photodoc::PaintOptions air = raster_paint_options("bqairbrush", settings);
    EXPECT_EQ(air.tool, photodoc::PaintTool::airbrush);
    // The setting is a percentage and the strength runs to 255: 40 * 255 / 100 = 102.
    EXPECT_EQ(air.strength, 102);
    EXPECT_EQ(air.mode, photodoc::BrushPaintMode::darken);
    // A strength number named "pressure" is no pen switch; the brush's own switch is.
    EXPECT_FALSE(air.pressure);
    settings.set("bq.tool.smudge.pressure", 80);
    EXPECT_FALSE(raster_paint_options("bqsmudge", settings).pressure);
    settings.set("bq.tool.brush.pressure", true);
    EXPECT_TRUE(raster_paint_options("bqbrush", settings).pressure);
    settings.set("bq.tool.brush.opacity", "not a number");
    // A value that cannot be read as a number falls back to full strength instead of to 0, which
    // would paint nothing.
    EXPECT_EQ(raster_paint_options("bqbrush", settings).strength, 255);
    // A sampled tip from the presets (a defined or imported brush) is the
    // stroke's tip; a tip whose bytes do not fill rows × cols is not.
    const std::string tip_bytes = {'\x00', '\x40', '\x80', '\xC0', '\xFF', '\x0A'};
    settings.set("bq.tool.brush.tiprows", 2);
    settings.set("bq.tool.brush.tipcols", 3);
    // The bytes include a zero and values above 127, so they are stored as base64 text. Two rows
    // of three columns need exactly the six bytes given.
    settings.set("bq.tool.brush.tipdata", platform::base64_encode(tip_bytes));
    const photodoc::PaintOptions sampled = raster_paint_options("bqbrush", settings);
    EXPECT_FALSE(sampled.brush.builtin);
    ASSERT_TRUE(sampled.brush.has_sampled_tip());
    EXPECT_EQ(sampled.brush.tip_bytes, std::vector<std::uint8_t>(tip_bytes.begin(), tip_bytes.end()));
    // The diameter now comes from the tip, whose longer side is 3. The 42.7 left in the settings
    // by the loop above no longer counts.
    EXPECT_EQ(sampled.brush.diameter, 3);
    // Three rows of three columns would need nine bytes, and there are only six, so the tip is
    // refused as a whole.
    settings.set("bq.tool.brush.tiprows", 3);
    EXPECT_FALSE(raster_paint_options("bqbrush", settings).brush.has_sampled_tip());
    // The row count is put right first, so that the shape id set next is the only reason left for
    // the sampled tip to be passed over.
    settings.set("bq.tool.brush.tiprows", 2);
    settings.set("bq.tool.brush.shapeid", 7);
    EXPECT_FALSE(raster_paint_options("bqbrush", settings).brush.has_sampled_tip());
    settings.remove("bq.tool.brush.shapeid");
    photodoc::PaintTool tool{};
    // The return value says whether the name is a painting tool at all; the tool written through
    // the pointer is read only after a true result.
    EXPECT_FALSE(raster_paint_tool_for("marqueerect", &tool));
    EXPECT_TRUE(raster_paint_tool_for("bqspotheal", &tool));
    EXPECT_EQ(tool, photodoc::PaintTool::spot_healing);
  }
  std::filesystem::remove(file);
}

TEST_F(RasterToolsTest, path_and_text_tools_are_left_to_the_vector_road) {
  for (const char* tool : {"path", "addanchor", "text", "textpath"}) {
    canvas_->setActiveTool(tool);
    EXPECT_FALSE(canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(10, 10), 0))) << tool;
    EXPECT_FALSE(canvas_->rasterHost().tools().record().rtActive) << tool;
  }
  canvas_->setActiveTool("directselect");
  // Without Command, a press off a path with this tool moves the layer, as tested above. With
  // Command it is left alone even though the document has no path here.
  EXPECT_FALSE(canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(10, 10), kRasterCommand)));
}

TEST_F(RasterToolsTest, guides_and_page_edges_pull_snapped_points_unless_control_is_held) {
  doc().guides.push_back({true, 30});
  // Four view points of reach: two document pixels at this zoom.
  EXPECT_EQ(canvas_->rasterHost().rasterSnap({31.5, 20}, 0).x, 30);
  EXPECT_EQ(canvas_->rasterHost().rasterSnap({32.5, 20}, 0).x, 32.5);
  EXPECT_EQ(canvas_->rasterHost().rasterSnap({31.5, 49}, 0).y, 50);
  EXPECT_EQ(canvas_->rasterHost().rasterSnap({31.5, 20}, kRasterControl).x, 31.5);
  // The press at (31, 1) is within reach of both the guide and the top edge, so the selection
  // starts at (30, 0).
  drag("marqueerect", {31, 1}, {60, 20});
  EXPECT_EQ(doc().selection_bounds().left, 30);
  EXPECT_EQ(doc().selection_bounds().top, 0);
  // The box and line tools snap their press and drags too; the straighten
  // line follows the pointer.
  struct Case {
    const char* tool;
    bool snaps;
  };
  for (const Case c : {Case{"bqgradient", true}, Case{"bqline", true}, Case{"bqrect", true}, Case{"bqcrop", true},
                       Case{"straighten", false}}) {
    canvas_->setActiveTool(c.tool);
    ASSERT_TRUE(canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(31, 10), 0))) << c.tool;
    // The drag ends 0.8 pixels above the bottom edge, so a snapping tool records 50 and the
    // straighten tool keeps 49.2. The press is one pixel from the guide and tests the other axis.
    canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(60, 49.2), 0));
    const RasterGestureRecord& record = canvas_->rasterHost().tools().record();
    EXPECT_EQ(record.rtDownX, c.snaps ? 30 : 31) << c.tool;
    EXPECT_EQ(record.rtCurY, c.snaps ? 50 : 49.2) << c.tool;
    // Cancelling instead of releasing keeps each tool from acting on the document, so the next one
    // starts from the same state.
    canvas_->rasterHost().rasterCancelGesture();
  }
}

}  // namespace

}  // namespace skiabridge
