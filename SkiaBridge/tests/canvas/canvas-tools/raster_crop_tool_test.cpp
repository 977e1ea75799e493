// The crop and straighten tools: ratios, a new box kept on the page, a
// click inside committing and a drag inside moving, Shift-rotation in 15°
// steps shrinking the box onto the image with the document turned under
// it, a turned crop as one step undone byte for byte, and the straighten
// correction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_crop_tool.h"
#include "SkiaBridge/canvas-tools/raster_keys.h"
#include "SkiaBridge/canvas-tools/raster_straighten_tool.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/tests/canvas/canvas-tools/raster_tools_fixture.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

using photodoc::testing::DocumentState;

// Text that gives no usable ratio reads as 0, the same value as "free": a zero or negative part, a
// third part and plain letters all end there. "orig" divides the page's own sides, here 100 / 50 =
// 2.
TEST(RasterCropRatio, reads_free_orig_and_w_h) {
  struct Case {
    const char* text;
    double ratio;
  };
  const Case cases[] = {{"free", 0},  {"16:9", 16.0 / 9}, {"orig", 2},    {"3:0", 0},
                        {"abc", 0},   {"1:2:3", 0},       {"-4:3", 0},    {"1.5:1", 1.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(raster_crop_ratio(c.text, 100, 50), c.ratio) << c.text;
  // A page without height would make "orig" divide by zero, so the expected answer is 0, meaning
  // no fixed ratio.
  EXPECT_EQ(raster_crop_ratio("orig", 100, 0), 0);
}

TEST(RasterCropRect, grows_to_the_ratio_and_stays_on_the_page) {
  struct Case {
    const char* name;
    WexoPoint down, cur;
    double ratio, pageW, pageH;
    std::uint64_t now;
    WexoDivuzRect expected;
  };
  // With a ratio the short side grows to fit: 160 wide at 16:9 needs 160 × 9 / 16 = 90 high. A
  // page 45 high cannot hold that, so the height stops at 45 and the width follows, 45 × 16 / 9 =
  // 80. Without a ratio the pointer is just clamped, so x = 300 becomes 100 and the width 90. With
  // Option the press is the centre, and (10, 5) of travel gives a 20 × 10 box.
  const Case cases[] = {
      {"16:9 on 160 × 10 grows", {0, 0}, {160, 10}, 16.0 / 9, 1000, 1000, 0, {0, 0, 160, 90}},
      {"and shrinks on a low page", {0, 0}, {160, 10}, 16.0 / 9, 1000, 45, 0, {0, 0, 80, 45}},
      {"free: each side on its own", {10, 10}, {300, 30}, 0, 100, 50, 0, {10, 10, 90, 20}},
      {"from outside the page", {-20, -5}, {30, 20}, 0, 100, 50, 0, {0, 0, 30, 20}},
      {"Shift squares", {10, 10}, {30, 15}, 0, 100, 50, kRasterShift, {10, 10, 20, 20}},
      {"Option centres", {50, 25}, {60, 30}, 0, 100, 50, kRasterOption, {40, 20, 20, 10}},
  };
  for (const Case& c : cases) {
    RasterGestureRecord record;
    // The record is filled by hand, press point through begin and pointer through rtCurX and
    // rtCurY, so the geometry is tested in page units without a canvas or a view.
    record.begin(kRasterCrop, c.down, {}, 0);
    record.rtCurX = c.cur.x;
    record.rtCurY = c.cur.y;
    const WexoDivuzRect r = raster_crop_rect_from_drag(record, c.now, c.ratio, c.pageW, c.pageH);
    EXPECT_NEAR(r.x, c.expected.x, 1e-9) << c.name;
    EXPECT_NEAR(r.y, c.expected.y, 1e-9) << c.name;
    EXPECT_NEAR(r.width, c.expected.width, 1e-9) << c.name;
    EXPECT_NEAR(r.height, c.expected.height, 1e-9) << c.name;
  }
}

// The line goes to whichever axis is nearer, so the correction stays within 45° either way: 80°
// needs 10 more to be plumb, 3° needs 3 less to be level. The tie at 45° goes to level, hence −45.
TEST(RasterStraighten, turns_the_line_level_or_plumb) {
  struct Case {
    double degrees;
    double length;
    double correction;  // NaN: nothing
  };
  // The 170° line points left, and its direction does not count: it is 10° short of level, and the
  // expected sum works out to 10. The last two cases expect no correction, one for an angle of
  // 0.03° and one for a line half a pixel long.
  const Case cases[] = {{3, 50, -3}, {80, 50, 10}, {45, 50, -45}, {-30, 50, 30}, {170, 50, -170 + 180 - 0 - 0},
                        {0.03, 50, NAN}, {10, 0.5, NAN}};
  for (const Case& c : cases) {
    const double a = c.degrees * M_PI / 180;
    const std::optional<double> got =
        raster_straighten_correction(5, 5, 5 + c.length * std::cos(a), 5 + c.length * std::sin(a));
    // NaN never compares equal to itself, so the "nothing" cases must be recognised with isnan
    // rather than by comparison.
    if (std::isnan(c.correction)) {
      EXPECT_FALSE(got) << c.degrees;
    } else {
      ASSERT_TRUE(got) << c.degrees;
      EXPECT_NEAR(*got, c.correction, 1e-9) << c.degrees;
    }
  }
}

class RasterCropToolTest : public RasterToolsTest {
 protected:
  void SetUp() override {
    RasterToolsTest::SetUp();
    // The ratio lives in the shared defaults and outlasts a test. Left over from another one, it
    // would reshape the free boxes these tests drag.
    platform::UserDefaults::shared().remove("bq.tool.crop.ratio");
  }
  // This is the live tool, so each call sees the state after the latest gesture. A test that needs
  // the box after a commit has to copy it beforehand.
  const RasterCropTool& crop() { return canvas_->rasterHost().tools().crop(); }
  // A rotation drag around the box centre from 0° to `degrees` by way of
  // 30°; the pointer's view points are fixed before the press, since the
  // view turns with the box.
  void turn(WexoPoint centre, double radius, std::vector<double> degrees, std::uint64_t flags = 0) {
    canvas_->setActiveTool("bqcrop");
    std::vector<WexoPoint> points;
    for (const double d : degrees) {
      const double a = d * M_PI / 180;
      points.push_back(view(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)));
    }
    // The press lies at 0°, straight right of the centre. The radius must reach past the box,
    // because a press inside would move the box instead of turning it.
    const WexoPoint start = view(centre.x + radius, centre.y);
    // The press carries no modifiers; the flags come with the drags and the release, as when Shift
    // goes down after the turn has begun.
    canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(start, 0, 1));
    for (const WexoPoint& p : points) canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(p, flags));
    // The release repeats the last drag point, so it adds no turn of its own. The list of degrees
    // must not be empty, since back() on an empty vector is undefined.
    canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(points.back(), flags));
  }
};

