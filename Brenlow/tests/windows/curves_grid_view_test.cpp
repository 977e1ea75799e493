// The curve editor grid: loading, level mapping, knot gestures with the
// removal rim, the pencil, and what it paints.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/tests/list_view_fixtures.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoCurvesSkiaGridView.h"

namespace brenlow {
namespace {

// Feeds made-up pointer events straight to the grid view and records its callbacks as text, so a
// gesture is checked as an ordered list of calls. Each test begins with a new fixture holding
// three knots, and reloads with setKnots where it needs other data or the pencil. Pointer
// positions come either from levels, through the view's own mapping, or from raw view coordinates
// where the point lies outside the grid. The pencil's table is kept apart from the call list, with
// a count of how often it was sent.
class CurvesGrid : public ::testing::Test {
 protected:
  // Both sides come to 297: 33 + 255 + 9 across and 9 + 255 + 10 + 14 + 9 down. The 10 and 14
  // below the grid are the gap and the height of the input ramp.
  CurvesGrid() {
    // 9 + 14 + 10 = 33 to the grid; a 255-point square grid.
    view_.resize(33 + 255 + 9, 9 + 255 + 10 + 14 + 9);
    view_.onBeginEdit = [this] { calls_.push_back("begin"); };
    view_.onSelect = [this](std::int64_t k) { calls_.push_back("select " + std::to_string(k)); };
    // Answers 1 for every add and does not load a new knot list, so the tests check what the view
    // asked for and not a resulting curve.
    view_.onAdd = [this](std::int64_t i, std::int64_t o) {
      calls_.push_back("add " + std::to_string(i) + "," + std::to_string(o));
      return std::int64_t(1);
    };
    view_.onMove = [this](std::int64_t k, std::int64_t i, std::int64_t o) {
      calls_.push_back("move " + std::to_string(k) + " " + std::to_string(i) + "," + std::to_string(o));
      return k;
    };
    view_.onRemove = [this](std::int64_t k) { calls_.push_back("remove " + std::to_string(k)); };
    view_.onPencil = [this](const std::vector<std::uint8_t>& t) { pencil_ = t; ++pencilCalls_; };
    // The last argument picks the tool: 0 here for the curve, 1 in the pencil test.
    view_.setKnots({0, 128, 255}, {0, 100, 255}, {}, {}, {}, -1, 0);
  }

  // Levels outside 0 to 255 are allowed, which is how the gesture cases reach the rim around the
  // grid.
  ListPointer at(std::int64_t input, std::int64_t output, int clicks = 1, bool command = false) {
    double x = 0, y = 0;
    view_.positionOf(input, output, &x, &y);
    ListPointer p;
    p.x = x;
    p.y = y;
    p.clickCount = clicks;
    p.command = command;
    return p;
  }
  ListPointer point(double x, double y) {
    ListPointer p;
    p.x = x;
    p.y = y;
    return p;
  }

