// The develop panel's wheels, HSL graphs, lens rows, crop presets, header
// tools and eyes on a headless view: where they sit, what a press hits, and
// each gesture or button as one undo step undone exactly.
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskCropGeometry.h"
#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskPreviewCamera.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Checks the develop panel at three levels. The first tests call layout, hit, crop and control
// functions directly, with no view. The GradingPanel tests then drive a headless edit view through
// its pointer, taking positions from the current layout, and need the picture loaded and its
// preview developed before the first press. The last two open a real camera file and are skipped
// without one. Where undo is tested the pattern is to snapshot the develop state, act, read the
// undo label, undo and compare whole states, so a stray change to another control fails too.
HeskRawLayout shown_layout(double scroll = 0) {
  HeskRawLayoutInput in;
  in.width = 1200;
  in.height = 900;
  in.panelScroll = scroll;
  return HeskComputeRawLayout(in);
}

// QRectF's four-number constructor takes a width and a height. Going through two corner points
// lets the expected rectangles be written as edges.
QRectF ltrb(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

TEST(DevelopGradingLayout, wheels_and_graphs_follow_basic_and_their_presses_hit_in_order) {
  const HeskRawLayout L = shown_layout();
  // Basic ends at 596; Color Grading's wheels are 96 across in columns of 118.
  struct Place {
    const char* what;
    QRectF got, want;
  };
  // The numbers check one another. The upper wheels centre on x 995 and 1125, either side of the
  // panel's middle at 1060, where Global sits. Graphs run in two columns, so index 5 is the third
  // row's right one, 2 x 81 below the first: 974 + 162 = 1136.
  const Place places[] = {
      {"Color Grading follows Basic", L.sectionHeaders[kHeskColorGrading], ltrb(920, 596, 1200, 622)},
      {"its reset sits on the header", L.colorGradingReset, ltrb(1149.5, 600, 1167.5, 618)},
      {"Shadows centred in the left column", L.wheelRects[0], ltrb(947, 648, 1043, 744)},
      {"Highlights in the right column", L.wheelRects[1], ltrb(1077, 648, 1173, 744)},
      {"Global centred in the panel, lower", L.wheelRects[2], ltrb(1012, 798, 1108, 894)},
      {"a luminance bar 15 under its wheel", L.wheelLumaRects[0], ltrb(946, 759, 1044, 763)},
      {"HSL Curves after the wheels", L.sectionHeaders[kHeskHSLCurves], ltrb(920, 927, 1200, 953)},
      {"the first graph", L.hslGraphRects[0], ltrb(936, 974, 1055, 1032)},
      {"the sixth graph, two rows lower", L.hslGraphRects[5], ltrb(1065, 1136, 1184, 1194)},
      {"then the palette row", L.hslPaletteRow, ltrb(920, 1200, 1200, 1220)},
      {"Tone Curve after both", L.sectionHeaders[kHeskToneCurve], ltrb(920, 1228, 1200, 1254)},
      {"the header's crop tool", HeskHeaderToolRect(L, 1), ltrb(966, 28, 990, 48)},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    // QRectF compares with Qt's fuzzy tolerance, so a rounding difference in the last digits does
    // not fail a row.
    EXPECT_EQ(p.got, p.want);
  }

  const QRectF disc = L.wheelRects[0], bar = L.wheelLumaRects[0], graph = L.hslGraphRects[3];
  struct Press {
    const char* what;
    QPointF at;
    // 0 stands for no button, while no graph and no wheel are -1 because both are counted from 0.
    int small, hslRow, wheel;
    bool bar;
    int crop;
  };
  // The rows pin the slop of each target. Graph 3 starts at x 1065 and its left neighbour ends at
  // 1055, so a press at 1060 is 5 from both and must hit neither.
  const Press presses[] = {
      {"the wheel's centre", disc.center(), 0, -1, 0, false, 0},
      {"3 points beyond the rim is still the disc", disc.center() + QPointF(51, 0), 0, -1, 0, false, 0},
      {"under the bar's end, within 8", QPointF(bar.right() + 5, bar.bottom() + 7), 0, -1, 0, true, 0},
      {"a graph's corner, 4 outside", graph.topLeft() - QPointF(4, 4), 0, 3, -1, false, 0},
      {"5 outside a graph", graph.topLeft() - QPointF(5, 0), 0, -1, -1, false, 0},
      {"the grading reset, 2 outside", L.colorGradingReset.topLeft() - QPointF(2, 0), 105, -1, -1, false, 0},
      {"the HSL reset", L.hslReset.center(), 106, -1, -1, false, 0},
      {"the global grade's reset before the scope header", L.globalGradeReset.center(), 112, -1, -1, false, 0},
      {"the scope's eye", L.sectionEyes[kHeskVectorscope].center(), 38, -1, -1, false, 0},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(HeskHitSmallButton(L, p.at), p.small);
    EXPECT_EQ(HeskHitHSLRow(L, p.at), p.hslRow);
    const HeskWheelHit hit = HeskHitGradeWheel(L, p.at);
    EXPECT_EQ(hit.wheel, p.wheel);
    // The bar flag has a meaning only when a wheel was hit, so misses leave it unchecked.
    if (hit.wheel >= 0) {
      EXPECT_EQ(hit.bar, p.bar);
    }
  }
  // The crop buttons: Crop, Swap, then the presets, none with slop.
  const HeskRawLayout W = shown_layout(800);
  // Preset buttons answer 46 plus their index, so index 4 gives 50. Presets 0 to 8 take 46 to 54,
  // which leaves 55 and 56 for these two. 0 is a miss.
  EXPECT_EQ(HeskHitCropButton(W, W.cropButton.center()), 56);
  EXPECT_EQ(HeskHitCropButton(W, W.swapButton.center()), 55);
  EXPECT_EQ(HeskHitCropButton(W, W.cropPresetButtons[4].center()), 50);
  EXPECT_EQ(HeskHitCropButton(W, W.cropPresetButtons[4].topLeft() - QPointF(1, 0)), 0);
}

TEST(DevelopGradingControls, each_reset_box_puts_its_control_at_rest_as_one_step) {
  struct Case {
    const char* what;
    int code;
    std::function<void(HeskDevelopControls&)> prepare;
    std::function<bool(const HeskDevelopState&)> rest;
  };
  // Rest is the default state, which is not always zero or off: lensAuto rests on, lens
  // corrections rest off and the crop rests on preset 2. In the last case the frame is already
  // full, so the preset alone has to count as a change.
  const Case cases[] = {
      {"colour grading", 105,
       [](HeskDevelopControls& c) {
         // The list holds four x offsets, four y offsets, then the luminances, indexed by slot.
         // This sets x 0.3 on slot 0, x 0.2 on slot 3 and luminance 0.5 on slot 2.
         c.setColorWheelsValues({0.3f, 0, 0, 0.2f, 0, 0, 0, 0, 0, 0, 0.5f});
         // With the wheels also switched off, the reset has to bring back the switch as well as
         // the values.
         c.applySettings({{"cr.wheels", 0}});
       },
       [](const HeskDevelopState& s) { return s.wheelsEnabled && s.wheels == HeskDevelopState().wheels; }},
      {"HSL curves", 106,
       [](HeskDevelopControls& c) { c.setHSLCurvePoints({1, 0.3f, 0.8f}); },
       [](const HeskDevelopState& s) { return s.hslPoints.empty() && s.hslEnabled; }},
      {"the global grade keeps the other wheels", 112,
       [](HeskDevelopControls& c) { c.setColorWheelsValues({0.3f, 0, 0, 0.2f, 0, 0, 0, -0.4f}); },
       [](const HeskDevelopState& s) { return s.wheels[3] == 0 && s.wheels[7] == 0 && s.wheels[0] == 0.3f; }},
      {"lens corrections", 113, [](HeskDevelopControls& c) { c.pressButton(44); },
       [](const HeskDevelopState& s) { return !s.lensEnabled; }},
      {"a hand-chosen lens profile", 114,
       [](HeskDevelopControls& c) { c.applySettings({{"cr.lensAuto", 0}}); },
       [](const HeskDevelopState& s) { return s.lensAuto; }},
      {"a crop preset on the full frame", 115, [](HeskDevelopControls& c) { c.setCrop(0, 0, 1, 1, 5); },
       [](const HeskDevelopState& s) { return s.cropPreset == 2 && s.cropIsFullFrame(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HeskDevelopControls c;
    k.prepare(c);
    const HeskDevelopState before = c.state();
    // Without this a prepare step that did nothing would let the later checks pass on a control
    // already at rest.
    ASSERT_TRUE(c.changed(k.code));
    // The free function judges a bare state and must agree with the member call, both here and
    // after the reset.
    EXPECT_TRUE(HeskControlModified(before, k.code));
    // Records whether the preparation left something to undo, as 1 or 0 and not as a count. The
    // last check of the loop compares against it.
    const std::size_t steps = c.canUndo() ? 1 : 0;
    c.resetControl(k.code);
    EXPECT_TRUE(k.rest(c.state()));
    EXPECT_FALSE(c.changed(k.code));
    EXPECT_FALSE(HeskControlModified(c.state(), k.code));
    EXPECT_EQ(c.undoLabel(), "Reset");
    c.undo();
    EXPECT_EQ(c.state(), before);
    // A second reset of a control at rest adds no step.
    c.redo();
    c.resetControl(k.code);
    // One undo must reach the prepared state. Had the second reset pushed a step of its own, this
    // would stop at the rest state instead.
    c.undo();
    EXPECT_EQ(c.state(), before);
    EXPECT_EQ(c.canUndo(), steps == 1);
  }
}

TEST(DevelopGradingControls, hsl_lists_split_by_their_counts_and_wheel_offsets_stay_on_the_unit_circle) {
  struct Split {
    const char* what;
    // A flat list in which each curve is a point count followed by that many x, y pairs.
    std::vector<float> points;
    std::array<std::size_t, 6> counts;
  };
  // In the third row the count asks for 5 pairs but three numbers remain: one pair is read and the
  // odd 0.3 is dropped. In the fourth, -3 uses up just its own place, so the next number is read
  // as the second curve's count.
  const Split splits[] = {
      {"nothing is six empty curves", {}, {0, 0, 0, 0, 0, 0}},
      {"two curves", {2, 0.1f, 0.2f, 0.3f, 0.4f, 1, 0.5f, 0.5f}, {2, 1, 0, 0, 0, 0}},
      {"a count beyond the pairs reads what is there", {5, 0.1f, 0.2f, 0.3f}, {1, 0, 0, 0, 0, 0}},
      {"a negative count is none", {-3, 1, 0.2f, 0.3f}, {0, 1, 0, 0, 0, 0}},
  };
  for (const Split& s : splits) {
    SCOPED_TRACE(s.what);
    const HeskHSLCurveSet curves = HeskSplitHSLCurves(s.points);
    ASSERT_EQ(curves.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(curves[k].size(), s.counts[k]) << k;
  }
  // The first curve is empty and the second has one point, (1.5, -0.5), which is clamped to the 0
  // to 1 square as (1, 0).
  const HeskHSLCurveSet clamped = HeskSplitHSLCurves({0, 1, 1.5f, -0.5f});
  EXPECT_EQ(clamped[1][0], std::make_pair(1.0f, 0.0f));
  // The round trip starts from clamped points, so joining and splitting must give back the same
  // set, empty curves included.
  EXPECT_EQ(HeskSplitHSLCurves(HeskJoinHSLCurves(clamped)), clamped);

  HeskDevelopControls c;
  c.beginGesture();
  // The offset (3, 4) has length 5, so it is scaled back to the unit circle as (0.6, 0.8). Slot 2
  // keeps x at index 2 and y at index 2 + 4.
  c.setWheelOffsetLive(2, 3, 4);
  EXPECT_FLOAT_EQ(c.state().wheels[2], 0.6f);
  EXPECT_FLOAT_EQ(c.state().wheels[6], 0.8f);
  // Offsets are rounded to three decimals, so 0.12345 is stored as 0.123.
  c.setWheelOffsetLive(2, 0.12345f, 0);
  EXPECT_FLOAT_EQ(c.state().wheels[2], 0.123f);
  // Luminance is held at -2 at the low end, and slot 0 keeps it at index 8.
  c.setWheelLumaLive(0, -7);
  EXPECT_FLOAT_EQ(c.state().wheels[8], -2);
  c.endGesture("Color Grading");
  EXPECT_EQ(c.undoLabel(), "Color Grading");
  // The live setters add no steps of their own. Everything since beginGesture comes back with one
  // undo, which leaves the history empty.
  c.undo();
  EXPECT_EQ(c.state(), HeskDevelopControls().state());
  EXPECT_FALSE(c.canUndo());
}

TEST(DevelopCropGeometry, handles_drags_fits_and_swaps_follow_the_frame) {
  const QRectF r = ltrb(100, 100, 300, 200);
  struct Hit {
    QPointF at;
    int handle;
  };
  // Handles run clockwise from the top left corner, 0 to 7; 8 is inside and 9 outside. The reach
  // is 12 on each axis separately: (88, 88) is 12 off both ways and hits, 87.5 misses. Edges are
  // grabbed near their midpoints, so (150, 100), on the top edge but 50 from its middle, counts as
  // inside.
  const Hit hits[] = {{{88, 88}, 0},   {{87.5, 88}, 9},  {{200, 90}, 1},  {{150, 100}, 8}, {{300, 100}, 2},
                      {{310, 150}, 3}, {{300, 200}, 4}, {{200, 210}, 5}, {{95, 205}, 6},  {{100, 150}, 7},
                      {{150, 150}, 8}, {{150, 250}, 9}};
  for (const Hit& h : hits) EXPECT_EQ(HeskCropHandleAt(h.at, r), h.handle) << h.at.x() << "," << h.at.y();

  const HeskCropEdges start{0.2f, 0.2f, 0.6f, 0.6f};
  struct Drag {
    const char* what;
    int handle;
    // px and py are the pointer as fractions of the picture. The aspect is width over height in
    // pixels, and 0 leaves the shape free.
    double px, py, aspect;
    HeskCropEdges want;
  };
  // The picture is 200 x 100. In the third row the pointer gives 60 x 70 pixels, and the larger
  // demand wins: 70 square, or 0.35 of the width, so the right edge lands on 0.55. In the fourth,
  // 0.6 of the width is 120 pixels, which at 4:1 is 30 high, so the top stops at 0.3.
  const Drag drags[] = {
      {"a free left edge stops 0.05 short of the right", 7, 0.9, 0.4, 0, {0.55f, 0.2f, 0.6f, 0.6f}},
      {"a free corner moves two edges", 4, 0.8, 0.9, 0, {0.2f, 0.2f, 0.8f, 0.9f}},
      {"an aspect corner keeps the opposite corner", 4, 0.5, 0.9, 1, {0.2f, 0.2f, 0.55f, 0.9f}},
      {"an aspect corner stops at the frame", 0, 0, 0, 4, {0, 0.3f, 0.6f, 0.6f}},
      {"an aspect edge keeps its centre line", 3, 0.8, 0.4, 4, {0.2f, 0.25f, 0.8f, 0.55f}},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.what);
    const HeskCropEdges got = HeskCropDrag(d.handle, start, d.px, d.py, 0, 0, d.aspect, 200, 100);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], d.want[i], 1e-5) << i;
  }
  // A move keeps the size inside the frame.
  const HeskCropEdges moved = HeskCropDrag(8, start, 0, 0, 0.7, -0.5, 0, 200, 100);
  EXPECT_NEAR(moved[0], 0.6f, 1e-6);
  EXPECT_NEAR(moved[1], 0, 1e-6);
  // 4:5 on a portrait frame is 0.8 across.
  const HeskCropEdges tall{0.4f, 0, 0.6f, 1};
  // Orientation is judged in pixels, not fractions: this crop is 40 x 100, so it is portrait and
  // the preset stays 4:5.
  EXPECT_NEAR(HeskCropPresetAspect(4, tall, 0, 200, 100), 0.8, 1e-9);
  // Preset 0 takes its ratio from the camera aspect passed in, 1.5 here, and turns it over for a
  // crop of 20 x 200 pixels.
  EXPECT_NEAR(HeskCropPresetAspect(0, tall, 1.5, 100, 200), 1 / 1.5, 1e-9);
  // A square in 200 x 100 is 100 pixels wide, half the picture, and centred it spans 0.25 to 0.75.
  const HeskCropEdges fitted = HeskCropFit({0, 0, 1, 1}, 1, 200, 100);
  EXPECT_NEAR(fitted[0], 0.25, 1e-6);
  EXPECT_NEAR(fitted[2], 0.75, 1e-6);
  // A swap too thin to keep changes nothing.
  EXPECT_FALSE(HeskCropSwap({0, 0.49f, 1, 0.51f}, 0, 200, 100));
}

TEST(DevelopGradingPainter, aspects_read_as_ratios_and_the_debug_names_wrap_to_off) {
  struct Case {
    float ratio;
    const char* text;
  };
  // Near ratios snap, so 1.503 reads as 3:2, while 1.9 matches none and falls back to two
  // decimals. 2.7083333 is 65 / 24. Zero and negative ratios give empty text.
  const Case cases[] = {{1.5f, "3:2"}, {1.503f, "3:2"}, {1.9f, "1.90:1"}, {0, ""}, {-1, ""}, {0.5625f, "9:16"},
                        {2.7083333f, "65:24"}};
  for (const Case& c : cases) EXPECT_EQ(HeskFormatAspect(c.ratio), c.text) << c.ratio;
  EXPECT_STREQ(HeskSeparationDebugName(9), "off");
  EXPECT_STREQ(HeskSeparationDebugName(7), "full sum");
  EXPECT_STREQ(HeskCropPresetName(0), "Used by Camera");
  EXPECT_STREQ(HeskCropPresetName(9), "");
}

// A picture the system decoder reads, twice as wide as high.
std::filesystem::path wide_picture(const korvi::testing::TempDir& dir) {
  QImage image(8, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) image.setPixel(x, y, qRgb(30 + x * 20, 40 + y * 30, 90));
  const std::filesystem::path file = dir / "wide.png";
  // ASSERT macros return void and cannot be used in a function that returns a path, so a failed
  // save is recorded and the test goes on.
  EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
  return file;
}

struct GradingPanel : ::testing::Test {
  void SetUp() override {
    ensure_qt_test_application();
    // Both choices outlive a test, so they are cleared before the view is made; otherwise an
    // earlier run could leave sections closed or the scope hidden and move what the tests press.
    platform::UserDefaults::shared().remove("HeskRawPanelCollapsedSections");
    platform::UserDefaults::shared().remove("HeskRawPanelScopeHidden");
    view = std::make_unique<HeskZoriVedEditView>(wide_picture(dir));
    // Tall enough that every section, wheels and graphs included, shows.
    view->resize(1200, 2700);
    // A fatal failure in SetUp keeps the test body from running, so no test presses on a view
    // without a developed preview.
    ASSERT_TRUE(run_events_until([&] { return view->session().haveFullRes() && view->develop().hasDevelopedPreview(); }, 30s))
        << view->status();
  }
  void TearDown() override { platform::UserDefaults::shared().remove("HeskRawPanelScopeHidden"); }
  // No drag is sent when both points are equal, so a click reaches the view as a bare press and
  // release.
  void press(QPointF at, QPointF to, int clicks = 1, Qt::KeyboardModifiers mods = {}) {
    view->pointer().press(at, clicks, mods);
    if (to != at) view->pointer().drag(to);
    view->pointer().release(to, mods);
  }
  void click(int code, Qt::KeyboardModifiers mods = {}) {
    // The layout is asked for at every click, as an earlier click may have changed it.
    const QPointF at = HeskButtonRect(view->currentLayout(), code).center();
    press(at, at, 1, mods);
  }
  // The frame rectangle is empty at first after crop mode starts. Tests that press on the frame,
  // or measure from it, must wait here.
  void waitForCropFrame() {
    ASSERT_TRUE(run_events_until([&] { return !view->toolModes().cropRectInView(view->currentLayout()).isEmpty(); }, 30s));
  }
  // Declared before the view, so it is destroyed after it and the picture's folder outlives the
  // view.
  korvi::testing::TempDir dir;
  std::unique_ptr<HeskZoriVedEditView> view;
};

TEST_F(GradingPanel, a_wheel_drag_is_one_step_and_a_double_click_recentres_only_what_it_hit) {
  HeskDevelopControls& c = view->controls();
  const HeskRawLayout L = view->currentLayout();
  const QRectF disc = L.wheelRects[1], bar = L.wheelLumaRects[1];
  // An offset of 1 lies at 80 per cent of the disc's radius: 48 x 0.8 = 38.4 points. Half of that,
  // 19.2, gives x 0.5.
  const double r = disc.width() * 0.5 * 0.8;
  // Pressed and released in place: no step.
  press(disc.center(), disc.center());
  EXPECT_FALSE(c.canUndo());
  // The Highlights wheel edits slot 2; half a radius right is x 0.5, far out
  // stays on the rim.
  view->pointer().press(disc.center(), 1, {});
  view->pointer().drag(disc.center() + QPointF(r / 2, 0));
  EXPECT_FLOAT_EQ(c.state().wheels[2], 0.5f);
  view->pointer().drag(disc.center() + QPointF(1000, -1000));
  view->pointer().release(disc.center() + QPointF(1000, -1000), {});
  // Up and right at 45 degrees stores 0.707 for both after rounding to three decimals, a length
  // just under 1, hence the tolerance.
  EXPECT_NEAR(std::hypot(c.state().wheels[2], c.state().wheels[6]), 1, 1e-3);
  EXPECT_GT(c.state().wheels[6], 0.7f);  // up is +y
  EXPECT_EQ(c.undoLabel(), "Color Grading");
  // The luminance bar's right end is +2.
  press(QPointF(bar.right(), bar.center().y()), QPointF(bar.right(), bar.center().y()));
  // Slot 2 keeps its luminance at index 8 + 2.
  EXPECT_FLOAT_EQ(c.state().wheels[10], 2);
  const HeskDevelopState graded = c.state();
  // A double-click on the bar recentres the luminance, not the offset.
  press(bar.center(), bar.center(), 2);
  EXPECT_EQ(c.state().wheels[10], 0);
  EXPECT_EQ(c.state().wheels[2], graded.wheels[2]);
  c.undo();
  EXPECT_EQ(c.state(), graded);
  // Two more undos take back the bar press and the whole wheel drag. Reaching the default state
  // shows that the two drag moves shared one step.
  c.undo();
  c.undo();
  EXPECT_EQ(c.state(), HeskDevelopControls().state());
}

TEST_F(GradingPanel, inline_hsl_points_are_added_moved_and_removed_each_gesture_one_step) {
  HeskDevelopControls& c = view->controls();
  const HeskRawLayout L = view->currentLayout();
  const QRectF g = L.hslGraphRects[1];
  // Curve y runs upwards, so a quarter down from the top is y 0.75. The drag of a quarter width
  // then takes x from 0.25 to 0.5.
  const QPointF at(g.left() + 0.25 * g.width(), g.top() + 0.25 * g.height());
  // A press on empty graph adds a point and drags it at once.
  press(at, at + QPointF(g.width() / 4, 0));
  HeskHSLCurveSet curves = HeskSplitHSLCurves(c.state().hslPoints);
  ASSERT_EQ(curves[1].size(), 1u);
  EXPECT_NEAR(curves[1][0].first, 0.5, 1e-5);
  EXPECT_NEAR(curves[1][0].second, 0.75, 1e-5);
  EXPECT_EQ(c.undoLabel(), "HSL Curves");
  EXPECT_TRUE(HeskSectionModified(c.state(), kHeskHSLCurves));
  const HeskDevelopState added = c.state();
  // An existing point moves only after 4 points of travel.
  const QPointF point(g.left() + 0.5 * g.width(), g.top() + 0.25 * g.height());
  view->pointer().press(point, 1, {});
  view->pointer().drag(point + QPointF(3, 0));
  EXPECT_EQ(c.state(), added);
  // This move passes the threshold and becomes the new starting point. Just the quarter height
  // after it counts, so y goes from 0.75 to 0.5 without the first 10 points.
  view->pointer().drag(point + QPointF(3, 10));
  view->pointer().drag(point + QPointF(3, 10 + g.height() / 4));
  view->pointer().release(point + QPointF(3, 10 + g.height() / 4), {});
  curves = HeskSplitHSLCurves(c.state().hslPoints);
  EXPECT_NEAR(curves[1][0].second, 0.5, 1e-5);
  c.undo();
  EXPECT_EQ(c.state(), added);
  // Dragged 22 points off the graph the point goes; a double-click removes
  // one; Alt-click clears the curve.
  press(point, QPointF(g.right() + 30, g.center().y()));
  EXPECT_TRUE(HeskSplitHSLCurves(c.state().hslPoints)[1].empty());
  c.undo();
  press(point, point, 2);
  EXPECT_TRUE(HeskSplitHSLCurves(c.state().hslPoints)[1].empty());
  c.undo();
  // The graph's centre is a quarter height below the point, so the Alt-click clears the curve
  // without having to hit a point.
  press(g.center(), g.center(), 1, Qt::AltModifier);
  EXPECT_TRUE(HeskSplitHSLCurves(c.state().hslPoints)[1].empty());
  EXPECT_FALSE(c.hslTableActive());
  c.undo();
  EXPECT_EQ(c.state(), added);
  // Alt-click on the palette row clears every curve; a plain click does nothing.
  click(22);
  EXPECT_EQ(c.state(), added);
  click(22, Qt::AltModifier);
  EXPECT_TRUE(c.state().hslPoints.empty());
  EXPECT_EQ(c.undoLabel(), "HSL Curves");
}

TEST_F(GradingPanel, the_eyes_of_scope_hsl_and_grading_do_what_their_section_needs) {
  HeskDevelopControls& c = view->controls();
  int emptied = 0;
  view->onScopeHistogram = [&](const std::vector<std::uint8_t>& bitmap, int count) {
    // An empty bitmap with count 0 is how a listener learns that the scope has gone. Hiding must
    // send it exactly once.
    if (bitmap.empty() && count == 0) ++emptied;
  };
  // The scope's eye is a display choice, kept in the user defaults, no step.
  click(38);
  EXPECT_TRUE(view->scopeHidden());
  EXPECT_TRUE(platform::UserDefaults::shared().get_bool("HeskRawPanelScopeHidden", false));
  EXPECT_EQ(emptied, 1);
  EXPECT_FALSE(c.canUndo());
  click(38);
  EXPECT_FALSE(view->scopeHidden());

  // Section eyes answer 32 plus the section's index.
  click(32 + kHeskHSLCurves);
  EXPECT_FALSE(c.state().hslEnabled);
  EXPECT_EQ(c.undoLabel(), "Section Visibility");
  c.undo();
  EXPECT_TRUE(c.state().hslEnabled);

  // Wheels off and bypassed: the eye turns both back in one step.
  c.applySettings({{"cr.wheels", 0}, {"cr.bypass", 0x80}});
  const HeskDevelopState off = c.state();
  click(32 + kHeskColorGrading);
  EXPECT_TRUE(c.state().wheelsEnabled);
  EXPECT_EQ(c.state().sectionsBypassed, 0u);
  c.undo();
  EXPECT_EQ(c.state(), off);
  c.redo();
  // With the section showing again, the eye hides it by setting the bypass bit.
  click(32 + kHeskColorGrading);
  EXPECT_EQ(c.state().sectionsBypassed, 0x80u);
  // Lens Corrections and Crop have no eye.
  const HeskDevelopState now = c.state();
  // There is no eye to click for these, so the toggle is called directly and must leave the state
  // alone.
  view->toggleSectionEye(kHeskLensCorrections);
  view->toggleSectionEye(kHeskCrop);
  EXPECT_EQ(c.state(), now);
}

TEST_F(GradingPanel, crop_presets_and_swap_shape_the_edited_frame_and_commit_as_one_step) {
  HeskDevelopControls& c = view->controls();
  struct Case {
    int preset;
    std::array<float, 4> edges;
  };
  // On the 8 x 4 picture, one after the other, each fitted inside the last:
  // 1:1 is half its width, 16:9 a band of that square, 4:5 turned to the
  // landscape band, the picture's own 2:1 inside that.
  const float side = 2.8125f / 8;
  // The square is 4 of 8 pixels wide, 0.25 to 0.75. The band in it is 4 x 9 / 16 = 2.25 of 4 high,
  // or 0.5625. The last crop has the picture's own ratio, so it covers the same fraction both
  // ways.
  const Case cases[] = {{3, {0.25f, 0, 0.75f, 1}},
                        {8, {0.25f, 0.21875f, 0.75f, 0.78125f}},
                        {4, {0.5f - side / 2, 0.21875f, 0.5f + side / 2, 0.78125f}},
                        {1, {0.5f - side / 2, 0.5f - side / 2, 0.5f + side / 2, 0.5f + side / 2}}};
  click(56);
  waitForCropFrame();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.preset);
    click(46 + k.preset);
    EXPECT_TRUE(view->toolModes().cropMode());
    EXPECT_EQ(view->toolModes().editedCropPreset(), k.preset);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(view->toolModes().editedCrop()[i], k.edges[i], 1e-5) << i;
  }
  // 16:9 swapped is 9:16 about the same centre, and a drag keeps it.
  click(46 + 8);
  click(55);
  EXPECT_NEAR(view->toolModes().cropAspect(), 9.0 / 16, 1e-6);
  const std::array<float, 4> e = view->toolModes().editedCrop();
  // Edges are fractions of unequal sides, so they are scaled by 8 and 4 to compare the ratio in
  // pixels.
  EXPECT_NEAR((e[2] - e[0]) * 8 / ((e[3] - e[1]) * 4), 9.0 / 16, 1e-4);
  EXPECT_NEAR(e[3] - e[1], 0.625, 1e-5);
  EXPECT_NEAR((e[1] + e[3]) / 2, 0.5, 1e-5);
  const QRectF frame = view->toolModes().cropRectInView(view->currentLayout());
  press(frame.bottomRight(), frame.bottomRight() + QPointF(30, 5));
  const std::array<float, 4> d = view->toolModes().editedCrop();
  EXPECT_NEAR((d[2] - d[0]) * 8 / ((d[3] - d[1]) * 4), 9.0 / 16, 1e-4);
  // Dragging the bottom right corner must leave the opposite corner where it was.
  EXPECT_FLOAT_EQ(d[0], e[0]);
  EXPECT_FLOAT_EQ(d[1], e[1]);
  // Presets, swap and drag edit a frame held by the crop tool. The develop gets its one step when
  // the Crop button is pressed again.
  EXPECT_FALSE(c.canUndo());
  click(56);
  EXPECT_FALSE(view->toolModes().cropMode());
  EXPECT_EQ(c.undoLabel(), "Crop");
  EXPECT_EQ(c.state().cropPreset, 8);
  EXPECT_TRUE(HeskControlModified(c.state(), 115));
  c.undo();
  EXPECT_EQ(c.state(), HeskDevelopControls().state());
}

