// The develop view's panel and pointer on a headless view: where the
// sections and rows sit, what a press hits, each panel button as one undo
// step undone exactly, slider gestures, the preview camera's wheel, pinch
// and keys, the Straighten line and the pixel probe.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskDevelopPresets.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/tests/output_profile_pick.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/user_defaults.h"
#include "raster-colour/lcms_objects.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// The camera-raw window's panel leaves the wheels and the HSL graphs out,
// and its footer holds Reset all alone.
HeskRawLayout layout_of(double w, double h, std::uint32_t collapsed = 0, double scroll = 0, bool rowsHidden = true) {
  // Collapsed is a mask with one bit per section, 1 << section, and scroll is in points from the
  // top of the panel's content.
  HeskRawLayoutInput in;
  in.saveFooterHidden = true;
  in.width = w;
  in.height = h;
  in.collapsedSections = collapsed;
  in.panelScroll = scroll;
  in.panelRowsHidden = rowsHidden;
  return HeskComputeRawLayout(in);
}

// Takes the four edges, where QRectF's own constructor of four numbers takes width and height:
// ltrb(936, 92, 1184, 340) is 248 by 248.
QRectF ltrb(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

// Pins the rectangles for a 1200 x 900 window. The numbers depend on one another: a row added or
// made taller in one section moves everything listed below it.
TEST(DevelopPanelLayout, sections_stack_under_the_scope_and_a_collapsed_one_lifts_what_follows) {
  struct Case {
    const char* what;
    std::uint32_t collapsed;
    QRectF got, want;
  };
  const HeskRawLayout open = layout_of(1200, 900);
  // The two collapsed layouts are separate, so each shows what a single missing body does to the
  // sections under it.
  const HeskRawLayout basicShut = layout_of(1200, 900, 1u << kHeskBasic);
  const HeskRawLayout scopeShut = layout_of(1200, 900, 1u << kHeskVectorscope);
  // The rows can be checked by hand. Basic's header runs from 350 to 376, its first row starts at
  // 380, rows are 26 tall, and the eighth starts at 380 + 7 * 26 = 562 and ends at 588; 8 more
  // give Tone Curve's header at 596. With Basic collapsed that header sits at 376, 220 points
  // higher. A collapsed scope lifts Basic from 350 to 82.
  const Case cases[] = {
      {"the preview fills what the panel leaves", 0, open.previewRect, ltrb(0, 0, 920, 900)},
      {"the panel is 280 points wide", 0, open.panelRect, ltrb(920, 0, 1200, 900)},
      {"the scope slot is the panel's width less margins", 0, open.scopeRect, ltrb(936, 92, 1184, 340)},
      {"the scrolling part starts under the scope", 0, open.viewportRect, ltrb(920, 350, 1200, 854)},
      {"Basic's header opens it", 0, open.sectionHeaders[kHeskBasic], ltrb(920, 350, 1200, 376)},
      {"Basic's eye sits left in its header", 0, open.sectionEyes[kHeskBasic], ltrb(933, 354, 951, 372)},
      {"Exposure is the first row, 4 points down", 0, open.sliderRows[0], ltrb(920, 380, 1200, 406)},
      {"its track leaves room for label and value", 0, open.sliderTracks[0], ltrb(1026, 391, 1128, 395)},
      {"its reset box ends the row", 0, open.sliderResets[0], ltrb(1166, 384, 1184, 402)},
      {"Desat gray is Basic's last row", 0, open.sliderRows[24], ltrb(920, 562, 1200, 588)},
      {"Tone Curve follows 8 points below", 0, open.sectionHeaders[kHeskToneCurve], ltrb(920, 596, 1200, 622)},
      {"the curve slot opens Tone Curve", 0, open.curveSlot, ltrb(936, 628, 1184, 778)},
      {"a check row's box", 0, open.preserveHighlightsBox, ltrb(936, 791, 950, 805)},
      {"Lens Corrections under Detail", 0, open.sectionHeaders[kHeskLensCorrections], ltrb(920, 1030, 1200, 1056)},
      {"Lens Corrections has no eye", 0, open.sectionEyes[kHeskLensCorrections], QRectF()},
      {"the lens profile button", 0, open.lensProfileButton, ltrb(936, 1087, 1160, 1107)},
      {"the lens sliders follow", 0, open.sliderRows[18], ltrb(920, 1162, 1200, 1188)},
      {"the Crop button under Lens Corrections", 0, open.cropButton, ltrb(936, 1228, 1045, 1252)},
      {"Swap beside it", 0, open.swapButton, ltrb(1051, 1228, 1160, 1252)},
      {"the camera's aspect caption", 0, open.aspectCaption, ltrb(936, 1256, 1184, 1272)},
      {"the first aspect preset", 0, open.cropPresetButtons[0], ltrb(936, 1276, 936 + 236.0 / 3, 1298)},
      {"the last aspect preset", 0, open.cropPresetButtons[8], ltrb(1184 - 236.0 / 3, 1332, 1184, 1354)},
      {"Film's print simulation row", 0, open.printSimulationRow, ltrb(920, 1626, 1200, 1654)},
      {"Film ends with the separation view", 0, open.separationDebugRow, ltrb(920, 1654, 1200, 1676)},
      {"Look's LUT button leaves room for its power", 0, open.lutButton, ltrb(936, 1768, 1152, 1794)},
      {"Look ends with the LUT domain", 0, open.lutDomainRow, ltrb(920, 1798, 1200, 1818)},
      {"Output follows Look", 0, open.sectionHeaders[kHeskOutput], ltrb(920, 1826, 1200, 1852)},
      {"Output's eye", 0, open.sectionEyes[kHeskOutput], ltrb(933, 1830, 951, 1848)},
      {"the profile row's caption", 0, open.profileCaption, ltrb(936, 1852, 1184, 1866)},
      {"the profile button spans the row", 0, open.profileButton, ltrb(936, 1866, 1184, 1892)},
      {"the wheels are left out", 0, open.wheelRects[0], QRectF()},
      {"the scope's eye", 0, open.sectionEyes[kHeskVectorscope], ltrb(933, 60, 951, 78)},
      {"the global grade's reset", 0, open.globalGradeReset, ltrb(1149.5, 60, 1167.5, 78)},
      {"Reset all sits in the footer", 0, open.resetAllButton, ltrb(936, 862, 1184, 890)},
      {"a long panel gets a scrollbar", 0, open.scrollTrack, ltrb(1190, 353, 1200, 851)},
      {"Basic collapsed lifts Tone Curve by its body", 1, basicShut.sectionHeaders[kHeskToneCurve],
       ltrb(920, 376, 1200, 402)},
      {"Basic collapsed has no rows", 1, basicShut.sliderRows[0], QRectF()},
      {"the scope collapsed leaves its header", 64, scopeShut.sectionHeaders[kHeskBasic], ltrb(920, 82, 1200, 108)},
      {"the scope collapsed has no slot", 64, scopeShut.scopeRect, QRectF()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // QRectF compares with a small tolerance, so the aspect buttons, each a third of 236 points
    // wide, need not match to the last bit. An element that is left out is the null rectangle.
    EXPECT_EQ(c.got, c.want);
  }
  // The content starts at 350 and the profile button ends at 1892; with the 24 points below it
  // that is 1916 - 350 = 1566.
  EXPECT_DOUBLE_EQ(open.contentHeight, 1566);
  HeskRawLayoutInput withoutOutput;
  withoutOutput.saveFooterHidden = true;
  withoutOutput.width = 1200;
  withoutOutput.height = 900;
  withoutOutput.panelRowsHidden = true;
  // Hiding the profile row takes the whole Output section away, as it has nothing else in it.
  withoutOutput.outputProfileRowHidden = true;
  const HeskRawLayout hidden = HeskComputeRawLayout(withoutOutput);
  EXPECT_TRUE(hidden.sectionHeaders[kHeskOutput].isEmpty());
  EXPECT_TRUE(hidden.profileButton.isEmpty());
  // The 78 points less are Output's header of 26, caption of 14, button of 26 and the 12 points of
  // spacing that follow them.
  EXPECT_DOUBLE_EQ(hidden.contentHeight, 1488);
  // Sliders without a row are never laid out.
  for (const int hidden : {5, 6, 9, 10}) EXPECT_TRUE(open.sliderRows[std::size_t(hidden)].isNull()) << hidden;
  // The thumb is as long as the viewport is of the content; scrolled to the
  // end it sits at the track's bottom and the last row ends 12 points above
  // the viewport's bottom.
  const double end = open.contentHeight - open.viewportRect.height();
  const HeskRawLayout scrolled = layout_of(1200, 900, 0, end);
  // The viewport is 504 points tall and the track 498, so the thumb is about 160.3.
  EXPECT_NEAR(open.scrollThumb.height(), 504.0 * 498.0 / 1566.0, 1e-9);
  EXPECT_DOUBLE_EQ(scrolled.scrollThumb.bottom(), scrolled.scrollTrack.bottom());
  EXPECT_DOUBLE_EQ(scrolled.profileButton.bottom() + 4 + 8 + 12, scrolled.viewportRect.bottom());
  // A panel that holds everything has no scrollbar.
  EXPECT_TRUE(layout_of(1200, 2000).scrollTrack.isNull());
}

// HeskHitSmallButton answers with the code of what was hit: 32 plus the section for an eye, 60
// plus the section for a header, 80 plus the slider for a reset box, and 0 for none of these.
TEST(DevelopPanelLayout, presses_hit_eyes_with_slop_headers_inside_and_reset_boxes_before_their_row) {
  const HeskRawLayout L = layout_of(1200, 900);
  const QRectF eye = L.sectionEyes[kHeskDetail], header = L.sectionHeaders[kHeskDetail];
  const QRectF reset = L.sliderResets[3];
  struct Case {
    const char* what;
    QPointF at;
    int code;
  };
  // The elements overlap, so the order of the tests inside the hit function matters: an eye lies
  // within its header and a reset box within its row, and the smaller one has to win. The eye and
  // the reset box also take a press 2 points outside their rectangle, while the header takes none
  // 1 point above it.
  const Case cases[] = {
      {"the eye's middle", eye.center(), 32 + kHeskDetail},
      {"2 points left of the eye", QPointF(eye.left() - 2, eye.center().y()), 32 + kHeskDetail},
      {"the header right of the eye", QPointF(header.center().x(), header.center().y()), 60 + kHeskDetail},
      {"a point above the header is the row before", QPointF(header.center().x(), header.top() - 1), 0},
      {"the reset box inside its slider row", reset.center(), 83},
      {"2 points right of the reset box", QPointF(reset.right() + 2, reset.center().y()), 83},
      {"a slider's label is no small button", QPointF(L.sliderRows[3].left() + 20, L.sliderRows[3].center().y()), 0},
      {"a check row's reset box", L.denoiseReset.center(), 111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HeskHitSmallButton(L, c.at), c.code);
  }
  // Inside is left and top inclusive, right and bottom exclusive.
  EXPECT_TRUE(HeskRectContains(header, header.topLeft()));
  // With the right edge excluded, two elements that share an edge cannot both claim a point on it.
  EXPECT_FALSE(HeskRectContains(header, QPointF(header.right(), header.top())));
  // An element that is not laid out has a null rectangle at the origin. Even with a slop of 3 it
  // must not catch a press at (0, 0).
  EXPECT_FALSE(HeskRectContains(QRectF(), QPointF(0, 0), 3));
}

// A picture the system decoder reads, with a clipped white pixel at (0, 0).
std::filesystem::path flat_picture(const korvi::testing::TempDir& dir, int w, int h) {
  // Red grows by 20 a column and green by 30 a row, so a colour tells which pixel it came from.
  // Pixel (3, 2) is (90, 100, 90) and pixel (2, 1) is (70, 70, 90); the probe and crop tests count
  // on those values.
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(30 + x * 20, 40 + y * 30, 90));
  // Set after the loops, which would otherwise overwrite it with (30, 40, 90).
  image.setPixel(0, 0, qRgb(255, 255, 255));
  const std::filesystem::path file = dir / "picture.png";
  EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
  return file;
}

// Gives each test a view with the small picture loaded and its first preview developed. Tests
// drive it through the pointer and key handlers directly, with no real mouse or visible window
// needed.
struct DevelopPanel : ::testing::Test {
  static constexpr int kTall = 2000;
  void SetUp() override {
    // Qt needs the application object before the first widget is made.
    ensure_qt_test_application();
    view = std::make_unique<HeskZoriVedEditView>(flat_picture(dir, 8, 4));
    // As the window lays it out, tall enough that the whole panel shows
    // without scrolling.
    view->setPanelRowsHidden(true);
    view->resize(1200, kTall);
    // The full-resolution picture and the developed preview arrive through the event loop. A fatal
    // failure here keeps the test body from running on a view that is not ready.
    ASSERT_TRUE(run_events_until([&] { return view->session().haveFullRes() && view->develop().hasDevelopedPreview(); }, 30s))
        << view->status();
    // The header test reads this key back, and a value left from an earlier run must not be taken
    // for the one it wrote.
    platform::UserDefaults::shared().remove("HeskRawPanelCollapsedSections");
  }
  // Presses and releases at the middle of the element with this code, since a button acts when the
  // release is on the element that was pressed. The layout is asked for anew on each call because
  // a collapse, a resize or a scroll moves the elements.
  void click(int code, Qt::KeyboardModifiers mods = {}) {
    const QPointF at = HeskButtonRect(view->currentLayout(), code).center();
    view->pointer().press(at, 1, mods);
    view->pointer().release(at, mods);
  }
  // Returns whether the view took the key; false means that it left the key for the window. The
  // event is sent, not posted, so its effect is in place when this returns.
  bool key(int k, Qt::KeyboardModifiers mods = {}, bool release = false) {
    QKeyEvent event(release ? QEvent::KeyRelease : QEvent::KeyPress, k, mods);
    QApplication::sendEvent(view.get(), &event);
    return event.isAccepted();
  }
  // Declared before the view, so it is destroyed after it and the picture's folder outlasts the
  // view that opened it.
  korvi::testing::TempDir dir;
  std::unique_ptr<HeskZoriVedEditView> view;
};

// Runs every case through the same course: known state, press, check, undo, redo. Comparing whole
// states, not just the field pressed, catches a button that also changes something else.
TEST_F(DevelopPanel, each_panel_button_is_one_undo_step_undone_exactly) {
  HeskDevelopControls& c = view->controls();
  struct Case {
    const char* what;
    int code;
    // Brings the develop into a state that the press can change; a reset box needs a value to
    // reset. Null where the default state will do.
    std::function<void()> prepare;
    std::function<bool(const HeskDevelopState&)> changed;
    const char* label;
  };
  // The codes are those HeskButtonRect understands, so a wrong code would press another element
  // and fail its check. The eyes set one bit each in sectionsBypassed, and the prepared cases
  // start from a value away from the default so that the reset is visible.
  const Case cases[] = {
      {"Preserve highlights", 7, nullptr, [](const HeskDevelopState& s) { return !s.preserveHighlights; },
       "Preserve highlights"},
      {"Preserve colors", 8, nullptr, [](const HeskDevelopState& s) { return !s.preserveColors; }, "Preserve colors"},
      {"Film simulation ticks printSimulation", 9, nullptr, [](const HeskDevelopState& s) { return s.printSimulation; },
       "Film simulation"},
      {"Print simulation ticks cmykSimulation", 11, nullptr, [](const HeskDevelopState& s) { return s.cmykSimulation; },
       "Print simulation"},
      {"Denoise", 31, nullptr, [](const HeskDevelopState& s) { return s.denoise; }, "Denoise"},
      {"Basic's eye", 32 + kHeskBasic, nullptr, [](const HeskDevelopState& s) { return s.sectionsBypassed == 0x01; },
       "Section Visibility"},
      {"Detail's eye", 32 + kHeskDetail, nullptr,
       [](const HeskDevelopState& s) { return s.sectionsBypassed == 0x04; }, "Section Visibility"},
      {"Effects' eye", 32 + kHeskEffects, nullptr,
       [](const HeskDevelopState& s) { return s.sectionsBypassed == 0x40; }, "Section Visibility"},
      {"Exposure's reset box", 80, [&] { c.applyControl(80, 1.5f, false); },
       [](const HeskDevelopState& s) { return s.adjust[0] == 0; }, "Reset"},
      {"Denoise's reset box", 111, [&] { c.applyControl(111, 0, true); },
       [](const HeskDevelopState& s) { return !s.denoise; }, "Reset"},
      {"Reset all", 1, [&] { c.setAdjustmentValues({0.5, 20, 0, 0, 0, -30}); },
       [](const HeskDevelopState& s) { return s.adjust[0] == 0 && s.adjust[1] == 0 && s.adjust[5] == 0; }, "Reset All"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The cases share one view, so each begins from the defaults and not from what the case before
    // it left.
    c.resetAllDevelop();
    if (k.prepare) k.prepare();
    // Taken after the preparation, so that undo has to take back the press alone.
    const HeskDevelopState before = c.state();
    click(k.code);
    EXPECT_TRUE(k.changed(c.state()));
    EXPECT_EQ(c.undoLabel(), k.label);
    // A release must let go of the button, or the next press would start with an old one held.
    EXPECT_EQ(view->pointer().pressedButton(), 0);
    const HeskDevelopState after = c.state();
    c.undo();
    EXPECT_EQ(c.state(), before);
    c.redo();
    EXPECT_EQ(c.state(), after);
  }
}

// Covers the presses that must leave the undo list empty: one outside the viewport, one released
// elsewhere, and one on a section header.
TEST_F(DevelopPanel, a_press_released_off_its_element_does_nothing_and_a_header_collapses_without_undo) {
  HeskDevelopControls& c = view->controls();
  // A row scrolled out of the panel's viewport takes no press.
  view->resize(1200, 900);
  // In a window 900 points tall the Film rows are laid out far below 854, where the viewport ends.
  // The rectangle exists, so the press has to be refused by the viewport and not by a missing
  // element.
  click(9);
  EXPECT_FALSE(c.state().printSimulation);
  EXPECT_EQ(view->pointer().pressedButton(), 0);
  view->resize(1200, kTall);
  const HeskRawLayout L = view->currentLayout();
  // A press alone only remembers the button, here code 8 for Preserve colors. The state may change
  // at the release, and this one falls on the Exposure row.
  view->pointer().press(L.preserveColorsRow.center(), 1, {});
  EXPECT_EQ(view->pointer().pressedButton(), 8);
  view->pointer().release(L.sliderRows[0].center(), {});
  EXPECT_TRUE(c.state().preserveColors);
  EXPECT_FALSE(c.canUndo());
  EXPECT_EQ(view->pointer().pressedButton(), 0);

  // The Tone Curve header collapses the section: the curve editor's slot is
  // gone, the choice is remembered, and nothing enters the undo list.
  EXPECT_FALSE(view->curveFrame().isEmpty());
  click(60 + kHeskToneCurve);
  EXPECT_EQ(view->collapsedSections(), 1u << kHeskToneCurve);
  EXPECT_TRUE(view->curveFrame().isEmpty());
  // The mask is stored as it stands: one bit per collapsed section.
  EXPECT_EQ(platform::UserDefaults::shared().get_int("HeskRawPanelCollapsedSections", 0), 1 << kHeskToneCurve);
  EXPECT_FALSE(c.canUndo());
  // The header has moved by nothing itself, but click looks its place up again; the second press
  // opens the section and clears its bit.
  click(60 + kHeskToneCurve);
  EXPECT_EQ(view->collapsedSections(), 0u);
}

// Follows one gesture from press to release. Values change while the pointer moves, yet undo has
// to return to the value from before the press, not to one passed on the way.
TEST_F(DevelopPanel, a_slider_gesture_sets_values_live_and_is_one_undo_step_that_keeps_earlier_steps) {
  HeskDevelopControls& c = view->controls();
  // This call makes no undo step, which the count of undos below depends on. The value is here to
  // show that dragging another slider does not disturb it.
  c.setAdjustmentValues({0, 0, 0, 0, 0, -40});  // Saturation, a slider without a row
  HeskRawLayout L = view->currentLayout();
  const QRectF track = L.sliderTracks[0];
  click(7);  // an earlier step: Preserve highlights off
  // Exposure runs from -5 to 5 along the track, so three quarters of the way is -5 + 0.75 * 10 =
  // 2.5. A press on the track sets the value at once, before any drag.
  view->pointer().press(QPointF(track.left() + track.width() * 0.75, L.sliderRows[0].center().y()), 1, {});
  EXPECT_EQ(view->pointer().dragIndex(), 0);
  EXPECT_FLOAT_EQ(c.state().adjust[0], 2.5f);
  // Only x counts: the pointer may leave the row.
  view->pointer().drag(QPointF(track.right() + 40, 10));
  // The pointer is 40 points past the end of the track and the value stops at the slider's
  // maximum.
  EXPECT_FLOAT_EQ(c.state().adjust[0], 5);
  view->pointer().drag(QPointF(track.left() + track.width() * 0.51, 10));
  // At 0.51 of the track the plain sum gives 0.1, which is near enough to be drawn to 0.
  EXPECT_FLOAT_EQ(c.state().adjust[0], 0);  // snapped to the default
  view->pointer().drag(QPointF(track.left() + track.width() * 0.6, 10));
  // The release is at the far corner of the view and still leaves the value of the last drag, 0.6
  // of the track or 1. The release position is not read as a value.
  view->pointer().release(QPointF(0, 0), {});
  EXPECT_EQ(view->pointer().dragIndex(), -1);
  EXPECT_FLOAT_EQ(c.state().adjust[0], 1);
  EXPECT_FLOAT_EQ(c.state().adjust[5], -40);
  // The press and three drags are filed under the slider's name as a single step.
  EXPECT_EQ(c.undoLabel(), "Exposure");
  c.undo();
  // One undo passes over 2.5, 5 and the snapped 0 and lands on the value before the press.
  EXPECT_FLOAT_EQ(c.state().adjust[0], 0);
  EXPECT_FALSE(c.state().preserveHighlights);  // the earlier step stays
  EXPECT_EQ(c.undoLabel(), "Preserve highlights");
  c.undo();
  EXPECT_TRUE(c.state().preserveHighlights);

  // A press that leaves the value as it was makes no step; a double-click
  // resets the row as one step "Reset".
  view->pointer().press(QPointF(track.center().x(), L.sliderRows[0].center().y()), 1, {});
  view->pointer().release(QPointF(track.center().x(), L.sliderRows[0].center().y()), {});
  // The list is empty after the two undos above, and a press in the middle of the track gives 0,
  // the value already there.
  EXPECT_FALSE(c.canUndo());
  // Control codes for sliders are 80 plus the index, so 94 is slider 14.
  c.applyControl(94, 60, false);  // Detail
  L = view->currentLayout();
  // The second argument is the click count. A count of 2 resets the row, and the place along the
  // row does not matter.
  view->pointer().press(L.sliderRows[14].center(), 2, {});
  view->pointer().release(L.sliderRows[14].center(), {});
  // This slider rests at 25, so a reset has to use the row's own default and not 0.
  EXPECT_FLOAT_EQ(c.state().adjust[14], 25);
  EXPECT_EQ(c.undoLabel(), "Reset");
  c.undo();
  EXPECT_FLOAT_EQ(c.state().adjust[14], 60);
}

// The pointer's place decides what the wheel does: over the panel it scrolls, over the preview it
// moves the camera. The second argument of wheel is the pixel delta of a trackpad, the third the
// angle delta of a mouse wheel.
TEST_F(DevelopPanel, the_wheel_scrolls_the_panel_and_zooms_or_pans_the_preview) {
  view->resize(1200, 900);
  const HeskRawLayout L = view->currentLayout();
  const QPointF overPanel = L.sliderRows[0].center(), overPreview = L.previewRect.center() + QPointF(50, 20);
  // The largest scroll is the part of the content that does not fit the viewport; at the fixture's
  // usual height there would be nothing to scroll.
  const double most = L.contentHeight - L.viewportRect.height();
  view->pointer().wheel(overPanel, {}, QPointF(0, -120), {});
  // One notch is an angle delta of 120 and scrolls the panel by 10 points.
  EXPECT_DOUBLE_EQ(view->panelScroll(), 10);
  EXPECT_FLOAT_EQ(view->camera().zoom(), 1);
  view->pointer().wheel(overPanel, QPointF(0, -5000), {}, {});
  // A delta far past either end stops at that end.
  EXPECT_DOUBLE_EQ(view->panelScroll(), most);
  view->pointer().wheel(overPanel, QPointF(0, 5000), {}, {});
  EXPECT_DOUBLE_EQ(view->panelScroll(), 0);

  // A wheel notch zooms by e^0.005 about the pointer; a trackpad pans,
  // with Ctrl it zooms.
  view->pointer().wheel(overPreview, {}, QPointF(0, 120), {});
  EXPECT_NEAR(view->camera().zoom(), std::exp(0.005), 1e-6);
  view->pointer().wheel(overPreview, QPointF(0, 200), {}, Qt::ControlModifier);
  // The zoom grows by e to the power 0.005 per pixel, so 200 pixels multiply it by e. It builds on
  // the notch before, giving about 2.73.
  EXPECT_NEAR(view->camera().zoom(), std::exp(0.005) * std::exp(1.0), 1e-4);
  const float zoom = view->camera().zoom(), panX = view->camera().panX();
  // Without Ctrl the same pixel delta moves the picture one point per pixel and leaves the zoom
  // alone.
  view->pointer().wheel(overPreview, QPointF(-30, 0), {}, {});
  EXPECT_FLOAT_EQ(view->camera().zoom(), zoom);
  EXPECT_FLOAT_EQ(view->camera().panX(), panX - 30);
  // A pinch of -1 zooms by 0.05, and the zoom stops at half of fit.
  view->pointer().pinch(overPreview, -1);
  // 2.73 * 0.05 would be 0.14, below the smallest zoom, so it stops at 0.5.
  EXPECT_FLOAT_EQ(view->camera().zoom(), 0.5f);
  // A pinch over the panel is not meant for the camera and changes nothing.
  view->pointer().pinch(overPanel, 3);
  EXPECT_FLOAT_EQ(view->camera().zoom(), 0.5f);
}

// Goes through the keys in one run, so later checks rest on the zoom and modes left by earlier
// ones. Exposure is set to 1 midway and read again at the end to show that no key touched the
// develop.
TEST_F(DevelopPanel, zoom_keys_anchor_at_the_centre_and_r_space_and_escape_leave_the_develop_alone) {
  HeskDevelopControls& c = view->controls();
  // Each press doubles the zoom. The anchor is the middle of the preview, so the pan stays at 0.
  EXPECT_TRUE(key(Qt::Key_Equal, Qt::ControlModifier));
  EXPECT_FLOAT_EQ(view->camera().zoom(), 2);
  EXPECT_FLOAT_EQ(view->camera().panX(), 0);
  // Five more doublings from 2 would reach 64; the zoom stops at 16.
  for (int i = 0; i < 5; ++i) key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(view->camera().zoom(), 16);
  key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(view->camera().zoom(), 8);
  // Ctrl+0 eases back to fit; a press stops the move where it got to.
  key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(view->camera().animating());
  // No events have run since the key, so the animation has begun but not yet moved the zoom.
  EXPECT_FLOAT_EQ(view->camera().zoom(), 8);
  EXPECT_TRUE(run_events_until([&] { return !view->camera().animating(); }, 2s));
  EXPECT_FLOAT_EQ(view->camera().zoom(), 1);
  // Starts a second move from zoom 2, for the press in the panel to interrupt. Ctrl+0 is then sent
  // once more, which shows that an interrupted move can be taken up again.
  key(Qt::Key_Equal, Qt::ControlModifier);
  key(Qt::Key_0, Qt::ControlModifier);
  view->pointer().press(QPointF(view->currentLayout().panelRect.left() + 150, 10), 1, {});
  view->pointer().release(QPointF(view->currentLayout().panelRect.left() + 150, 10), {});
  EXPECT_FALSE(view->camera().animating());
  key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(run_events_until([&] { return !view->camera().animating(); }, 2s));
  EXPECT_FLOAT_EQ(view->camera().zoom(), 1);
  // The zoom keys without Ctrl go on to the window.
  EXPECT_FALSE(key(Qt::Key_Equal));

  c.applyControl(80, 1, false);
  EXPECT_FALSE(key(Qt::Key_R));
  EXPECT_FLOAT_EQ(c.state().adjust[0], 1);

  // Held Space pans a drag on the preview; a bare tap does nothing.
  EXPECT_TRUE(key(Qt::Key_Space));
  EXPECT_TRUE(view->toolModes().spaceHeld());
  const QPointF from = view->currentLayout().previewRect.center();
  // Zooms to 2 while Space is down, since the zoom shortcut must keep working then and the picture
  // needs room to pan.
  key(Qt::Key_Equal, Qt::ControlModifier);
  view->pointer().press(from, 1, {});
  view->pointer().drag(from + QPointF(25, -10));
  view->pointer().release(from + QPointF(25, -10), {});
  // The pan follows the pointer point for point. A plain drag would have changed the zoom, which
  // is still 2.
  EXPECT_FLOAT_EQ(view->camera().panX(), 25);
  EXPECT_FLOAT_EQ(view->camera().panY(), -10);
  EXPECT_FLOAT_EQ(view->camera().zoom(), 2);
  // The third argument sends the release of the key, which ends the panning mode.
  key(Qt::Key_Space, {}, true);
  EXPECT_FALSE(view->toolModes().spaceHeld());

  // Z held is the zoom key; L arms Straighten, which Escape disarms before
  // Escape asks for the close.
  key(Qt::Key_Z);
  EXPECT_TRUE(view->toolModes().zKeyDown());
  key(Qt::Key_Z, {}, true);
  EXPECT_FALSE(view->toolModes().zKeyDown());
  EXPECT_TRUE(key(Qt::Key_L));
  EXPECT_TRUE(view->toolModes().straightenMode());
  int closes = 0;
  // Counting the calls, rather than closing anything, lets the test tell the Escape that leaves a
  // mode from the one that asks for the close.
  view->onClose = [&] { ++closes; };
  // The first Escape is used up by Straighten, so the close count must still be 0 after it.
  EXPECT_TRUE(key(Qt::Key_Escape));
  EXPECT_FALSE(view->toolModes().straightenMode());
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(key(Qt::Key_Escape));
  EXPECT_EQ(closes, 1);
  EXPECT_FLOAT_EQ(c.state().adjust[0], 1);
}

// Checks that one tool at a time is in force. Holding Z borrows the zoom tool and gives the hand
// back, while choosing another tool replaces the hand for good.
TEST_F(DevelopPanel, the_hand_tool_pans_a_drag_until_another_tool_takes_over) {
  HeskDevelopControls& c = view->controls();
  const QPointF from = view->currentLayout().previewRect.center();
  // The same press, drag and release serves all tools here; whether it pans or zooms depends on
  // the tool in force at the press.
  const auto drag = [&](QPointF by) {
    view->pointer().press(from, 1, {});
    view->pointer().drag(from + by);
    view->pointer().release(from + by, {});
  };
  key(Qt::Key_Equal, Qt::ControlModifier);  // zoom 2, so the pan has room
  view->toolModes().armTool("pan");
  EXPECT_EQ(view->toolModes().activeToolID(), "pan");
  EXPECT_FALSE(view->toolModes().zoomToolOwnsPreview());
  EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
  drag(QPointF(30, 12));
  EXPECT_FLOAT_EQ(view->camera().panX(), 30);
  EXPECT_FLOAT_EQ(view->camera().panY(), 12);
  EXPECT_FLOAT_EQ(view->camera().zoom(), 2);
  EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
  // Z held lends the zoom tool: the drag zooms, and the hand comes back.
  key(Qt::Key_Z);
  // The reported tool is the one that would act now, so it reads zoom while Z is down although the
  // hand is still the chosen tool.
  EXPECT_EQ(view->toolModes().activeToolID(), "zoom");
  EXPECT_TRUE(view->toolModes().zoomToolOwnsPreview());
  drag(QPointF(100, 0));
  // A zoom drag multiplies by e for every 100 points to the right: 2 * e, about 5.44.
  EXPECT_NEAR(view->camera().zoom(), 2 * std::exp(1.0), 1e-4);
  key(Qt::Key_Z, {}, true);
  EXPECT_EQ(view->toolModes().activeToolID(), "pan");
  EXPECT_FALSE(c.canUndo());  // the camera is not part of the develop

  // Every other tool disarms it.
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* tool;
  };
  const Case cases[] = {
      {"the header's zoom tool", [&] { click(25); }, "zoom"},
      {"the crop tool", [&] { view->toolModes().armTool("crop"); }, "crop"},
      {"the L key's Straighten", [&] { key(Qt::Key_L); }, "straighten"},
      {"the C key's crop mode", [&] { key(Qt::Key_C); }, "crop"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The hand is armed again for each case, since the case before it ended on the zoom tool.
    view->toolModes().armTool("pan");
    k.act();
    EXPECT_EQ(view->toolModes().activeToolID(), k.tool);
    // Arming the zoom tool has to leave crop and Straighten mode too; otherwise the next case
    // would start inside one of them.
    view->toolModes().armTool("zoom");
    EXPECT_EQ(view->toolModes().activeToolID(), "zoom");
    EXPECT_FALSE(view->toolModes().cropMode());
    EXPECT_FALSE(view->toolModes().straightenMode());
  }
  // With the hand tool gone a plain drag zooms again.
  const float zoom = view->camera().zoom();
  // To the left the drag divides by the same factor. The zoom is compared with the value just
  // before it, so the cases above do not matter.
  drag(QPointF(-100, 0));
  EXPECT_NEAR(view->camera().zoom(), zoom / std::exp(1.0), 1e-4);
}

// Each line is measured on the picture as it is shown, already turned, so its angle is added to
// the one in force and does not replace it.
TEST_F(DevelopPanel, a_drawn_line_straightens_as_one_undo_step) {
  HeskDevelopControls& c = view->controls();
  const QPointF from = view->currentLayout().previewRect.center();
  const auto draw = [&](QPointF to) {
    view->pointer().press(from, 1, {});
    view->pointer().drag(to);
    view->pointer().release(to, {});
  };
  // The tool stays armed between lines; L is pressed once for the three drawn below.
  key(Qt::Key_L);
  const double a = 30 * std::numbers::pi / 180;
  // The line is about 7.02 points long, just short of the least length that counts.
  draw(from + QPointF(7, 0.5));  // under 8 points: nothing
  EXPECT_FALSE(c.canUndo());
  draw(from + 200 * QPointF(std::cos(a), std::sin(a)));  // falls to the right
  // View coordinates grow downwards, so this line drops 30° to the right and the picture is turned
  // back by 30°.
  EXPECT_NEAR(c.state().straightenDeg, -30, 1e-4);
  EXPECT_EQ(c.undoLabel(), "Straighten");
  EXPECT_NE(view->status().find("Straighten -30.00°"), std::string::npos) << view->status();
  // A line steeper than 45° is taken as meant to be upright. At 60° it lacks 30° to the vertical,
  // and -30 + 30 gives 0.
  draw(from + 200 * QPointF(std::cos(2 * a), std::sin(2 * a)));  // 60°: +30 towards vertical
  EXPECT_NEAR(c.state().straightenDeg, 0, 1e-4);
  // Two undos bring back -30 and then 0, one for each line that counted. The short line left no
  // step between them.
  c.undo();
  EXPECT_NEAR(c.state().straightenDeg, -30, 1e-4);
  c.undo();
  EXPECT_EQ(c.state().straightenDeg, 0);
  // The angle travels with the settings and the effect.
  c.setStraighten(12.5f);
  // A fresh set of controls given the settings must equal the first in its whole state, not just
  // in the angle.
  HeskDevelopControls other;
  other.applySettings(c.settings());
  EXPECT_EQ(other.state(), c.state());
}

// The probe is compared with the complete develop of the same picture, so both have to agree on
// the pixel's place and on its colour.
TEST_F(DevelopPanel, the_probe_reads_the_developed_pixel_under_the_pointer_and_nothing_off_the_picture) {
  const HeskRawLayout L = view->currentLayout();
  // The 8 x 4 picture fitted in the 920 x 900 preview: 110.4 points a pixel.
  const double s = std::min(920.0 / 8, 900.0 / 4) * 0.96;
  // Half of 8 x 4 pixels at s points each: this is the top left corner of the picture as drawn.
  const QPointF origin = L.previewRect.center() - QPointF(4 * s, 2 * s);
  // Turns pixel coordinates into the view point at the middle of that pixel.
  const auto at = [&](int x, int y) { return origin + QPointF((x + 0.5) * s, (y + 0.5) * s); };
  const auto probe = [&](int x, int y) {
    view->pointer().probe(at(x, y));
    // If the text does not parse, the -1 values stay and the comparisons after it fail as well.
    std::array<int, 3> c{-1, -1, -1};
    EXPECT_EQ(std::sscanf(view->pointer().probeText().c_str(), "R %d  G %d  B %d", &c[0], &c[1], &c[2]), 3) << view->pointer().probeText();
    return c;
  };
  // The probe reads what the full develop makes of that pixel.
  const auto developed = [&] {
    HeskDevelopedPixels got;
    bool landed = false;
    view->developedPixelsRGBA8WithCompletion([&](HeskDevelopedPixels p) { got = std::move(p), landed = true; });
    EXPECT_TRUE(run_events_until([&] { return landed; }, 30s));
    return got;
  };
  // The first pass runs on the default, with highlights preserved, and the second toggles the
  // switch. The two differ most at the clipped white pixel, which is why (0, 0) is among the
  // pixels read.
  for (const bool preserve : {true, false}) {
    SCOPED_TRACE(preserve ? "preserving highlights" : "clipping highlights");
    if (view->controls().state().preserveHighlights != preserve) click(7);
    // Asked for again in each pass, because the switch changes what the develop gives.
    const HeskDevelopedPixels full = developed();
    ASSERT_TRUE(full.pixels);
    // The first and last pixels of the picture are included, so an offset or a swapped axis in the
    // probe would show.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3, 2}, std::pair{7, 3}}) {
      const std::array<int, 3> c = probe(x, y);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(c[std::size_t(k)], (*full.pixels)[std::size_t(y * full.width + x) * 4 + std::size_t(k)], 1)
            << x << "," << y << " channel " << k;
    }
  }
  view->pointer().probe(at(0, 0));
  std::printf("a clipped white pixel probes as %s without highlight preservation\n", view->pointer().probeText().c_str());
  // The loop ended with preservation off; this turns it on again for the checks that follow.
  click(7);
  const int r = probe(3, 2)[0];
  // The source red at column 3 is 30 + 3 * 20 = 90, and at rest the develop keeps it nearly as it
  // is.
  EXPECT_NEAR(r, 90, 3);
  // Exposure brightens what the probe reads.
  view->controls().applyControl(80, 1, false);
  EXPECT_GT(probe(3, 2)[0], r + 20);
  // One point is over the preview but above the picture, the other over the panel. Both must also
  // clear the text left from the probe before.
  for (const QPointF off : {QPointF(origin.x() + 4 * s, 40), L.sliderRows[0].center()}) {
    view->pointer().probe(off);
    EXPECT_EQ(view->pointer().probeText(), "") << off.x() << " " << off.y();
  }
  // The colour-grading wheels and the HSL curves reach the develop, each
  // only while its switch is on.
  view->controls().applyControl(80, 0, false);
  // The reading with exposure back at 0 is the baseline for both grades and is compared exactly.
  const std::array<int, 3> plain = probe(3, 2);
  struct Grade {
    const char* what;
    // On holds the values that make the picture brighter, off just the switch that silences them.
    std::map<std::string, double> on, off;
  };
  // Lists travel in the flat settings map as a count under .n and elements under their index: the
  // HSL list has a count of 7 and the elements 0 to 6.
  const Grade grades[] = {
      {"a global wheel's luma", {{"cr.cw.n", 12}, {"cr.cw.11", 1.0}}, {{"cr.wheels", 0}}},
      {"an HSL luminance curve raised over every hue",
       {{"cr.hsl.n", 7}, {"cr.hsl.0", 0}, {"cr.hsl.1", 0}, {"cr.hsl.2", 2}, {"cr.hsl.3", 0}, {"cr.hsl.4", 0.75},
        {"cr.hsl.5", 1}, {"cr.hsl.6", 0.75}},
       {{"cr.hslOn", 0}}},
  };
  for (const Grade& g : grades) {
    SCOPED_TRACE(g.what);
    view->controls().applySettings(g.on);
    const std::array<int, 3> graded = probe(3, 2);
    // The three channels are summed, so the check asks for more light and not for a particular
    // hue.
    EXPECT_GT(graded[0] + graded[1] + graded[2], plain[0] + plain[1] + plain[2] + 15);
    // Applies the switch without touching the values, so an exact return to the baseline shows
    // that the switch alone decides.
    view->controls().applySettings(g.off);
    EXPECT_EQ(probe(3, 2), plain);
    // Clears the grade and its switch, so that the next grade starts from the baseline.
    view->controls().resetAllDevelop();
    view->controls().applyControl(80, 0, false);
    EXPECT_EQ(probe(3, 2), plain);
  }
}

TEST_F(DevelopPanel, the_panel_paints_its_rows_from_the_develop_values) {
  // Compares colours in a picture of the real widget, where the other tests read the state.
  view->show();
  const HeskRawLayout L = view->currentLayout();
  // Grabs the view anew on each call, so a colour read after a click shows the result of that
  // click. The mask removes the alpha byte for comparison with plain RGB.
  const auto colour_at = [&](QPointF p) { return view->grab().toImage().pixelColor(p.toPoint()).rgb() & 0xFFFFFF; };
  // A ticked box is the accent; unticked it is dark grey.
  EXPECT_EQ(colour_at(L.preserveHighlightsBox.center() + QPointF(-4, -4)), 0xFFCC00u);
  click(7);
  // Sampled 4 points up and left of the centre, still inside the 14-point box, where its fill
  // shows.
  EXPECT_EQ(colour_at(L.preserveHighlightsBox.center() + QPointF(-4, -4)), 0x3A3A3Au);
  // A bypassed section is veiled: a row's track darkens.
  const QPointF track(L.sliderTracks[3].left() + 3, L.sliderTracks[3].center().y());
  // Read before the eye is pressed, since the veil is checked as a change and not as a fixed
  // colour.
  const QRgb lit = colour_at(track);
  click(32 + kHeskBasic);
  EXPECT_LT(qRed(colour_at(track)), qRed(lit));
  view->hide();
}

// Takes crop mode through its ways out: Escape drops the edges, while Return and the Crop button
// commit them. It then checks that the committed crop reaches the develop and the probe.
TEST_F(DevelopPanel, a_crop_drawn_in_crop_mode_commits_as_one_undo_step_and_crops_the_develop) {
  HeskDevelopControls& c = view->controls();
  // Crop mode shows the whole picture, which may take an event loop turn or more to be ready. The
  // frame is empty until then, and a drag begun earlier would have no corner to catch.
  const auto uncropped_frame = [&] {
    EXPECT_TRUE(run_events_until([&] { return !view->toolModes().cropRectInView(view->currentLayout()).isEmpty(); }, 30s));
    return view->toolModes().cropRectInView(view->currentLayout());
  };
  const auto drag = [&](QPointF from, QPointF to) {
    view->pointer().press(from, 1, {});
    view->pointer().drag(to);
    view->pointer().release(to, {});
  };
  EXPECT_TRUE(key(Qt::Key_C));
  ASSERT_TRUE(view->toolModes().cropMode());
  QRectF frame = uncropped_frame();
  // An edge dragged past its opposite stops 5 % of the picture short of it.
  drag(frame.topLeft(), frame.topLeft() + QPointF(frame.width() * 0.97, 0));
  // The left edge was sent to 0.97 with the right one at 1, so it stops at 1 - 0.05 = 0.95. The
  // crop is held as left, top, right, bottom in fractions of the picture.
  EXPECT_NEAR(view->toolModes().editedCrop()[0], 0.95f, 1e-6);
  EXPECT_EQ(view->toolModes().editedCrop()[2], 1);
  EXPECT_TRUE(key(Qt::Key_Escape));
  EXPECT_TRUE(key(Qt::Key_C));
  frame = uncropped_frame();
  // Leaving with Escape and entering again starts from the committed crop, here the full frame,
  // and not from the edges last drawn.
  EXPECT_EQ(view->toolModes().editedCrop(), (std::array<float, 4>{0, 0, 1, 1}));
  // Escape leaves crop mode and drops the edges drawn.
  drag(frame.topLeft(), frame.topLeft() + QPointF(frame.width() / 4, frame.height() / 4));
  EXPECT_FLOAT_EQ(view->toolModes().editedCrop()[0], 0.25f);
  EXPECT_TRUE(key(Qt::Key_Escape));
  EXPECT_FALSE(view->toolModes().cropMode());
  // The edges were held by the tool alone, so the develop and its undo list have not changed.
  EXPECT_TRUE(c.state().cropIsFullFrame());
  EXPECT_FALSE(c.canUndo());

  // The top-left corner to a quarter in, then Return: the edges go where
  // the pointer is.
  key(Qt::Key_C);
  frame = uncropped_frame();
  // The corner is caught 2 points inside. The edges go to the pointer itself, so the result is
  // exactly a quarter, with those 2 points not carried along.
  drag(frame.topLeft() + QPointF(2, 2), frame.topLeft() + QPointF(frame.width() / 4, frame.height() / 4));
  EXPECT_TRUE(key(Qt::Key_Return));
  EXPECT_FALSE(view->toolModes().cropMode());
  EXPECT_NEAR(c.state().crop[0], 0.25f, 1e-5);
  EXPECT_NEAR(c.state().crop[1], 0.25f, 1e-5);
  // Dragging the top left corner leaves the right edge where it was.
  EXPECT_EQ(c.state().crop[2], 1);
  EXPECT_EQ(c.undoLabel(), "Crop");
  // Without crop mode Return goes on to the window.
  EXPECT_FALSE(key(Qt::Key_Return));

  // The develop is the 6 x 3 pixels from (2, 1), and the probe reads them.
  HeskDevelopedPixels got;
  bool landed = false;
  view->developedPixelsRGBA8WithCompletion([&](HeskDevelopedPixels p) { got = std::move(p), landed = true; });
  ASSERT_TRUE(run_events_until([&] { return landed; }, 30s));
  // Three quarters of 8 x 4 pixels is 6 x 3.
  EXPECT_EQ(got.width, 6);
  EXPECT_EQ(got.height, 3);
  const HeskRawLayout L = view->currentLayout();
  // The cropped picture is fitted to the preview afresh, so the scale is worked out from 6 x 3 and
  // not from the size before the crop.
  const double s = std::min(L.previewRect.width() / 6, L.previewRect.height() / 3) * 0.96;
  // Aims at the middle of the first pixel the crop keeps.
  view->pointer().probe(L.previewRect.center() - QPointF(3 * s, 1.5 * s) + QPointF(0.5 * s, 0.5 * s));
  int rgb[3] = {-1, -1, -1};
  ASSERT_EQ(std::sscanf(view->pointer().probeText().c_str(), "R %d  G %d  B %d", &rgb[0], &rgb[1], &rgb[2]), 3) << view->pointer().probeText();
  EXPECT_NEAR(rgb[0], (*got.pixels)[0], 1);
  EXPECT_NEAR(rgb[1], (*got.pixels)[1], 1);
  // That is pixel (2, 1) of the source: red 30 + 2 * 20 = 70 and green 40 + 30 = 70.
  EXPECT_NEAR(rgb[0], 70, 3);
  EXPECT_NEAR(rgb[1], 70, 3);

  c.undo();
  EXPECT_TRUE(c.state().cropIsFullFrame());
  c.redo();
  // The crop has to be back before the reset box is pressed, or the reset would have nothing to
  // undo.
  ASSERT_FALSE(c.state().cropIsFullFrame());
  // The crop's reset box is one step "Reset"; the Crop button enters crop
  // mode and, pressed again, applies the crop.
  click(115);
  EXPECT_TRUE(c.state().cropIsFullFrame());
  EXPECT_EQ(c.undoLabel(), "Reset");
  click(56);
  EXPECT_TRUE(view->toolModes().cropMode());
  frame = uncropped_frame();
  // The drag ends level with the bottom edge, so the right edge moves to one half and the bottom
  // one stays.
  drag(frame.bottomRight() - QPointF(2, 2), frame.bottomRight() - QPointF(frame.width() / 2, 0));
  click(56);
  EXPECT_FALSE(view->toolModes().cropMode());
  EXPECT_NEAR(c.state().crop[2], 0.5f, 1e-5);
  EXPECT_EQ(c.undoLabel(), "Crop");
}

// Works as a re-edit does: one window is set up and closed, and a second takes its settings. The
// second starts on the default profile, so a change there can come from the settings alone.
TEST_F(DevelopPanel, the_settings_keep_the_output_profile_for_a_re_edited_effect) {
  // The stored choice decides whether the profile row is shown, and the picks below need the row.
  platform::UserDefaults::shared().set("WexoCameraRawHideProfileRow", false);
  const auto open_window = [&] {
    // QPointer turns null when the window is deleted, so it does not dangle after the explicit
    // deletes below.
    QPointer<WexoCameraRawWindowController> window =
        WexoCameraRawWindowController::developURL(view->url(), "Done", [](auto...) { return true; });
    EXPECT_TRUE(window);
    // The document's profile is given before any pick, so the list of profiles is in place when
    // the test uses it.
    window->setDocumentColorProfile(photodoc::color::lcms::srgb_profile_bytes(), "Document RGB");
    window->setDocumentDisplayLattice(nullptr);
    return window;
  };
  QPointer<WexoCameraRawWindowController> first = open_window();
  ASSERT_FALSE(first->outputProfileRowHidden());
  ASSERT_TRUE(pick_output_profile(*first->editView(), 1));
  first->editView()->controls().applyControl(80, 0.75f, false);
  // A copy of the settings, which outlives the window deleted next.
  const std::map<std::string, double> kept = first->developSettings();
  delete first.data();

  QPointer<WexoCameraRawWindowController> again = open_window();
  HeskOutputProfiles& profiles = again->editView()->outputProfiles();
  ASSERT_EQ(profiles.selectedIndex(), 0);
  again->applyDevelopSettings(kept);
  EXPECT_EQ(profiles.selectedIndex(), 1);
  EXPECT_FLOAT_EQ(again->editView()->controls().state().adjust[0], 0.75f);
  // The default profile writes an empty name and selects the default back;
  // a name no longer offered leaves the choice alone.
  ASSERT_TRUE(pick_output_profile(*again->editView(), 0));
  std::map<std::string, double> plain = again->developSettings();
  // The name travels as a count and character codes. A count of 0 stands for the default and is
  // written, not left out, which lets it switch a window back.
  EXPECT_EQ(plain.at("cr.profileName.n"), 0);
  // Moves away from the default first; otherwise selecting it back would not show.
  ASSERT_TRUE(pick_output_profile(*again->editView(), 1));
  again->applyDevelopSettings(plain);
  EXPECT_EQ(profiles.selectedIndex(), 0);
  std::map<std::string, double> gone = kept;
  // Changes the first character, so the name matches none on offer while its length and the other
  // settings stay valid.
  gone["cr.profileName.0"] = 'X';
  again->applyDevelopSettings(gone);
  EXPECT_EQ(profiles.selectedIndex(), 0);
  delete again.data();
  // The stored defaults are shared by the whole process, so the key is taken out for the tests
  // that follow.
  platform::UserDefaults::shared().remove("WexoCameraRawHideProfileRow");
}

// Saves one preset with a chosen profile and one with the default, then picks them and two altered
// ones from the menu.
TEST_F(DevelopPanel, a_preset_carries_the_output_profile_and_a_pick_selects_it) {
  platform::UserDefaults::shared().set("WexoCameraRawHideProfileRow", false);
  korvi::testing::TempDir data;
  const char* had = std::getenv("XDG_DATA_HOME");
  // The text is copied before setenv, which may make the pointer from getenv invalid. Afterwards
  // the pointer is used just to tell whether the variable was set.
  const std::string kept = had ? had : "";
  // Redirected before the window opens, so presets are written to and read from the temporary
  // folder and not the user's own.
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  QPointer<WexoCameraRawWindowController> window =
      WexoCameraRawWindowController::developURL(view->url(), "Done", [](auto...) { return true; });
  ASSERT_TRUE(window);
  window->setDocumentColorProfile(photodoc::color::lcms::srgb_profile_bytes(), "Document RGB");
  window->setDocumentDisplayLattice(nullptr);
  HeskOutputProfiles& profiles = window->editView()->outputProfiles();
  // Index 1 has to exist for the test to have a profile other than the default.
  ASSERT_GT(profiles.count(), 1);
  ASSERT_TRUE(pick_output_profile(*window->editView(), 1));
  const std::string chosen = profiles.selectedProfileName();
  const std::filesystem::path folder = data / "Korvi/Hesk/Presets";
  // A preset is written once its thumbnail is developed.
  ASSERT_TRUE(window->savePreset("Tagged"));
  // The file appears later, through the event loop. Waiting for it before the profile is changed
  // keeps the next choice out of this preset.
  ASSERT_TRUE(run_events_until([&] { return std::filesystem::exists(folder / "Tagged.json"); }, 30s));
  ASSERT_TRUE(pick_output_profile(*window->editView(), 0));
  ASSERT_TRUE(window->savePreset("Plain"));
  ASSERT_TRUE(run_events_until([&] { return std::filesystem::exists(folder / "Plain.json"); }, 30s));
  const nlohmann::json tagged = HeskLoadPresetPayload(folder / "Tagged.json");
  ASSERT_TRUE(tagged.contains("profileName"));
  EXPECT_EQ(tagged["profileName"], chosen);
  // A preset stores the default by its name, where the settings map stores an empty one.
  EXPECT_EQ(HeskLoadPresetPayload(folder / "Plain.json")["profileName"], profiles.names()[0]);

  // Opens the menu anew, so presets written since the last time are listed, and triggers the entry
  // with that text. False means that no such entry was found.
  const auto pick = [&](const QString& name) {
    window->choosePreset();
    for (QAction* a : window->presetMenu()->actions())
      if (a->text() == name) return a->trigger(), true;
    return false;
  };
  // Hovering leaves the profile alone; a pick selects the preset's.
  window->choosePreset();
  for (QAction* a : window->presetMenu()->actions())
    if (a->text() == "Tagged") emit window->presetMenu()->hovered(a);
  // The condition is false throughout, so this runs events for the full 200 ms and gives a hover
  // preview time to act before the profile is checked.
  run_events_until([] { return false; }, 200ms);
  EXPECT_EQ(profiles.selectedIndex(), 0);
  window->presetMenu()->hide();
  ASSERT_TRUE(pick("Tagged"));
  EXPECT_EQ(profiles.selectedProfileName(), chosen);
  ASSERT_TRUE(pick("Plain"));
  EXPECT_EQ(profiles.selectedIndex(), 0);
  // A name not offered here takes the default entry; a payload without one
  // leaves the choice.
  std::string why;
  nlohmann::json odd = tagged;
  // The two altered payloads differ from Tagged in the profile name alone, one unknown and one
  // absent.
  odd["profileName"] = "Nowhere RGB";
  ASSERT_FALSE(HeskWritePreset(folder, "Odd", odd, {}, &why).empty());
  nlohmann::json none = tagged;
  none.erase("profileName");
  ASSERT_FALSE(HeskWritePreset(folder, "None", none, {}, &why).empty());
  // Starts from index 1, so that None leaving the choice and Odd falling back to 0 give different
  // results. None comes first because Odd would move the choice to 0.
  profiles.selectProfileIndex(1);
  ASSERT_TRUE(pick("None"));
  EXPECT_EQ(profiles.selectedIndex(), 1);
  ASSERT_TRUE(pick("Odd"));
  EXPECT_EQ(profiles.selectedIndex(), 0);
  delete window.data();
  // A variable that was not set before is removed, which is not the same as setting it to an empty
  // text.
  if (had) setenv("XDG_DATA_HOME", kept.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  platform::UserDefaults::shared().remove("WexoCameraRawHideProfileRow");
}

// Each case is read into fresh controls and then passed on through settings() to a second set, so
// reading and writing are checked against each other.
TEST(DevelopSettings, the_bypass_word_straighten_angle_and_crop_read_from_settings_and_xmp) {
  struct Case {
    const char* what;
    std::map<std::string, double> settings;
    // Null where the case has no packet; the packet is applied first and the settings after it, so
    // the settings have the last word.
    const char* xmp;
    std::uint32_t bypass;
    float straighten;
  };
  const Case cases[] = {
      {"a mask as it was written", {{"cr.bypass", 0x44}}, nullptr, 0x44, 0},
      {"a negative mask is none", {{"cr.bypass", -3}}, nullptr, 0, 0},
      {"an angle past 45 is clamped", {{"cr.straighten", 60}}, nullptr, 0, 45},
      {"absent keys leave the view alone", {{"cr.ph", 1}}, nullptr, 0, 0},
      {"our packet's keys", {}, R"(<x crs:HeskSectionsBypassed="6" crs:HeskStraighten="-2.5"/>)", 6, -2.5f},
      {"a number that is not one reads 0", {}, R"(<x crs:HeskStraighten="tilted"/>)", 0, 0},
  };
  // With the right edge alone given, the other three take their full-frame values.
  HeskDevelopControls cropped;
  cropped.applySettings({{"cr.cropR", 0.8}});
  EXPECT_EQ(cropped.state().crop, (std::array<float, 4>{0, 0, 0.8f, 1}));
  cropped.applySettings({{"cr.cropL", 0.9}, {"cr.cropR", 0.9}});  // no width: the full frame
  EXPECT_TRUE(cropped.state().cropIsFullFrame());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeskDevelopControls controls;
    if (c.xmp) controls.applyInitialXMP(c.xmp);
    controls.applySettings(c.settings);
    EXPECT_EQ(controls.state().sectionsBypassed, c.bypass);
    EXPECT_FLOAT_EQ(controls.state().straightenDeg, c.straighten);
    HeskDevelopControls copy;
    copy.applySettings(controls.settings());
    // Comparing whole states shows that a clamped or rejected value is also written out in its
    // corrected form: 60 comes back as 45 in both.
    EXPECT_EQ(copy.state(), controls.state());
  }
}

}  // namespace
}  // namespace brenlow
