// The move and resize drags on their own: the hold, the measurements and
// the end of a drag.
#include <gtest/gtest.h>

#include <chrono>

#include "SkiaBridge/canvas-tools/move_tool.h"
#include "SkiaBridge/canvas-tools/resize_tool.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"
#include "platform/timer.h"

namespace skiabridge {

using testing::FakeToolCanvas;

// Runs the move and resize drags by themselves and then through the select tool that owns both. A
// press starts a drag and a half-second hold timer, driven here by a manual clock; a hold that
// arms makes the drag live, while moving first leaves it unarmed. A release, end or cancel clears
// the drag's state, so the next press starts afresh.
TEST(MoveTool, a_drag_shows_the_moved_ink_box_and_its_end_leaves_nothing_behind) {
  FakeToolCanvas canvas;
  canvas.inkBox = {10, 20, 30, 25};
  MoveTool move(canvas);
  EXPECT_FALSE(move.cancel());
  EXPECT_EQ(canvas.previewClears, 0) << "no drag, nothing to drop";
  move.pointerDown(FakeToolCanvas::at(15, 22));
  EXPECT_TRUE(move.pending());
  EXPECT_FALSE(move.selectionDrag().moved);
  move.setDragMoved(true, {5, -2});
  const SelectionDrag drag = move.selectionDrag();
  EXPECT_TRUE(drag.moved);
  EXPECT_EQ(drag.offset, (WexoPoint{5, -2}));
  ASSERT_EQ(canvas.measurements.size(), 1u);
  // The ink box is given as two corners and reported as position and size after a leading active
  // flag: (10 + 5, 20 - 2), then 30 - 10 = 20 wide and 25 - 20 = 5 high.
  EXPECT_EQ(canvas.measurements[0], (std::vector<double>{1, 15, 18, 20, 5}));
  // Emptying the canvas's box in mid-drag would upset the measurements if the tool read it again;
  // the count of reads confirms that it keeps the first one.
  canvas.inkBox = {};
  move.setDragMoved(true, {6, -2});
  EXPECT_EQ(canvas.inkBoxReads, 1) << "the box of the drag's start serves the whole drag";
  move.pointerUp(FakeToolCanvas::at(21, 20));
  EXPECT_FALSE(move.pending());
  EXPECT_FALSE(move.selectionDrag().moved);
  EXPECT_EQ(move.selectionDrag().offset, (WexoPoint{0, 0}));
  EXPECT_FALSE(canvas.live.active());
  EXPECT_EQ(canvas.previewClears, 2) << "the press and the end drop the move pictures";
  move.pointerDown(FakeToolCanvas::at(15, 22));
  move.setDragMoved(true, {1, 1});
  EXPECT_EQ(canvas.inkBoxReads, 2) << "a new drag reads the box anew";
}

// Arming needs the button still down, the canvas attached and no movement since the press. Missing
// one of them is enough to leave the drag unarmed when the time is up.
TEST(MoveTool, a_hold_arms_only_while_the_press_holds_still) {
  platform::ManualTimerClock clock;
  FakeToolCanvas canvas;
  MoveTool move(canvas);
  struct Case {
    const char* what;
    bool buttonDown;
    bool attached;
    bool movedFirst;
    bool armed;
  };
  const Case cases[] = {
      {"held still", true, true, false, true},
      {"button released", false, true, false, false},
      {"canvas detached", true, false, false, false},
      {"moved before the half second", true, true, true, false},
  };
  for (const Case& c : cases) {
    canvas.buttonDown = c.buttonDown;
    canvas.attached = c.attached;
    move.pointerDown(FakeToolCanvas::at(40, 40));
    if (c.movedFirst) move.setDragMoved(true, {10, 0});
    // Stopping at 499 ms and then adding one more pins the limit at exactly 500 ms.
    clock.advance(std::chrono::milliseconds(499));
    EXPECT_FALSE(move.holdArmed()) << c.what;
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(move.holdArmed(), c.armed) << c.what;
    EXPECT_EQ(move.dragIsLive(), c.armed) << c.what;
    EXPECT_EQ(move.selectionDrag().holdArmed, c.armed) << c.what;
    // One move tool serves all the cases, so the drag has to end here or an armed hold would leak
    // into the next case.
    move.end();
  }
  // No press or hold is running at this point, so the pictures alone make the drag live.
  canvas.allImages = true;
  EXPECT_TRUE(move.dragIsLive()) << "pictures move live at once";
}

TEST(ResizeTool, a_hold_makes_the_resize_live_and_a_release_ends_it) {
  platform::ManualTimerClock clock;
  FakeToolCanvas canvas;
  ResizeTool resize(canvas);
  EXPECT_FALSE(resize.dragIsLive());
  resize.pointerDown(FakeToolCanvas::at(40, 40));
  EXPECT_TRUE(resize.resizing());
  clock.advance(std::chrono::milliseconds(500));
  EXPECT_TRUE(resize.holdArmed());
  EXPECT_TRUE(resize.dragIsLive());
  // The box is published by hand, because a resize without a pointer drag is not what this step is
  // about; the release has to end it.
  canvas.live.publish({0, 0, 10, 10}, 0, false);
  resize.pointerUp(FakeToolCanvas::at(40, 40));
  EXPECT_FALSE(resize.resizing());
  EXPECT_FALSE(resize.holdArmed());
  EXPECT_FALSE(canvas.live.active());
  // The drag that follows the hold stays live, and a move before the half
  // second leaves it a ghost.
  resize.pointerDown(FakeToolCanvas::at(40, 40));
  clock.advance(std::chrono::milliseconds(500));
  resize.pointerDragged(FakeToolCanvas::at(60, 40));
  EXPECT_TRUE(resize.holdArmed());
  EXPECT_TRUE(resize.dragIsLive());
  resize.pointerUp(FakeToolCanvas::at(60, 40));
  resize.pointerDown(FakeToolCanvas::at(40, 40));
  // Here the move comes before the half second is over, so the time running out afterwards no
  // longer arms the hold.
  resize.pointerDragged(FakeToolCanvas::at(60, 40));
  clock.advance(std::chrono::milliseconds(500));
  EXPECT_FALSE(resize.holdArmed());
  resize.pointerUp(FakeToolCanvas::at(60, 40));
  resize.pointerDown(FakeToolCanvas::at(40, 40));
  // Calling the timer's handler directly gives it a pointer position of its own: (45, 40) against
  // the press at (40, 40), too far off to count as holding still.
  resize.holdTimeUp({45, 40});
  EXPECT_FALSE(resize.holdArmed()) << "five view points off the press";
  // The cancel returns false and still ends the resize, so its result must not be read as whether
  // a drag was dropped.
  EXPECT_FALSE(resize.cancel());
  EXPECT_FALSE(resize.resizing());
}

TEST(SelectTool, a_release_ends_its_drags_and_another_tool_drops_them) {
  FakeToolCanvas canvas;
  canvas.inkBox = {0, 0, 10, 10};
  SelectTool select(canvas);
  // With neither drag running, the release must not ask for a redraw.
  select.pointerUp(FakeToolCanvas::at(0, 0));
  EXPECT_EQ(canvas.renders, 0) << "a release without a drag changes nothing";
  select.move().pointerDown(FakeToolCanvas::at(5, 5));
  select.move().setDragMoved(true, {3, 0});
  EXPECT_TRUE(select.selectionDrag().moved);
  select.pointerUp(FakeToolCanvas::at(8, 5));
  EXPECT_FALSE(select.move().pending());
  EXPECT_FALSE(select.selectionDrag().moved);
  select.resize().pointerDown(FakeToolCanvas::at(10, 10));
  select.pointerUp(FakeToolCanvas::at(12, 12));
  EXPECT_FALSE(select.resize().resizing());
  // Both drags are started together so that a single cancel has to clear the two of them.
  select.move().pointerDown(FakeToolCanvas::at(5, 5));
  select.move().setDragMoved(true, {3, 0});
  select.resize().pointerDown(FakeToolCanvas::at(10, 10));
  EXPECT_FALSE(select.cancel()) << "no marquee shown";
  EXPECT_FALSE(select.move().pending());
  EXPECT_FALSE(select.resize().resizing());
  EXPECT_FALSE(canvas.live.active());
}

}  // namespace skiabridge
