// The adjustment panels' shared channel tabs, the Curves panel's value boxes
// and the Levels panel's handles, boxes and clipping preview.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoAdjustChannelStripView.h"
#include "Brenlow/views/WexoCurvesSkiaPanelView.h"
#include "Brenlow/views/WexoLevelsSkiaPanelView.h"
#include "Brenlow/views/adjust_channel_strip.h"
#include "Brenlow/views/adjust_inline_editor.h"

namespace brenlow {
namespace {

// Checks the channel tabs on their own, then the Curves and Levels panels built on them. Free and
// static functions are tested with plain tables; the views are driven by presses, drags and
// releases at computed points, with callbacks that collect what the panel asks for. The panels
// report values to their owner, and the tests never feed those back, so the shown state changes
// only when a setter is called. Tab positions exist only after a draw, which is why grab() comes
// before tabs are read or clicked.
TEST(AdjustChannelStrip, alt_digits_pick_the_first_eight_bands_and_nothing_else) {
  struct Case {
    const char* what;
    bool shift, control, alt, meta;
    const char* text;
    std::size_t titles;
    std::int64_t band;
  };
  // The band is the digit minus 2, so "2" gives 0 and "9" gives 7, and it must be smaller than the
  // number of titles: "5" gives 3, which three titles do not have. Shift, Control or Meta beside
  // Alt rules the key out.
  const Case cases[] = {
      {"Alt-2 is the first band", false, false, true, false, "2", 4, 0},
      {"Alt-9 the eighth", false, false, true, false, "9", 9, 7},
      {"Alt-Shift-2 is not one", true, false, true, false, "2", 4, -1},
      {"Ctrl-Alt-2 is not one", false, true, true, false, "2", 4, -1},
      {"Meta-Alt-2 is not one", false, false, true, true, "2", 4, -1},
      {"Alt-5 with three titles is passed on", false, false, true, false, "5", 3, -1},
      {"Alt-1 names no band", false, false, true, false, "1", 4, -1},
      {"a digit without Alt", false, false, false, false, "3", 4, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(channelBandForOptionDigit(c.shift, c.control, c.alt, c.meta, c.text, c.titles), c.band) << c.what;
  AdjChannelStrip strip;
  // Ten tabs, so that there are some past the last key.
  for (int i = 0; i < 10; ++i) strip.titles.push_back(i == 1 ? "Red" : "C" + std::to_string(i));
  // The tool tip runs the rule backwards: tab 1 is reached by digit 1 + 2 = 3.
  EXPECT_EQ(channelTabToolTip(strip, 1), "Red (Alt+3)");
  EXPECT_EQ(channelTabToolTip(strip, 8), "C8") << "the ninth tab has no key";
  // Index 10 is one past the last tab and gives an empty text.
  EXPECT_EQ(channelTabToolTip(strip, 10), "");
}

TEST(AdjustChannelStrip, the_view_asks_its_owner_and_never_selects_by_itself) {
  ensure_qt_test_application();
  WexoAdjustChannelStripView view;
  view.resize(400, 26);
  std::vector<std::int64_t> asked;
  view.onSelectBand = [&asked](std::int64_t band) { asked.push_back(band); };
  view.setChannelTitles({"RGB", "Red", "Green", "Blue"}, {}, 0, true);
  view.clickAt(5, 20);
  EXPECT_TRUE(asked.empty()) << "before the first draw there are no tabs";
  // Drawing into an image is enough to lay the tabs out; no window needs to be shown.
  view.grab();
  ASSERT_EQ(view.tabRects().size(), 4u);
  const PanelRect green = view.tabRects()[2];
  view.clickAt(green.x + 2, green.y + 2);
  EXPECT_EQ(asked, std::vector<std::int64_t>{2});
  EXPECT_EQ(view.strip().selected, 0) << "the owner sets the band";
  // Alt-2 names band 0, which is already selected. The key is used up, so that it goes no further,
  // but the owner is not asked again.
  EXPECT_TRUE(view.keyEquivalent(false, false, true, false, "2")) << "the selected band's key is taken";
  EXPECT_EQ(asked.size(), 1u);
  // The same titles with the last argument false, which disables the strip; green's rectangle
  // still holds for the click.
  view.setChannelTitles({"RGB", "Red", "Green", "Blue"}, {}, 0, false);
  view.grab();
  view.clickAt(green.x + 2, green.y + 2);
  EXPECT_FALSE(view.keyEquivalent(false, false, true, false, "3"));
  EXPECT_EQ(asked.size(), 1u) << "a disabled strip ignores clicks and keys";
  EXPECT_EQ(view.tabFont().size, 12);
  view.setCompact(true);
  EXPECT_EQ(view.strip().padX, 9);
  EXPECT_EQ(view.tabFont().size, 11);
  EXPECT_EQ(WexoAdjustChannelStripView::bandHeightCompact(true), 22);
}

// Both panels lay their tabs out by the one rule of their base: after a
// change of size, before any draw, and drawn.
TEST(AdjustChannelStrip, curves_and_levels_tabs_take_the_compact_padding_alike) {
  ensure_qt_test_application();
  WexoCurvesSkiaPanelView curves;
  WexoLevelsSkiaPanelView levels;
  std::vector<AdjChannelPanelView*> panels{&curves, &levels};
  for (AdjChannelPanelView* panel : panels) {
    panel->resize(320, 300);
    panel->setChannelTitles({"RGB", "Red", "Green", "Blue"}, {}, 0, true);
  }
  // Goes to compact, back and to compact again, so that padding left over from the size before
  // would show up.
  for (const bool compact : {true, false, true}) {
    curves.setCompact(compact);
    levels.setCompact(compact);
    for (AdjChannelPanelView* panel : panels) {
      // Read before grab(), because the padding must follow setCompact() itself and not wait for
      // the next draw.
      EXPECT_EQ(panel->strip().padX, AdjPanelMetrics::forSize(compact).padX) << "before the draw, compact " << compact;
      panel->grab();
    }
    ASSERT_EQ(curves.tabRects().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(levels.tabRects()[i].x, curves.tabRects()[i].x) << "tab " << i << ", compact " << compact;
      EXPECT_EQ(levels.tabRects()[i].w, curves.tabRects()[i].w) << "tab " << i << ", compact " << compact;
      EXPECT_EQ(levels.tabRects()[i].h, curves.tabRects()[i].h) << "tab " << i << ", compact " << compact;
    }
  }
  // The loop ended in compact size, so these are the compact tabs.
  EXPECT_LT(curves.tabRects()[3].right(), 200) << "the compact tabs are the narrow ones";
}

TEST(CurvesPanel, boxes_sit_where_the_metrics_put_them_and_scrub_two_points_a_level) {
  ensure_qt_test_application();
  // The static form takes the panel's width and metrics, so positions can be checked without a
  // panel; the form with one argument further down uses the panel's own.
  EXPECT_EQ(WexoCurvesSkiaPanelView::boxRectForField(0, 300, AdjPanelMetrics::forSize(false)).x, 89);
  EXPECT_EQ(WexoCurvesSkiaPanelView::boxRectForField(1, 300, AdjPanelMetrics::forSize(false)).x, 229);
  EXPECT_EQ(WexoCurvesSkiaPanelView::boxRectForField(0, 300, AdjPanelMetrics::forSize(true)).x, 81);
  EXPECT_EQ(WexoCurvesSkiaPanelView::boxRectForField(1, 300, AdjPanelMetrics::forSize(true)).x, 193);
  EXPECT_EQ(WexoCurvesSkiaPanelView::heightForGraphSide(100), 22 + 10 + 100 + 36);
  EXPECT_EQ(WexoCurvesSkiaPanelView::heightForGraphSide(10, true), 22 + 10 + 64);

  WexoCurvesSkiaPanelView panel;
  panel.resize(320, 300);
  std::vector<std::int64_t> inputs;
  panel.onSetInput = [&inputs](std::int64_t v) { inputs.push_back(v); };
  const PanelRect box = panel.boxRectForField(0);
  // No readout has been set yet, so neither the drag nor the release may have an effect.
  panel.pressAt(box.x + 5, box.y + 5);
  panel.dragTo(box.x + 30);
  EXPECT_TRUE(inputs.empty()) << "no point shown: the boxes do nothing";
  panel.release();
  EXPECT_EQ(panel.editField(), -1);
  panel.setReadoutInput(100, 80, true);
  panel.pressAt(box.x + 5, box.y + 5);
  // Each drag is measured from the press, not from the one before: travel 1, 3 and 9 is 0.5, 1.5
  // and 4.5 levels, which round up to 1, 2 and 5 on top of 100.
  for (double travel : {1.0, 3.0, 9.0}) panel.dragTo(box.x + 5 + travel);
  EXPECT_EQ(inputs, (std::vector<std::int64_t>{101, 102, 105}));
  // 1000 points would be 500 levels up, so the value stops at the top of the range.
  panel.dragTo(box.x + 5 + 1000);
  EXPECT_EQ(inputs.back(), 255);
  panel.release();
  EXPECT_EQ(panel.editField(), -1) << "a scrub opens no editor";
  // A press and release with no drag between them is a click, and it is the release that opens the
  // editor.
  panel.pressAt(box.x + 5, box.y + 5);
  panel.release();
  ASSERT_EQ(panel.editField(), 0);
  panel.editor()->setText("300");
  panel.endEditing(true);
  EXPECT_EQ(inputs.back(), 255) << "typed values are clamped";
  panel.beginEditingField(0);
  panel.editor()->setText("   ");
  // The count is compared, since the last value alone would not show a repeated commit.
  const std::size_t before = inputs.size();
  panel.endEditing(true);
  EXPECT_EQ(inputs.size(), before) << "only spaces commit nothing";
  panel.beginEditingField(0);
  // The last argument says whether there is a point; without one the open editor has nothing left
  // to edit.
  panel.setReadoutInput(0, 0, false);
  EXPECT_EQ(panel.editField(), -1) << "clearing the point ends the edit without a commit";
  EXPECT_EQ(inputs.size(), before);
}

TEST(LevelsPanel, handles_pick_the_nearest_field_and_alt_drags_switch_the_clip_preview) {
  ensure_qt_test_application();
  EXPECT_EQ(WexoLevelsSkiaPanelView::contentHeight(false, false), 288);
  EXPECT_EQ(WexoLevelsSkiaPanelView::contentHeight(true, false), 186);
  struct Gamma {
    const char* text;
    int direction;
    bool shift;
    const char* expected;
  };
  // A step is 0.01, or 0.10 with Shift. 99.95 + 0.10 would be 100.05 and stops at 99.99, while
  // 0.10 is already the lowest value. The result has two decimals even when the text had none: "2"
  // becomes "2.01".
  const Gamma steps[] = {{"99.95", 1, true, "99.99"}, {"0.10", -1, false, "0.10"}, {"1.00", 1, true, "1.10"},
                         {"2", 1, false, "2.01"}};
  for (const Gamma& g : steps)
    EXPECT_EQ(WexoLevelsSkiaPanelView::steppedGammaText(g.text, g.direction, g.shift), g.expected) << g.text;

  WexoLevelsSkiaPanelView panel;
  panel.resize(267, 300);  // a plate of 255 points: a level a point
  std::vector<std::pair<int, std::int64_t>> levels;
  std::vector<std::pair<int, bool>> clips;
  panel.onSetLevel = [&levels](int field, std::int64_t level) { levels.emplace_back(field, level); };
  panel.onClipPreview = [&clips](int field, bool on) { clips.emplace_back(field, on); };
  // Black, gray and white share level 100 here, so distance cannot decide and the order of the
  // fields does.
  panel.setBlack(100, 100, "", 100, 0, 255);
  const PanelRect track = panel.inputTrackRect();
  EXPECT_EQ(panel.nearestInputFieldTo(panel.handleXForValue(100)), 0) << "all three at one level: black";
  panel.setBlack(50, 100, "1.00", 150, 0, 255);
  // 75 is 25 levels from black at 50 and 25 from gray at 100; ties go to the lower field number.
  EXPECT_EQ(panel.nearestInputFieldTo(panel.handleXForValue(75)), 0) << "black wins a tie with gray";
  EXPECT_EQ(panel.nearestInputFieldTo(panel.handleXForValue(125)), 1) << "gray wins a tie with white";
  panel.setBlack(0, 128, "1.00", 255, 100, 200);
  // The output handles are numbered after the three inputs, so low is field 3; 150 is 50 away from
  // both 100 and 200.
  EXPECT_EQ(panel.nearestOutputFieldTo(panel.handleXForValue(150)), 3) << "low wins a tie";

  // Level 10 is 10 from black and 118 from gray, so the press takes hold of black without landing
  // on it.
  panel.pressAt(panel.handleXForValue(10), track.y + 5, false);
  EXPECT_EQ(panel.dragField(), 0);
  // Alt is read again at every drag, so the preview can start and stop within one drag.
  panel.dragTo(panel.handleXForValue(20), true);
  EXPECT_EQ(clips, (std::vector<std::pair<int, bool>>{{0, true}})) << "Alt pressed mid-drag";
  panel.dragTo(panel.handleXForValue(25), false);
  EXPECT_EQ(clips.back(), (std::pair<int, bool>{0, false})) << "Alt released";
  panel.dragTo(panel.handleXForValue(30), true);
  // Let go with Alt still held, so the release itself has to switch the preview off.
  panel.release();
  EXPECT_EQ(clips.back(), (std::pair<int, bool>{0, false})) << "the release ends it";
  EXPECT_EQ(levels.back(), (std::pair<int, std::int64_t>{0, 30}));
  clips.clear();
  // The list was emptied first, so an entry made by this drag could not be missed.
  panel.pressAt(panel.handleXForValue(128), track.y + 5, true);
  EXPECT_EQ(panel.dragField(), 1);
  panel.dragTo(panel.handleXForValue(140), true);
  EXPECT_TRUE(clips.empty()) << "the gray point shows no clipping";
  panel.release();

  const PanelRect white = panel.boxRectForField(2);
  // Here the press alone opens the editor, with no release; in the Curves panel it opens on the
  // release.
  panel.pressAt(white.x + 3, white.y + 3, false);
  ASSERT_NE(panel.editor(), nullptr);
  ASSERT_TRUE(panel.editor()->editing());
  panel.editor()->setText("300");
  panel.endEditing(true);
  // The typed 300 is passed on as it is, unlike in the Curves panel, which limits it to 255 before
  // reporting.
  EXPECT_EQ(levels.back(), (std::pair<int, std::int64_t>{2, 300})) << "the owner keeps the limits";
  std::vector<std::string> gammas;
  panel.onSetGammaText = [&gammas](const std::string& text) { gammas.push_back(text); };
  // Field 1 is edited as gamma text: it starts from the "1.00" given to setBlack and is reported
  // through onSetGammaText.
  panel.beginEditingField(1);
  EXPECT_EQ(panel.editor()->text(), "1.00");
  panel.editor()->setText(" 2.5 ");
  panel.endEditing(true);
  // The spaces around the number are gone, but the text is not brought to two decimals.
  EXPECT_EQ(gammas, std::vector<std::string>{"2.5"});
}

}  // namespace
}  // namespace brenlow