TEST_F(GradingPanel, a_drag_outside_the_crop_frame_turns_the_picture_as_one_straighten_step) {
  HeskDevelopControls& c = view->controls();
  click(26);  // the header's crop tool
  EXPECT_EQ(view->toolModes().activeToolID(), "crop");
  waitForCropFrame();
  const QRectF frame = view->toolModes().cropRectInView(view->currentLayout());
  const QPointF centre = frame.center();
  // Measured from the centre, this puts the press 100 points above the frame's top edge, clear of
  // the handles.
  const double d = frame.height() / 2 + 100;
  // View y grows downwards, so -90 degrees is straight up and rising angles turn clockwise.
  const auto around = [&](double deg) {
    const double a = deg * std::numbers::pi / 180;
    return centre + d * QPointF(std::cos(a), std::sin(a));
  };
  view->pointer().press(around(-90), 1, {});
  EXPECT_TRUE(view->toolModes().cropRotating());
  view->pointer().drag(around(-70));
  EXPECT_NEAR(view->toolModes().cropRotationTotalDeg(), 20, 1e-3);
  view->pointer().drag(around(0));  // held at 45
  EXPECT_NEAR(view->toolModes().cropRotationTotalDeg(), 45, 1e-3);
  // The hold at 45 is not carried along: from -90 to -78 is 12 degrees, whereas counting on from
  // the held 45 would give 45 - 78 = -33.
  view->pointer().drag(around(-78));
  view->pointer().release(around(-78), {});
  EXPECT_FALSE(view->toolModes().cropRotating());
  EXPECT_NEAR(c.state().straightenDeg, 12, 1e-3);
  EXPECT_EQ(c.undoLabel(), "Straighten");
  EXPECT_TRUE(view->toolModes().cropMode());
  // The crop tool clicked again leaves crop mode; straighten arms its own.
  click(26);
  EXPECT_FALSE(view->toolModes().cropMode());
  click(27);
  EXPECT_TRUE(view->toolModes().straightenMode());
  EXPECT_EQ(view->toolModes().activeToolID(), "straighten");
  click(25);
  EXPECT_FALSE(view->toolModes().straightenMode());
  click(25);
  EXPECT_EQ(view->toolModes().activeToolID(), "zoom");
  // One undo reaches the straighten, so the tool changes since then have added no steps.
  c.undo();
  EXPECT_EQ(c.state().straightenDeg, 0);
}