TEST_F(RasterCropToolTest, a_click_inside_commits_and_a_drag_inside_moves) {
  drag("bqcrop", {10, 10}, {40, 30});
  ASSERT_TRUE(crop().armed());
  EXPECT_EQ(doc().width, 100) << "nothing cropped yet";
  // This press falls inside the armed box, so the drag shifts it by (10, 5): the left edge goes
  // from 10 to 20 and the top from 10 to 15, with the size kept at 30 × 20.
  drag("bqcrop", {20, 20}, {30, 25});
  ASSERT_TRUE(crop().armed());
  EXPECT_DOUBLE_EQ(crop().box().left, 20);
  EXPECT_DOUBLE_EQ(crop().box().top, 15);
  // Taken after the move and just before the commit, so it is the state that undoing the crop has
  // to bring back.
  const std::string before = DocumentState::of(doc());
  // The moved box spans 20…50 by 15…35, which makes (35, 25) its centre.
  click("bqcrop", {35, 25});
  EXPECT_FALSE(crop().armed());
  EXPECT_EQ(doc().width, 30);
  EXPECT_EQ(doc().height, 20);
  EXPECT_EQ(model_->undoLabel(), "Crop");
  expectUndoRedoIdentical(before);
  click("bqcrop", {5, 5});
  EXPECT_FALSE(crop().armed()) << "a click without a box arms none";
}