  // Members are built in the order they are declared, so this must stay above view_: the Qt
  // application has to exist before the view does.
  bool app_ = (ensure_qt_test_application(), true);
  WexoCurvesSkiaGridView view_;
  std::vector<std::string> calls_;
  std::vector<std::uint8_t> pencil_;
  int pencilCalls_ = 0;
};

TEST_F(CurvesGrid, loader_clamps_and_completes_what_it_is_given) {
  // Three inputs but two outputs leave two knots, with -5 and 300 clamped to 0 and 255. The short
  // table is clamped to 255, 0, 5 and filled up, the before-table is one entry short, and the
  // histogram is padded with zeros.
  view_.setKnots({-5, 300, 7}, {10, 20}, {300, -1, 5}, std::vector<std::int64_t>(255, 3), {1, 2}, 1, 0);
  EXPECT_EQ(view_.knotsX(), (std::vector<std::int32_t>{0, 255}));
  EXPECT_EQ(view_.table()[0], 255);
  EXPECT_EQ(view_.table()[1], 0);
  EXPECT_EQ(view_.table()[2], 5);
  EXPECT_EQ(view_.table()[200], 200) << "completed with the identity";
  EXPECT_TRUE(view_.beforeTable().empty()) << "a before-table must have 256 entries";
  ASSERT_EQ(view_.histogram().size(), 256u);
  EXPECT_EQ(view_.histogram()[1], 2u);
  EXPECT_EQ(view_.histogram()[2], 0u);
}

TEST_F(CurvesGrid, geometry_maps_points_to_levels) {
  EXPECT_EQ(view_.gridRect(), (PanelRect{33, 9, 255, 255}));
  view_.setOutputRampHidden(true);
  // Without the output ramp its 14 points and the gap of 10 go, so the grid starts at 33 - 24 = 9.
  EXPECT_EQ(view_.gridRect().x, 9);
  view_.setOutputRampHidden(false);
  std::int64_t input = 0, output = 0;
  // The point lies 10.5 right of the grid's left edge and 20.5 above its bottom, and both halves
  // round up, to 11 and 21.
  view_.levelsAt(33 + 10.5, 9 + 255 - 20.5, &input, &output);
  EXPECT_EQ(input, 11);
  EXPECT_EQ(output, 21);
  // Input is not clamped: 0 - 33 gives -33. Output is: 264 + 100 would be 364 and stops at 255.
  view_.levelsAt(0, -100, &input, &output);
  EXPECT_EQ(input, -33);
  EXPECT_EQ(output, 255);
  // The rim is 16 wide and includes its outer edge, corners too; half a point further is outside.
  EXPECT_TRUE(view_.pointInsideRemovalRim(33 - 16, 9 - 16));
  EXPECT_FALSE(view_.pointInsideRemovalRim(33 - 16.5, 100));
}

TEST_F(CurvesGrid, curve_tool_gestures) {
  struct Case {
    ListPointer press;
    std::vector<std::string> calls;
  };
  // A double click or a command click on a knot asks for its removal, but a command click on an
  // end knot does nothing, not even begin. Away from the knots a press adds one up to 4 levels
  // outside the grid: 259 and -4 still count, 260 does not, and the levels are passed on
  // unclamped.
  const Case cases[] = {
      {at(128, 100), {"begin", "select 1"}},
      {at(128, 100, 2), {"begin", "remove 1"}},
      {at(0, 0, 2), {"begin", "remove 0"}},
      {at(128, 100, 1, true), {"begin", "remove 1"}},
      {at(0, 0, 1, true), {}},
      {at(60, 200), {"begin", "add 60,200"}},
      {at(259, 200), {"begin", "add 259,200"}},
      {at(260, 200), {}},
      {at(-4, 10), {"begin", "add -4,10"}},
  };
  for (const Case& c : cases) {
    calls_.clear();
    view_.mouseDownAt(c.press);
    view_.mouseUpAt(c.press);
    EXPECT_EQ(calls_, c.calls);
  }
}

TEST_F(CurvesGrid, interior_knots_leave_past_the_rim_and_come_back_as_new_knots) {
  view_.mouseDownAt(at(128, 100));
  view_.mouseDraggedAt(at(130, 110));
  // The grid's bottom edge is at 264, so this point is 17 below it, one past the rim.
  view_.mouseDraggedAt(point(33 + 100, 9 + 255 + 17));
  EXPECT_TRUE(view_.dragRemoved());
  // Still outside with the knot already removed, so this drag must add no call. The next one is
  // back inside at input 133 - 33 = 100 and output 264 - 259 = 5, and asks for a new knot there.
  view_.mouseDraggedAt(point(33 + 100, 9 + 255 + 18));
  view_.mouseDraggedAt(point(33 + 100, 9 + 250));
  view_.mouseUpAt(point(0, 0));
  EXPECT_EQ(calls_, (std::vector<std::string>{"begin", "select 1", "move 1 130,110", "remove 1", "add 100,5"}));
  calls_.clear();
  // End knots never leave.
  view_.mouseDownAt(at(255, 255));
  // Far outside, yet reported as a move: input 1000 - 33 = 967 goes out unclamped, while output is
  // held at 255.
  view_.mouseDraggedAt(point(1000, -500));
  view_.mouseUpAt(point(0, 0));
  EXPECT_EQ(calls_, (std::vector<std::string>{"begin", "select 2", "move 2 967,255"}));
}

TEST_F(CurvesGrid, pencil_fills_every_entry_between_samples) {
  view_.setKnots({0, 255}, {0, 255}, {}, {}, {}, -1, 1);
  view_.mouseDownAt(at(10, 20));
  view_.mouseDraggedAt(at(200, 210));
  // The stroke rises one level per entry, so entry 105 gets 20 + 95 = 115.
  EXPECT_EQ(pencil_[10], 20);
  EXPECT_EQ(pencil_[105], 115);
  EXPECT_EQ(pencil_[200], 210);
  EXPECT_EQ(pencil_[9], 9) << "entries outside the stroke keep the table";
  // Backwards and past the left edge.
  view_.mouseDraggedAt(point(0, 9 + 255));
  // The drag ended at input -33, which counts as 0 before the line is drawn. A line to -33 itself
  // would leave about 30 in this entry.
  EXPECT_EQ(pencil_[0], 0);
  int before = pencilCalls_;
  view_.mouseUpAt(point(0, 0));
  // The release sends the table once more and ends the stroke.
  EXPECT_EQ(pencilCalls_, before + 1);
  view_.pencilSample(5, 5);
  EXPECT_EQ(pencilCalls_, before + 1) << "no stroke, no sample";
}

TEST_F(CurvesGrid, paints_histogram_curve_and_ramps) {
  std::vector<std::uint64_t> histogram(256, 0);
  histogram[10] = 1000000;
  histogram[200] = 10;
  histogram[201] = 10;
  view_.setKnots({0, 255}, {0, 255}, {}, {}, histogram, 0, 0);
  // The ramps must stay black to white in both colour schemes.
  for (const PanelColours& colours : {testing::lightColours(), testing::darkColours()}) {
    PanelSurface surface(view_.width(), view_.height(), 1);
    view_.paintGrid(surface.cr(), colours);
    // The spike reaches the full bar height; the ramp runs black to white.
    EXPECT_NE(surface.pixel(33 + 10, 20), surface.pixel(33 + 50, 20));
    // One point in from the ramp's left end and halfway down its 14 points; the right sample is
    // two points from the other end.
    std::uint32_t left = surface.pixel(34, 9 + 255 + 10 + 7);
    std::uint32_t right = surface.pixel(33 + 253, 9 + 255 + 10 + 7);
    EXPECT_LT(left & 0xFF, 0x10u);
    EXPECT_GT(right & 0xFF, 0xF0u);
    EXPECT_GT(surface.pixel(12, 12) & 0xFF, 0xF0u) << "output ramp is white at the top";
  }
}

}  // namespace
}  // namespace brenlow