TEST_F(GradingPanel, the_separation_view_steps_both_ways_without_touching_the_develop) {
  click(12);
  EXPECT_EQ(view->develop().cmykDebug(), 1);
  click(12, Qt::AltModifier);
  // The first Alt-click goes from 1 back to 0, and this one wraps from 0 to the last view, 7.
  click(12, Qt::AltModifier);
  EXPECT_EQ(view->develop().cmykDebug(), 7);
  EXPECT_FALSE(view->controls().canUndo());
}

// The real camera file's lens is in the lens database: ticking the row
// names the profile and changes the develop away from the centre only.
TEST(DevelopLensCorrections, the_profile_row_corrects_a_real_camera_file_as_one_step) {
  const std::filesystem::path shot = camera_file();
  if (shot.empty()) GTEST_SKIP() << "the camera files are not there";
  ensure_qt_test_application();
  HeskZoriVedEditView view(shot);
  view.setPanelRowsHidden(true);
  view.resize(1200, 2000);
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes() && view.develop().hasDevelopedPreview(); }, 120s));
  // Requests the pixels and runs events until the callback lands. After a timeout the result has
  // no pixels, which the caller's ASSERT catches.
  const auto develop = [&] {
    HeskDevelopedPixels got;
    bool landed = false;
    view.developedPixelsRGBA8WithCompletion([&](HeskDevelopedPixels p) { got = std::move(p), landed = true; });
    EXPECT_TRUE(run_events_until([&] { return landed; }, 240s));
    return got;
  };
  const HeskDevelopedPixels plain = develop();
  ASSERT_TRUE(plain.pixels);
  const QPointF row = HeskButtonRect(view.currentLayout(), 44).center();
  view.pointer().press(row, 1, {});
  view.pointer().release(row, {});
  EXPECT_TRUE(view.controls().state().lensEnabled);
  EXPECT_EQ(view.controls().undoLabel(), "Enable Profile Corrections");
  // The lookup runs off the main thread: the click returns with the row busy.
  EXPECT_TRUE(view.session().lensBusy());
  EXPECT_TRUE(view.session().lensDisplay().empty());
  ASSERT_TRUE(run_events_until([&] { return !view.session().lensBusy(); }, 60s));
  EXPECT_NE(view.session().lensDisplay().find("24-105"), std::string::npos) << view.session().lensDisplay();
  EXPECT_TRUE(HeskControlModified(view.controls().state(), 113));
  const HeskDevelopedPixels corrected = develop();
  ASSERT_TRUE(corrected.pixels);
  ASSERT_EQ(corrected.width, plain.width);
  ASSERT_EQ(corrected.height, plain.height);
  // Mean level of a square patch of the green channel.
  const auto patch = [](const HeskDevelopedPixels& p, int cx, int cy) {
    double sum = 0;
    for (int y = cy - 16; y < cy + 16; ++y)
      for (int x = cx - 16; x < cx + 16; ++x) sum += (*p.pixels)[std::size_t(y) * p.rowBytes + std::size_t(x) * 4 + 1];
    return sum / (32 * 32);
  };
  const int w = plain.width, h = plain.height;
  EXPECT_NEAR(patch(corrected, w / 2, h / 2), patch(plain, w / 2, h / 2), 3);
  double moved = 0;
  // The four corner differences are summed as absolute values, so a brighter corner cannot cancel
  // a darker one.
  for (const auto& [x, y] : {std::pair{40, 40}, {w - 40, 40}, {40, h - 40}, {w - 40, h - 40}})
    moved += std::abs(patch(corrected, x, y) - patch(plain, x, y));
  EXPECT_GT(moved, 2);
  // The probe reads the corrected develop, not the plain one, near the
  // corners where the correction moves and brightens the picture.
  const HeskRawLayout L = view.currentLayout();
  const double s = HeskPreviewCamera::Frame{L.previewRect, w, h}.fitScale();
  // The picture is centred in the preview at the fit scale, so this is where its pixel (0, 0)
  // begins in the view.
  const QPointF origin = L.previewRect.center() - QPointF(w * s / 2, h * s / 2);
  double offCorrected = 0, offPlain = 0;
  for (const auto& [x, y] : {std::pair{12, 12}, {w - 13, 12}, {12, h - 13}, {w - 13, h - 13}, {w / 3, h / 4}}) {
    // The added half aims at the middle of the pixel, away from the border where rounding could
    // pick its neighbour.
    view.pointer().probe(origin + QPointF((x + 0.5) * s, (y + 0.5) * s));
    int c[3] = {-1, -1, -1};
    ASSERT_EQ(std::sscanf(view.pointer().probeText().c_str(), "R %d  G %d  B %d", &c[0], &c[1], &c[2]), 3) << view.pointer().probeText();
    for (int k = 0; k < 3; ++k) {
      const std::size_t at = std::size_t(y) * corrected.rowBytes + std::size_t(x) * 4 + std::size_t(k);
      EXPECT_NEAR(c[k], (*corrected.pixels)[at], 2) << x << "," << y << " channel " << k;
      offCorrected += std::abs(c[k] - (*corrected.pixels)[at]);
      offPlain += std::abs(c[k] - (*plain.pixels)[at]);
    }
  }
  std::printf("probe off the corrected develop by %.0f levels in all, off the plain one by %.0f\n", offCorrected,
              offPlain);
  // The tolerance of 2 could also pass where both develops nearly agree. Over 15 readings the
  // plain one must be more than 10 levels further off, which shows which develop the probe reads.
  EXPECT_GT(offPlain, offCorrected + 10);
  view.controls().undo();
  EXPECT_FALSE(view.controls().state().lensEnabled);
  EXPECT_TRUE(view.session().lensDisplay().empty());
}