TEST_F(RasterCropToolTest, shift_rotation_snaps_shrinks_onto_the_image_and_rotates_then_crops) {
  // The box covers the whole page, so turning it by any real angle pushes corners off the image
  // and forces it to shrink.
  drag("bqcrop", {0, 0}, {100, 50});
  ASSERT_TRUE(crop().armed());
  // Outside the box rotates; sweep about −40° around the centre (50, 25).
  turn({50, 25}, 60, {-10, -20, -30, -40}, kRasterShift);
  // A sweep of 40° lies between the steps 30 and 45 and is nearer to 45.
  EXPECT_DOUBLE_EQ(crop().box().degrees, 45) << "the box turns against the pointer, in 15° steps";
  cairo_matrix_t turned;
  EXPECT_TRUE(canvas_->rasterHost().tools().cropViewRotation(&turned)) << "the document turns under the box";
  WexoPoint corner[4];
  raster_box_corners(crop().box(), corner, nullptr);
  // All four corners are held to the 100 × 50 page, since a turned box can leave it at one corner
  // alone. The small slack absorbs rounding in the sines and cosines.
  for (const WexoPoint& c : corner) {
    EXPECT_GE(c.x, -1e-6);
    EXPECT_LE(c.x, 100 + 1e-6);
    EXPECT_GE(c.y, -1e-6);
    EXPECT_LE(c.y, 50 + 1e-6);
  }
  EXPECT_LT(crop().box().right - crop().box().left, 100) << "shrunk onto the image";
  // A copy, because the commit below ends the crop and the sizes are compared with the box
  // afterwards.
  const RasterTransformBox box = crop().box();
  const std::string before = DocumentState::of(doc());
  ASSERT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::returnKey, "", 0, 0));
  EXPECT_FALSE(canvas_->rasterHost().tools().cropViewRotation(nullptr));
  EXPECT_EQ(model_->historyLabels(), (std::vector<std::string>{"Rotate", "Crop"})) << "a turn, then a crop";
  // The box has fractional sides while the document has whole pixels, so a difference of up to one
  // pixel is accepted.
  EXPECT_NEAR(doc().width, box.right - box.left, 1);
  EXPECT_NEAR(doc().height, box.bottom - box.top, 1);
  ASSERT_TRUE(model_->undo());
  // The first undo takes back the crop alone. A 100 × 50 page turned by 45° needs about (100 + 50)
  // × 0.707 = 106 pixels of width, hence more than 100.
  EXPECT_GT(doc().width, 100) << "the turned canvas";
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(DocumentState::of(doc()), before);
  // The message is evaluated only when the expectation fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(failures_.empty()) << failures_.front();
}

