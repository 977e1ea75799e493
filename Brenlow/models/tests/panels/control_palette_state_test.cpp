// The Control Palette's vector face: what a selection record shows about the
// reference point and the ruler origin, that copying a record (or clearing
// it) sends nothing, and what each edit sends to the window's engine.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoControlPaletteState.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"

namespace brenlow {
namespace {

// Rounds to three decimals and trims the rest, so 110 is logged as "110" and the expected lists
// stay easy to read.
std::string num(double v) { return platform::format_trimmed(v, 3); }

// Writes down every requirement the face calls, in order.
class RecordingEngine : public SVGInfoPanelVMProtocol {
 public:
  void change_attribute(std::string name, double value, bool commit) override {
    // An uncommitted change gets the mark " live". No expected list contains it, so an edit sent
    // without its commit flag fails the test.
    calls.push_back(name + " " + num(value) + (commit ? "" : " live"));
  }
  void change_angle(std::int64_t a) override { calls.push_back("angle " + std::to_string(a)); }
  void change_stroke_style(std::string dash) override { calls.push_back("dash [" + dash + "]"); }
  void set_stroke_attr(std::string name, std::string value) override { calls.push_back(name + " " + value); }
  void set_scale_strokes(bool on) override { calls.push_back(std::string("scale-strokes ") + (on ? "on" : "off")); }
  void pick_color(std::string hex, SVGPanelEnumColorType target) override {
    calls.push_back("pick " + hex + (target == SVGPanelEnumColorType::fill ? " fill" : " stroke"));
  }
  void switch_paint() override { calls.push_back("swap"); }
  void align_element(std::string code) override { calls.push_back("align " + code); }
  void distribute(std::string code) override { calls.push_back("distribute " + code); }
  std::vector<std::string> calls;
};

// Without has_selection the frame alone would not make this a selected object.
SVGSelectedPanel box_record(double x, double y, double w, double h) {
  SVGSelectedPanel p;
  p.has_selection = true;
  p.svgElementFrame = WexoRect{x, y, w, h};
  return p;
}

// Joins a real view model to a recording engine and a window made of plain functions. A test
// publishes a selection record, builds the face, makes an edit, and then compares the two call
// logs: engine_ for the delegate and native_calls_ for the native engine.
class ControlPaletteStateTest : public ::testing::Test {
 protected:
  void SetUp() override { vm_->svg_info_delegatex = engine_; }
  void TearDown() override { settle(); }
  void settle() {
    // Work run from the queue may queue more, so draining goes on until a pass runs nothing.
    while (platform::drain_main_queue() > 0) {
    }
  }
  // The window as the face sees it; `native` adds the native engine's roads.
  WexoControlStripWindow window(bool native = false) {
    // The functions read the fixture's fields when they are called, so a test can change the
    // origin, the text editing flag or the anchors after the face is built.
    WexoControlStripWindow w;
    w.rulerOrigin = [this] { return origin_; };
    w.textEditing = [this] { return text_editing_; };
    w.shapeStrokeWidth = [this] { return shape_stroke_; };
    w.loadScaleStrokes = [this] { return stored_scale_strokes_; };
    w.storeScaleStrokes = [this](bool on) { stored_scale_strokes_ = on; };
    w.fitPanelToContent = [this](double width) { fitted_.push_back(width); };
    // Without the native engine these functions stay unset, and the face has to send its edits
    // through the delegate.
    if (native) {
      w.hasNativeEngine = [] { return true; };
      w.setSelectionDimension = [this](const std::string& name, double v) {
        native_calls_.push_back("dimension " + name + " " + num(v));
      };
      w.setSelectionSize = [this](double width, double height) {
        native_calls_.push_back("size " + num(width) + " " + num(height));
      };
      w.setAnchorXY = [this](double x, double y) { native_calls_.push_back("anchor " + num(x) + " " + num(y)); };
      // The reply comes at once, inside the call. An empty anchors_ means there is no anchor to
      // show, which leaves the face on the selection box.
      w.anchorInfo = [this](std::function<void(std::optional<WexoControlStripWindow::AnchorInfo>)> reply) {
        reply(anchors_);
      };
    }
    return w;
  }
  std::unique_ptr<WexoControlPaletteState> face(bool native = false) {
    // The window is fixed when the face is built, and the queue is settled before the test looks
    // at any field.
    auto made = std::make_unique<WexoControlPaletteState>(vm_, window(native));
    settle();
    return made;
  }
  // Passing nullopt stands for deselecting. Subscribers may be told through the main queue, so the
  // fields are checked only after it is empty.
  void publish(std::optional<SVGSelectedPanel> record) {
    vm_->set_svg_panel(std::move(record));
    settle();
  }