// A sidecar that switches the correction on corrects from the open, looked
// up off the main thread like a click.
TEST(DevelopLensCorrections, a_sidecar_that_enables_the_profile_corrects_from_the_open) {
  const std::filesystem::path camera = camera_file();
  if (camera.empty()) GTEST_SKIP() << "the camera files are not there";
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::filesystem::path shot = dir / "shot.dng";
  // Works on a copy so that the sidecar is written in the temporary folder and not beside the
  // camera file.
  std::filesystem::copy_file(camera, shot);
  {
    // The sidecar keeps the full file name, shot.dng.xmp. The enclosing block closes the stream,
    // so the text is on disk before the view opens the picture.
    std::ofstream sidecar(shot.string() + ".xmp");
    sidecar << R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
               R"(<rdf:Description rdf:about="" xmlns:crs="http://ns.adobe.com/camera-raw-settings/1.0/")"
               R"( crs:LensProfileEnable="1" crs:LensProfileSetup="LensDefaults"/></rdf:RDF></x:xmpmeta>)";
  }
  HeskZoriVedEditView view(shot);
  EXPECT_TRUE(view.controls().state().lensEnabled);
  EXPECT_TRUE(view.session().lensBusy());
  ASSERT_TRUE(run_events_until([&] { return !view.session().lensBusy(); }, 60s));
  EXPECT_NE(view.session().lensDisplay().find("24-105"), std::string::npos) << view.session().lensDisplay();
  // Settings read from the sidecar are the starting state, so there is nothing to undo.
  EXPECT_FALSE(view.controls().canUndo());
}

}  // namespace
}  // namespace brenlow
