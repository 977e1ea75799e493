// The stop bar's gesture: end snapping, the 11-point hit test, the removal
// zone, adding by double-click and opening a stop's colour.
#include "Brenlow/models/gradients/WexoGradientBarGesture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenlow {

namespace {

// A 214-point view: the bar runs from x 7 over 200 points.
struct Bar {
  WexoGradientBarGesture gesture;
  std::vector<std::string> log;
  int added = 0;
  // The callbacks capture this, so a Bar has to stay where it was built; a copy's gesture would
  // still log to and edit the first one.
  explicit Bar(std::vector<WexoGradientBarStop> stops) {
    gesture.geometry.viewWidth = 214;
    gesture.stops = std::move(stops);
    gesture.callbacks.onPress = [this](const std::string& id) { log.push_back("press " + id); };
    // The offset is written back into gesture.stops, so a later hit test finds the marker where
    // the drag left it.
    gesture.callbacks.onMove = [this](const std::string& id, double t) {
      log.push_back("move " + id + " " + std::to_string(t));
      for (auto& s : gesture.stops) {
        if (s.id == id) s.offset = t;
      }
    };
    gesture.callbacks.onEnd = [this](const std::string& id, bool moved, bool removed) {
      log.push_back("end " + id + (moved ? " moved" : "") + (removed ? " removed" : ""));
    };
    // The returned id is what lets the same press carry on as a drag of the new stop. The stop is
    // stored under that id first, so onMove can find it.
    gesture.callbacks.onAdd = [this](double t) -> std::optional<std::string> {
      const std::string id = "n" + std::to_string(++added);
      gesture.stops.push_back({id, t});
      log.push_back("add " + std::to_string(t));
      return id;
    };
    gesture.callbacks.onEditColor = [this](const std::string& id) { log.push_back("colour " + id); };
  }
};

TEST(GradientBarGestureTest, OffsetsSnapToTheEndsAndHitsReachElevenPoints) {
  WexoGradientBarGeometry g{214};
  struct Case {
    double x;
    double offset;
  };
  // Unsnapped offsets are (x - 7) / 200. At 9.9 that is 0.0145, which snaps to 0, while 10.1 gives
  // 0.0155 and stays; 204.2 gives 0.986 and snaps to 1. Points outside the bar clamp to its ends.
  for (const Case& c : std::vector<Case>{{7, 0}, {9.9, 0}, {10.1, 0.0155}, {107, 0.5}, {200, 0.965}, {204.2, 1}, {300, 1}, {-5, 0}}) {
    EXPECT_NEAR(g.offsetAt(c.x), c.offset, 1e-9) << c.x;
  }
  EXPECT_EQ(WexoGradientBarGeometry{10}.barWidth(), 1) << "a tiny view keeps a bar of 1";

  Bar bar({{"a", 0.5}, {"b", 0.5}, {"c", 1}});
  EXPECT_EQ(bar.gesture.hitTest(107 + 11), "a") << "the earlier of two stops at one place";
  EXPECT_EQ(bar.gesture.hitTest(107 - 12), std::nullopt);
  bar.gesture.press(107 - 12, false);
  EXPECT_TRUE(bar.log.empty()) << "a single click beside every marker reports nothing";
}

TEST(GradientBarGestureTest, DraggingDownRemovesOnlyWithMoreThanTwoStops) {
  Bar three({{"a", 0}, {"b", 0.5}, {"c", 1}});
  three.gesture.press(107, false);
  // The pointer is low enough for removal and has also gone from 0.5 to 0.55 along the bar, so the
  // end reports both flags.
  three.gesture.drag(117, 26 + 30);
  EXPECT_EQ(three.gesture.pendingDelete(), "b");
  three.gesture.release();
  EXPECT_EQ(three.log.back(), "end b moved removed");

  Bar back({{"a", 0}, {"b", 0.5}, {"c", 1}});
  back.gesture.press(107, false);
  // x stays at 107, the marker's own place, so only the height changes and the end can report
  // neither moved nor removed.
  back.gesture.drag(107, 26 + 30);
  back.gesture.drag(107, 10);
  EXPECT_EQ(back.gesture.pendingDelete(), std::nullopt);
  back.gesture.release();
  EXPECT_EQ(back.log.back(), "end b") << "back up before the release keeps it, unmoved";

  Bar two({{"a", 0}, {"b", 1}});
  two.gesture.press(207, false);
  // The same depth that marks a stop for removal above marks nothing here, because a gradient
  // keeps at least two stops; the sideways move still counts.
  two.gesture.drag(150, 26 + 30);
  EXPECT_EQ(two.gesture.pendingDelete(), std::nullopt);
  two.gesture.release();
  EXPECT_EQ(two.log.back(), "end b moved");
}

TEST(GradientBarGestureTest, DoubleClicksAddOnTheBarAndOpenAMarkersColour) {
  Bar bar({{"a", 0}, {"b", 1}});
  bar.gesture.press(57, true);
  // The double-click at 57 adds at (57 - 7) / 200 = 0.25, and dragging on to 67 takes the new stop
  // to 0.3 without a second press.
  bar.gesture.drag(67, 5);
  bar.gesture.release();
  EXPECT_EQ(bar.log, (std::vector<std::string>{"add 0.250000", "press n1", "move n1 0.300000", "end n1 moved"}));

  bar.log.clear();
  bar.gesture.press(7, true);
  bar.gesture.release();
  EXPECT_EQ(bar.log, (std::vector<std::string>{"press a", "end a", "colour a"}));

  bar.log.clear();
  bar.gesture.press(7, true);
  bar.gesture.drag(30, 5);
  bar.gesture.release();
  EXPECT_EQ(bar.log.back(), "end a moved") << "a double-click that drags opens nothing";
  // The drag left a at x 30, so this press picks it up there. No release follows, and the press on
  // b at 207 has to close it first.
  bar.gesture.press(30, false);
  bar.gesture.press(207, false);
  EXPECT_EQ(bar.log[bar.log.size() - 2], "end a") << "an unended press ends before the next";
}

}  // namespace

}  // namespace brenlow