  std::shared_ptr<SVGInfoPanelVM> vm_ = std::make_shared<SVGInfoPanelVM>();
  std::shared_ptr<RecordingEngine> engine_ = std::make_shared<RecordingEngine>();
  WexoControlStripWindow::Point origin_;
  bool text_editing_ = false;
  std::optional<double> shape_stroke_;
  bool stored_scale_strokes_ = true;
  std::optional<WexoControlStripWindow::AnchorInfo> anchors_;
  std::vector<std::string> native_calls_;
  std::vector<double> fitted_;
};

TEST_F(ControlPaletteStateTest, PositionFollowsReferencePointOriginAndJointBox) {
  struct Case {
    int reference;
    WexoControlStripWindow::Point origin;
    bool multiple;
    double x, y, w, h;
  };
  // The reference point counts the nine cells row by row, from 0 at top left to 8 at bottom right.
  // For cell 4 the point is 10 + 40/2 = 30 and 20 + 30/2 = 35, and an origin of 100, 5 turns that
  // into -70, 30.
  const Case cases[] = {
      {0, {0, 0}, false, 10, 20, 40, 30},
      {4, {0, 0}, false, 30, 35, 40, 30},     // centre: half the box
      {8, {0, 0}, false, 50, 50, 40, 30},     // bottom right: the whole box
      {4, {100, 5}, false, -70, 30, 40, 30},  // less the ruler origin
      {0, {0, 0}, true, 0, 0, 200, 100},      // the joint frame, not the first object's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    origin_ = c.origin;
    vm_->reference_anchor_index.set(c.reference);
    SVGSelectedPanel record = box_record(10, 20, 40, 30);
    if (c.multiple) {
      record.multiselected = 1;
      record.svgMultiElementsFrame = WexoRect{0, 0, 200, 100};
    }
    publish(record);
    // The face is built after the record is published, so it must pick up a selection that already
    // exists and not wait for the next change.
    auto strip = face();
    EXPECT_DOUBLE_EQ(strip->xCoord, c.x);
    EXPECT_DOUBLE_EQ(strip->yCoord, c.y);
    EXPECT_DOUBLE_EQ(strip->wWidth, c.w);
    EXPECT_DOUBLE_EQ(strip->hHeight, c.h);
  }
  EXPECT_TRUE(engine_->calls.empty()) << "selecting made an edit";
}

TEST_F(ControlPaletteStateTest, ChoosingReferenceCellRecomputesWithoutMoving) {
  publish(box_record(10, 20, 40, 30));
  auto strip = face();
  // Only the shown coordinates move, from the corner at 10, 20 to the centre at 30, 35. The object
  // stays where it is, so the engine hears nothing.
  strip->setReferenceIndex(4);
  EXPECT_TRUE(vm_->reference_anchor_placed());
  EXPECT_EQ(vm_->reference_anchor_index(), 4);
  EXPECT_DOUBLE_EQ(strip->xCoord, 30);
  EXPECT_DOUBLE_EQ(strip->yCoord, 35);
  strip->setReferenceIndex(9);  // no such cell
  EXPECT_EQ(vm_->reference_anchor_index(), 4);
  EXPECT_EQ(WexoControlPaletteState::referenceCellLabel(4), "Middle Center Reference Point");
  EXPECT_EQ(WexoControlPaletteState::referenceCellLabel(0), "Top Left Reference Point");
  EXPECT_EQ(WexoControlPaletteState::referenceCellId(2), "wexo.refpoint.02");
  // The id holds the row and then the column: cell 7 is row 2, column 1.
  EXPECT_EQ(WexoControlPaletteState::referenceCellId(7), "wexo.refpoint.21");
  EXPECT_TRUE(engine_->calls.empty());
}

TEST_F(ControlPaletteStateTest, DashPatternIsLookedUpWithoutBlanksAndNeverSentBySync) {
  // Blanks are taken out before the lookup, so " 8 ,4,2, 4" matches 8,4,2,4. A pattern that is not
  // in the menu, such as 5,5, is shown as Solid.
  const struct {
    std::optional<std::string> style;
    const char* label;
  } cases[] = {{"8, 4", "Dashed"}, {"2,4", "Dotted"}, {" 8 ,4,2, 4", "Dash-dot"}, {"5,5", "Solid"}, {std::nullopt, "Solid"}};
  auto strip = face();
  for (const auto& c : cases) {
    SVGSelectedPanel record = box_record(0, 0, 10, 10);
    record.strokeStyle = c.style;
    publish(record);
    EXPECT_EQ(strip->dashLabel(), c.label) << c.style.value_or("<none>");
  }
  EXPECT_TRUE(engine_->calls.empty());
  // The menu already shows Solid: choosing it again sends nothing.
  strip->chooseDash("");
  EXPECT_TRUE(engine_->calls.empty());
  strip->chooseDash("8,4");
  EXPECT_EQ(engine_->calls, std::vector<std::string>{"dash [8,4]"});
}

TEST_F(ControlPaletteStateTest, DeselectingResetsFieldsAndSendsNothing) {
  // With nothing selected the weight comes from the shape settings. A missing or negative setting
  // gives 1.5.
  const struct {
    std::optional<double> settings;
    double weight;
  } cases[] = {{2.25, 2.25}, {std::nullopt, 1.5}, {-1, 1.5}};
  auto strip = face();
  for (const auto& c : cases) {
    shape_stroke_ = c.settings;
    SVGSelectedPanel record = box_record(5, 5, 40, 20);
    record.angle = 30;
    record.opacity = 40;
    record.strokeStyle = "8,4";
    record.strokeLinecap = "round";
    publish(record);
    // Shows that the record did reach the strip; otherwise the reset checks below could pass on
    // fields that had never changed.
    ASSERT_EQ(strip->dash, "8,4");
    publish(std::nullopt);
    EXPECT_EQ(strip->xCoord, 0);
    EXPECT_EQ(strip->wWidth, 0);
    EXPECT_EQ(strip->angle, 0);
    EXPECT_EQ(strip->scalePct, 100);
    EXPECT_EQ(strip->opacity, 100);
    EXPECT_EQ(strip->dash, "");
    EXPECT_EQ(strip->strokeWeight, c.weight);
    EXPECT_EQ(strip->strokeCap, "round") << "the cap keeps its value";
    EXPECT_FALSE(strip->enabled());
  }
  // The message reads the first call only when the check fails, and then the list is not empty.
  EXPECT_TRUE(engine_->calls.empty()) << engine_->calls.front();
  text_editing_ = true;
  EXPECT_TRUE(strip->enabled()) << "in-place text editing enables the strip";
  EXPECT_TRUE(strip->textMode());
}

TEST_F(ControlPaletteStateTest, TransformCommitsSendOneEditEach) {
  struct Case {
    const char* name;
    bool native;
    bool lock;
    int reference;
    WexoControlStripWindow::Point origin;
    // A plain function pointer is enough, as none of the lambdas captures anything; each gets the
    // strip as its argument.
    void (*commit)(WexoControlPaletteState&);
    std::vector<std::string> delegate;
    std::vector<std::string> native_calls;
    double w, h, scale;
  };
  // Commits undo the display arithmetic. X 10 plus the origin 100 is sent as 110; X 50 at the
  // centre of a box 100 wide is sent as 0; Y 100 at the bottom right is 100 + 7 - 50 = 57. With
  // the lock on, W 200 doubles H to 100, and H 25 halves W to 50. A width of 0 gives no usable
  // ratio, so H keeps its 50. Halves of an angle round away from zero.
  const Case cases[] = {
      {"X top left with origin", false, false, 0, {100, 0}, [](WexoControlPaletteState& s) { s.commitX(10); },
       {"x 110"}, {}, 100, 50, 100},
      {"X centre", false, false, 4, {0, 0}, [](WexoControlPaletteState& s) { s.commitX(50); }, {"x 0"}, {}, 100, 50, 100},
      {"Y bottom right", false, false, 8, {0, 7}, [](WexoControlPaletteState& s) { s.commitY(100); },
       {"y 57"}, {}, 100, 50, 100},
      {"locked W through the delegate", false, true, 0, {0, 0}, [](WexoControlPaletteState& s) { s.commitWidth(200); },
       {"width 200"}, {}, 200, 100, 100},
      {"locked W through the engine", true, true, 0, {0, 0}, [](WexoControlPaletteState& s) { s.commitWidth(200); },
       {}, {"dimension width 200"}, 200, 100, 100},
      {"locked H", true, true, 0, {0, 0}, [](WexoControlPaletteState& s) { s.commitHeight(25); },
       {}, {"dimension height 25"}, 50, 25, 100},
      {"unlocked W keeps H", true, false, 0, {0, 0}, [](WexoControlPaletteState& s) { s.commitWidth(200); },
       {"width 200"}, {}, 200, 50, 100},
      {"locked W of 0 takes the plain road", true, true, 0, {0, 0}, [](WexoControlPaletteState& s) { s.commitWidth(0); },
       {"width 0"}, {}, 0, 50, 100},
      {"scale 150 % through the engine", true, false, 0, {0, 0}, [](WexoControlPaletteState& s) { s.commitScale(150); },
       {}, {"size 150 75"}, 150, 75, 100},
      {"scale 150 % through the delegate", false, false, 0, {0, 0}, [](WexoControlPaletteState& s) { s.commitScale(150); },
       {"width 150", "height 75"}, {}, 150, 75, 100},
      {"rotation -12.5", false, false, 0, {0, 0}, [](WexoControlPaletteState& s) { s.commitAngle(-12.5); },
       {"angle -13"}, {}, 100, 50, 100},
      {"rotation 12.5", false, false, 0, {0, 0}, [](WexoControlPaletteState& s) { s.commitAngle(12.5); },
       {"angle 13"}, {}, 100, 50, 100},
      {"not a number", false, false, 0, {0, 0}, [](WexoControlPaletteState& s) { s.commitX(std::nan("")); },
       {}, {}, 100, 50, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_->calls.clear();
    native_calls_.clear();
    origin_ = c.origin;
    vm_->reference_anchor_index.set(c.reference);
    // Each case starts again from a box of 100 by 50, since the one before may have left other
    // sizes in the strip.
    publish(box_record(0, 0, 100, 50));
    auto strip = face(c.native);
    strip->lockAspect = c.lock;
    c.commit(*strip);
    EXPECT_EQ(engine_->calls, c.delegate);
    // Both logs are compared in full, so an edit sent down both roads, or down the wrong one,
    // fails.
    EXPECT_EQ(native_calls_, c.native_calls);
    EXPECT_DOUBLE_EQ(strip->wWidth, c.w);
    EXPECT_DOUBLE_EQ(strip->hHeight, c.h);
    // Scale is relative to the present size, so the field goes back to 100 after each commit;
    // typing 150 twice scales twice.
    EXPECT_EQ(strip->scalePct, c.scale);
  }
}

TEST_F(ControlPaletteStateTest, ScaleWithoutSelectionOnlyResetsField) {
  auto strip = face(true);
  strip->scalePct = 150;
  strip->commitScale(150);
  EXPECT_EQ(strip->scalePct, 100);
  EXPECT_TRUE(engine_->calls.empty());
  EXPECT_TRUE(native_calls_.empty());
}

TEST_F(ControlPaletteStateTest, OneSelectedAnchorIsShownAndMovedInsteadOfTheBox) {
  origin_ = {10, 20};
  // The first number is the count of selected anchors, followed by the position. Less the origin
  // 10, 20, the anchor at 60, 70 is shown as 50, 50.
  anchors_ = WexoControlStripWindow::AnchorInfo{1, 60, 70};
  publish(box_record(0, 0, 100, 50));
  auto strip = face(true);
  EXPECT_TRUE(strip->anchorMode);
  EXPECT_DOUBLE_EQ(strip->xCoord, 50);
  EXPECT_DOUBLE_EQ(strip->yCoord, 50);
  // The typed 5 plus the origin 10 gives 15. The engine takes both coordinates, so the untouched y
  // goes along as the document value 70 and not as the shown 50.
  strip->commitX(5);
  EXPECT_EQ(native_calls_, std::vector<std::string>{"anchor 15 70"});
  EXPECT_TRUE(engine_->calls.empty()) << "no x attribute in anchor mode";

  anchors_ = WexoControlStripWindow::AnchorInfo{2, 60, 70};
  // The new record makes the face ask for the anchors again. With two selected there is no single
  // position to show, so it returns to the box, whose left edge reads 0 - 10.
  publish(box_record(0, 0, 100, 50));
  EXPECT_FALSE(strip->anchorMode);
  EXPECT_DOUBLE_EQ(strip->xCoord, -10);
}

TEST_F(ControlPaletteStateTest, TabCyclesOverTheSixFields) {
  using F = WexoControlTabField;
  // The fields form a ring: forward from rotate leads to x, and Shift+Tab from x leads back.
  const struct {
    F from;
    bool shift;
    F to;
  } cases[] = {{F::h, false, F::scale}, {F::h, true, F::w}, {F::rotate, false, F::x}, {F::x, true, F::rotate}};
  auto strip = face();
  for (const auto& c : cases) {
    strip->tabFocus = c.from;
    EXPECT_TRUE(strip->handleTabKey(c.shift));
    EXPECT_EQ(strip->tabFocus, c.to);
  }
  strip->tabFocus.reset();
  EXPECT_FALSE(strip->handleTabKey(false)) << "Tab outside the six passes through";
}

TEST_F(ControlPaletteStateTest, AppearanceAndAlignEditsReachTheDelegate) {
  publish(box_record(0, 0, 10, 10));
  auto strip = face();
  strip->commitAppearanceAttribute("opacity", 50);
  strip->commitAppearanceAttribute("stroke-width", 2);
  strip->chooseCap("round");
  // Choosing the same cap again is sent again, unlike the dash menu, which drops a choice it
  // already shows.
  strip->chooseCap("round");
  strip->chooseJoin("bevel");
  strip->setScaleStrokes(false);
  // Pressing the buttons in row order also pins down their layout: three alignments and one
  // distribution in each row.
  for (const auto& row : WexoControlPaletteState::alignDistributeRows())
    for (const auto& button : row)
      button.distributes ? strip->distributeSelection(button.code) : strip->alignSelection(button.code);
  strip->swapFillAndStroke();
  const std::vector<std::string> expected = {
      "opacity 50",  "stroke-width 2", "stroke-linecap round", "stroke-linecap round", "stroke-linejoin bevel",
      "scale-strokes off", "align l", "align c", "align r", "distribute hc", "align t", "align m", "align b",
      "distribute vm", "swap"};
  EXPECT_EQ(engine_->calls, expected);
  // The choice is stored through the window as well as sent to the engine.
  EXPECT_FALSE(stored_scale_strokes_);
  EXPECT_EQ(WexoControlPaletteState::alignDistributeRows()[0][2].symbol, std::string("align.horizontal.right.fill"));
}

TEST_F(ControlPaletteStateTest, MixedSwatchOpensPickerOnlyWhileEditingText) {
  auto strip = face();
  // A mixed swatch has no single colour to open the picker with. Outside text editing the click
  // only makes stroke the active target.
  strip->openPaintPicker(SVGPanelEnumColorType::stroke, true, "mixed");
  EXPECT_EQ(vm_->active_paint(), SVGPanelEnumColorType::stroke);
  EXPECT_TRUE(engine_->calls.empty());
  text_editing_ = true;
  // While text is being edited the picker does open for a mixed swatch and starts from black. A
  // plain swatch starts from its own colour.
  strip->openPaintPicker(SVGPanelEnumColorType::fill, true, "mixed");
  strip->openPaintPicker(SVGPanelEnumColorType::stroke, false, "#ff0000");
  EXPECT_EQ(engine_->calls, (std::vector<std::string>{"pick #000000 fill", "pick #ff0000 stroke"}));
}

TEST_F(ControlPaletteStateTest, WithoutDelegateEditsDoNothing) {
  // The delegate is removed before the face is built, so an edit must cope with having none from
  // the start.
  vm_->svg_info_delegatex.reset();
  publish(box_record(0, 0, 10, 10));
  auto strip = face();
  strip->commitX(5);
  strip->commitAngle(20);
  strip->alignSelection("l");
  EXPECT_EQ(strip->angle, 0) << "rotation without a delegate keeps nothing";
  EXPECT_TRUE(engine_->calls.empty());
}

TEST_F(ControlPaletteStateTest, StripReportsItsWidthOnceBothRowsAreMeasuredAndOnRealChanges) {
  using Row = WexoControlPaletteState::MeasuredRow;
  auto strip = face();
  strip->appeared();
  EXPECT_TRUE(fitted_.empty()) << "nothing measured yet";
  strip->measureRow(Row::geometry, 520);
  EXPECT_TRUE(fitted_.empty()) << "one row is not the strip";
  EXPECT_EQ(strip->contentWidth(), 0);
  // The total is 520 + 400 + 46 = 966, reported as soon as the second row is known.
  strip->measureRow(Row::appearance, 400);
  EXPECT_EQ(fitted_, std::vector<double>({966})) << "both rows plus 46";

  struct Case {
    Row row;
    double width;
    double stored;
    std::size_t reports;
  };
  // The cases run in order on one strip, and each width is compared with the stored one. 399.6 is
  // within half a point of the stored 400 and is ignored, though it is 0.9 from the 400.5 measured
  // just before. A NaN is ignored as well.
  const Case cases[] = {
      {Row::appearance, 400.5, 400, 1},  // half a point is no change
      {Row::appearance, 399.6, 400, 1},
      {Row::geometry, 520.4, 520, 1},
      {Row::appearance, 300, 300, 2},  // the reduced row of path editing
      {Row::geometry, 1, 1, 2},  // a row too narrow to count stops reports
      {Row::geometry, 1.2, 1, 2},
      {Row::geometry, std::nan(""), 1, 2},
      {Row::geometry, 500, 500, 3},
  };
  for (const Case& c : cases) {
    strip->measureRow(c.row, c.width);
    const double stored = c.row == Row::geometry ? strip->geometryRowWidth : strip->appearanceRowWidth;
    // A row too narrow to count is still stored, so the return to 500 is seen as a change and
    // reported.
    EXPECT_EQ(stored, c.stored) << c.width;
    EXPECT_EQ(fitted_.size(), c.reports) << c.width;
  }
  // The geometry row is back at 500 and the reduced row still measures 300, so the total is 500 +
  // 300 + 46.
  EXPECT_EQ(fitted_.back(), 846);

  // Before the strip appears, measures are kept but not reported.
  fitted_.clear();
  auto hidden = face();
  hidden->measureRow(Row::geometry, 200);
  hidden->measureRow(Row::appearance, 100);
  EXPECT_TRUE(fitted_.empty());
  // Appearing reports the widths kept so far, once: 200 + 100 + 46 = 346.
  hidden->appeared();
  EXPECT_EQ(fitted_, std::vector<double>({346}));
}

}  // namespace
}  // namespace brenlow