TEST_F(RasterCropToolTest, a_corner_keeps_the_ratio_and_a_tiny_angle_crops_unturned) {
  platform::UserDefaults::shared().set("bq.tool.crop.ratio", "2:1");
  // The drag is 20 wide and 2 high; at 2:1 the width wins and the height becomes 20 / 2 = 10,
  // which puts the bottom-right corner at (30, 20).
  drag("bqcrop", {10, 10}, {30, 12});
  ASSERT_TRUE(crop().armed());
  EXPECT_DOUBLE_EQ(crop().box().right - crop().box().left, 20);
  EXPECT_DOUBLE_EQ(crop().box().bottom - crop().box().top, 10);
  drag("bqcrop", {30, 20}, {50, 22});  // the bottom-right corner
  // Pulling the corner 20 to the right doubles the width to 40, and the height follows to 20
  // although the pointer went down by just 2. The box is now centred on (30, 20), the point the
  // turn and the click below use.
  EXPECT_DOUBLE_EQ(crop().box().right - crop().box().left, 40);
  EXPECT_DOUBLE_EQ(crop().box().bottom - crop().box().top, 20);
  platform::UserDefaults::shared().remove("bq.tool.crop.ratio");
  // Turned by 0.04° only: cropped without turning.
  turn({30, 20}, 60, {30, -0.04});
  ASSERT_NEAR(crop().box().degrees, 0.04, 1e-6);
  const RasterTransformBox box = crop().box();
  click("bqcrop", {30, 20});
  // Each edge is rounded on its own before subtracting, which can differ from rounding the width:
  // edges at 10.4 and 50.6 give 51 − 10 = 41, while the width of 40.2 would round to 40.
  EXPECT_EQ(doc().width, static_cast<int>(std::lround(box.right) - std::lround(box.left)));
  EXPECT_EQ(model_->undoLabel(), "Crop");
  // A crop with a real turn leaves two labels, "Rotate" and "Crop"; a single one shows that the
  // 0.04° was dropped.
  EXPECT_EQ(model_->historyLabels().size(), 1u) << "no turn";
}

TEST_F(RasterCropToolTest, straighten_turns_by_the_drawn_line_as_one_step) {
  const std::string before = DocumentState::of(doc());
  const double a = 3 * M_PI / 180;
  drag("straighten", {10, 20}, {10 + 60 * std::cos(a), 20 + 60 * std::sin(a)});
  EXPECT_EQ(model_->undoLabel(), "Straighten");
  EXPECT_LT(doc().width, 100) << "cropped to the level rectangle";
  expectUndoRedoIdentical(before);
  const std::string now = DocumentState::of(doc());
  drag("straighten", {10, 20}, {10.5, 20});  // under a pixel
  EXPECT_EQ(DocumentState::of(doc()), now);
}

TEST_F(RasterCropToolTest, the_cursor_turns_round_the_rotation_zone_and_a_point_pick_takes_over) {
  drag("bqcrop", {10, 10}, {40, 30});
  ASSERT_TRUE(crop().armed());
  struct Case {
    WexoPoint at;
    const char* expected;
  };
  // The box spans 10…40 by 10…30. Its inside and its corner both show the tool's cursor, and (80,
  // 45) lies in the rotation zone. The first point comes again last to show that the cursor
  // changes back after "rotate".
  const Case cases[] = {{{25, 20}, "tool-6"}, {{10, 10}, "tool-6"}, {{80, 45}, "rotate"}, {{25, 20}, "tool-6"}};
  for (const Case& c : cases) {
    canvas_->mouseMoved(view(c.at.x, c.at.y));
    EXPECT_EQ(canvas_->canvasCursor(), c.expected) << c.at.x << "," << c.at.y;
  }
  // While turning the box the pointer may cross inside: the cursor stays.
  canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(80, 45), 0, 1));
  canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(26, 21), 0));
  EXPECT_EQ(canvas_->rasterHost().tools().cursor(), "rotate");
  canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(26, 21), 0));
  canvas_->mouseMoved(view(25, 20));
  EXPECT_EQ(canvas_->canvasCursor(), "tool-6");

  canvas_->setActiveTool("bqbrush");
  // The pick handler overrides the brush's cursor for as long as it is set; passing null takes it
  // away, and the next mouse move shows the brush's own cursor again.
  ASSERT_TRUE(canvas_->divuzSetPointPickHandler([](std::int64_t, std::int64_t, std::uint64_t) {}));
  canvas_->mouseMoved(view(50, 20));
  EXPECT_EQ(canvas_->canvasCursor(), "eyedropper");
  canvas_->divuzSetPointPickHandler(nullptr);
  canvas_->mouseMoved(view(51, 20));
  EXPECT_EQ(canvas_->canvasCursor(), "tool-8");
}

}  // namespace

}  // namespace skiabridge
