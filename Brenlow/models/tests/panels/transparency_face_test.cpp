// The Transparency palette's vector face: what a selection record shows,
// that copying a record never reaches the engine, what each edit sends
// (a drag as one gesture), and the values it refuses or pulls into range.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoTransparencyFace.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"

namespace brenlow {
namespace {

// Writes down every requirement the face calls, in order.
class RecordingEngine : public SVGInfoPanelVMProtocol {
 public:
  void begin_undo(std::string label) override { calls.push_back("begin " + label); }
  void end_undo() override { calls.push_back("end"); }
  void cancel_undo() override { calls.push_back("cancel"); }
  // The text holds the name, the value with at most two decimals and no trailing zeros, and
  // whether it was a preview or final: 55.5 as a preview becomes "opacity 55.5 live".
  void change_attribute(std::string name, double value, bool commit) override {
    calls.push_back(name + " " + platform::format_trimmed(value, 2) + (commit ? " commit" : " live"));
  }
  void set_stroke_attr(std::string name, std::string value) override { calls.push_back(name + " " + value); }
  void set_blend_mode(std::string mode) override { calls.push_back("blend " + mode); }
  // One list for all kinds of call, so a test can check their order across undo steps and values.
  std::vector<std::string> calls;
};

// An absent opacity has two meanings, told apart by the mixed flag: with it the objects differ,
// without it none was written and 100 applies. An absent knockout likewise stands for groups that
// differ.
SVGSelectedPanel selection(std::optional<double> opacity, bool mixed, std::optional<std::string> blend,
                           std::optional<bool> knockout, std::optional<bool> group) {
  SVGSelectedPanel p;
  p.has_selection = true;
  p.opacity = opacity;
  p.opacity_mixed = mixed;
  p.blend = std::move(blend);
  p.knockout = knockout;
  p.knockout_group = group;
  return p;
}

class TransparencyFace : public ::testing::Test {
 protected:
  void SetUp() override {
    vm_ = std::make_shared<SVGInfoPanelVM>();
    vm_->svg_info_delegatex = engine_;
  }
  // Runs what is still queued while the members exist; they are destroyed only after this, and
  // nothing is left for the next test.
  void TearDown() override { platform::drain_main_queue(); }
  // A record arrives and the turn of its copy ends.
  void deliver(const std::optional<SVGSelectedPanel>& panel) {
    vm_->set_svg_panel(panel);
    // A block may queue another one, so draining goes on until a pass runs nothing.
    while (platform::drain_main_queue() > 0) {
    }
  }
  std::vector<std::string> labels(const WexoTransparencyFace& face) {
    std::vector<std::string> out;
    // Label and value are joined so that one comparison covers both.
    for (const auto& item : face.pickerItems()) out.push_back(item.label + "=" + item.value);
    return out;
  }

  // Built with the fixture, so it is ready when SetUp attaches it.
  std::shared_ptr<RecordingEngine> engine_ = std::make_shared<RecordingEngine>();
  std::shared_ptr<SVGInfoPanelVM> vm_;
};

// Copying a record sets the same properties that the user's edits set. If the face took a copy for
// an edit, each selection change would be sent back to the engine as a new request.
TEST_F(TransparencyFace, selection_records_set_the_shown_state_and_never_reach_the_engine) {
  struct Case {
    const char* what;
    std::optional<SVGSelectedPanel> panel;
    double opacity;
    bool mixed;
    std::string blend;
    std::optional<std::string> extra_item;  // the item before the 16 modes
    bool knockout;
    bool knockout_applies;
  };
  // Each case starts from the state the one before it left.
  const Case cases[] = {
      {"one object at 40 %", selection(40, false, "multiply", std::nullopt, false), 40, false, "multiply", {}, false,
       false},
      {"40 and 60: mixed, the last opacity kept", selection(std::nullopt, true, "multiply", std::nullopt, false), 40,
       true, "multiply", {}, false, false},
      {"no selection keeps the last values", std::nullopt, 40, true, "multiply", {}, false, false},
      {"an empty selection keeps them too", SVGSelectedPanel{}, 40, true, "multiply", {}, false, false},
      {"no opacity written means 100", selection(std::nullopt, false, std::nullopt, std::nullopt, false), 100, false,
       "normal", {}, false, false},
      {"an opacity out of range is pulled in", selection(250, false, "normal", std::nullopt, false), 100, false,
       "normal", {}, false, false},
      {"a blend that differs shows the dash first", selection(70, false, "mixed", std::nullopt, false), 70, false,
       "mixed", "\u2014=mixed", false, false},
      {"a compositing operator shows its label", selection(70, false, "src-over", std::nullopt, false), 70, false,
       "src-over", "Src Over (app only)=src-over", false, false},
      {"an unknown value shows itself", selection(70, false, "plus-darker", std::nullopt, false), 70, false,
       "plus-darker", "plus-darker (app only)=plus-darker", false, false},
      {"CSS values compare exactly", selection(70, false, "Multiply", std::nullopt, false), 70, false, "Multiply",
       "Multiply (app only)=Multiply", false, false},
      {"groups with knockout on", selection(70, false, "screen", true, true), 70, false, "screen", {}, true, true},
      {"groups that differ keep the checkbox", selection(70, false, "screen", std::nullopt, true), 70, false,
       "screen", {}, true, true},
      {"a non-group turns it off and disables it", selection(70, false, "screen", true, false), 70, false, "screen",
       {}, false, false},
  };
  // One face serves all the rows, which is what lets the opacity of 40 last through the mixed,
  // missing and empty selections until a record without an opacity sets 100.
  WexoTransparencyFace face(vm_);
  for (const Case& c : cases) {
    deliver(c.panel);
    EXPECT_EQ(face.opacity(), c.opacity) << c.what;
    EXPECT_EQ(face.opacityMixed(), c.mixed) << c.what;
    EXPECT_EQ(face.blendMode(), c.blend) << c.what;
    const std::vector<std::string> items = labels(face);
    // The count is 16, or 17 when the current blend is not one of the modes and gets an item of
    // its own, so that the picker can show it.
    ASSERT_EQ(items.size(), 16u + (c.extra_item ? 1 : 0)) << c.what;
    if (c.extra_item) EXPECT_EQ(items.front(), *c.extra_item) << c.what;
    EXPECT_EQ(items.back(), "Luminosity=luminosity") << c.what;
    // Groups that differ keep the last state, here on. A selection that is no group reads as off
    // even when its record says true.
    EXPECT_EQ(face.knockout(), c.knockout) << c.what;
    EXPECT_EQ(face.knockoutApplies(), c.knockout_applies) << c.what;
    EXPECT_FALSE(face.syncing()) << c.what;
  }
  EXPECT_TRUE(engine_->calls.empty());
}

TEST_F(TransparencyFace, tooltips_follow_the_mixed_and_group_state) {
  WexoTransparencyFace face(vm_);
  deliver(selection(40, false, "normal", std::nullopt, false));
  EXPECT_EQ(face.opacityToolTip(), "Opacity, applied to every selected object.");
  EXPECT_EQ(face.knockoutToolTip(), "Knockout Group \u2014 select a group to use this (Object \u25b8 Group).");
  deliver(selection(std::nullopt, true, "normal", false, true));
  EXPECT_EQ(face.opacityToolTip(),
            "Mixed \u2014 the selected objects have different opacities. Type one to give them all the same.");
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the text and leaves its ending free.
  EXPECT_EQ(face.knockoutToolTip().rfind("Knockout Group \u2014 the objects inside the group hide each other", 0), 0u);
}

TEST_F(TransparencyFace, edits_send_their_requests_and_mixed_is_never_sent) {
  WexoTransparencyFace face(vm_);
  deliver(selection(std::nullopt, true, "mixed", false, true));
  // Typing a value settles a mixed opacity: 50 is sent as final at once, with no undo step opened
  // by the face.
  face.commitTypedOpacity(50);
  // "mixed" describes a selection whose blends differ and is no mode, so picking it sends nothing.
  face.setBlendMode("mixed");
  face.setBlendMode("multiply");
  // Picking the mode already shown sends no second request, so the list below holds "blend
  // multiply" once.
  face.setBlendMode("multiply");
  face.setKnockout(true);
  face.setKnockout(false);
  EXPECT_EQ(engine_->calls,
            (std::vector<std::string>{"opacity 50 commit", "blend multiply", "knockout on", "knockout off"}));
  EXPECT_EQ(face.opacity(), 50);
}

// The press opens one undo step, moves are sent as previews, and the release sends the last value
// as final before closing the step. Doubled press and release signals must not open or close it
// twice.
TEST_F(TransparencyFace, a_slider_drag_is_one_gesture_and_ignores_echoes_of_its_previews) {
  WexoTransparencyFace face(vm_);
  deliver(selection(100, false, "normal", std::nullopt, false));
  face.sliderEditingChanged(true);
  face.sliderEditingChanged(true);
  face.setOpacity(80);
  // The echo of the first preview must not move the knob back.
  deliver(selection(80.5, false, "normal", std::nullopt, false));
  face.setOpacity(55.5);
  face.setOpacity(30);
  // The release carries no value of its own: the 30 of the last move is sent again, this time as
  // final.
  face.sliderEditingChanged(false);
  face.sliderEditingChanged(false);
  EXPECT_EQ(engine_->calls, (std::vector<std::string>{"begin opacity", "opacity 80 live", "opacity 55.5 live",
                                                      "opacity 30 live", "opacity 30 commit", "end"}));
  EXPECT_FALSE(face.dragging());
  // Without a press the slider's moves send nothing.
  engine_->calls.clear();
  // Only a press opens the way to the engine. A final value without a drag goes through
  // commitTypedOpacity.
  face.setOpacity(20);
  EXPECT_TRUE(engine_->calls.empty());
}

// Escape gives a drag up: the engine is told, the knob goes back to where
// the press found it, and neither the restore nor the release sends a value.
TEST_F(TransparencyFace, a_cancelled_drag_restores_the_opacity_and_commits_nothing) {
  WexoTransparencyFace face(vm_);
  deliver(selection(64, false, "normal", std::nullopt, false));
  face.sliderEditingChanged(true);
  face.setOpacity(20);
  // Cancelling tells the engine to give up the open step, so neither a final value nor an end may
  // follow.
  face.cancelDrag();
  EXPECT_FALSE(face.dragging());
  EXPECT_EQ(face.opacity(), 64);
  face.setOpacity(25);  // the hand moves on before letting go
  // The release still arrives after the cancel and has to be ignored, or it would commit the 25
  // from the last move.
  face.sliderEditingChanged(false);
  face.cancelDrag();  // nothing held: nothing to give up
  // No request for 64 appears, so the restore stays inside the face.
  EXPECT_EQ(engine_->calls, (std::vector<std::string>{"begin opacity", "opacity 20 live", "cancel"}));
  // The next record is copied again.
  deliver(selection(40, false, "normal", std::nullopt, false));
  // Records are ignored only while a drag is held; a cancel that left the face dragging would keep
  // it at 64.
  EXPECT_EQ(face.opacity(), 40);
}

TEST_F(TransparencyFace, values_out_of_range_are_clamped_and_non_finite_ones_refused) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double typed;
    double shown;
    std::vector<std::string> sent;
  };
  // The order of the rows matters: the three refused values expect the 33.25 that the row before
  // them left in place.
  const Case cases[] = {
      {"above the range", 250, 100, {"opacity 100 commit"}},
      {"below the range", -4, 0, {"opacity 0 commit"}},
      {"a fraction is kept", 33.25, 33.25, {"opacity 33.25 commit"}},
      {"infinity", inf, 33.25, {}},
      {"minus infinity", -inf, 33.25, {}},
      {"not a number", nan, 33.25, {}},
  };
  WexoTransparencyFace face(vm_);
  for (const Case& c : cases) {
    // The calls are cleared for each row, while the face keeps its value from row to row.
    engine_->calls.clear();
    face.commitTypedOpacity(c.typed);
    EXPECT_EQ(face.opacity(), c.shown) << c.what;
    EXPECT_EQ(engine_->calls, c.sent) << c.what;
  }
  // A drag past the ends is pulled in before anything is sent.
  engine_->calls.clear();
  face.sliderEditingChanged(true);
  face.setOpacity(140);
  // A refused value leaves the drag as it was, so the release commits 100, the clamped form of
  // 140.
  face.setOpacity(nan);
  face.sliderEditingChanged(false);
  EXPECT_EQ(engine_->calls, (std::vector<std::string>{"begin opacity", "opacity 100 live", "opacity 100 commit", "end"}));
}

TEST_F(TransparencyFace, without_an_engine_edits_change_only_the_face) {
  // The engine is detached before the face is built, so the whole drag and both edits run without
  // a receiver.
  vm_->svg_info_delegatex.reset();
  WexoTransparencyFace face(vm_);
  face.sliderEditingChanged(true);
  face.setOpacity(10);
  face.sliderEditingChanged(false);
  face.setBlendMode("screen");
  face.setKnockout(true);
  // The edits still show, so the palette answers the user even when nobody receives the requests.
  EXPECT_EQ(face.opacity(), 10);
  EXPECT_EQ(face.blendMode(), "screen");
  EXPECT_TRUE(face.knockout());
  // The fixture still holds the engine after the detaching, which is why its empty list can be
  // checked.
  EXPECT_TRUE(engine_->calls.empty());
}

TEST(TransparencyBlendTables, the_tables_hold_the_sixteen_modes_and_fourteen_operators) {
  const auto& modes = WexoTransparencyFace::blendModes();
  // Stops the test on a wrong size, because reading the seventh entry of a shorter table would be
  // undefined.
  ASSERT_EQ(modes.size(), 16u);
  EXPECT_EQ(modes.front().value, "normal");
  EXPECT_EQ(modes[6].label, "Color Dodge");
  EXPECT_EQ(modes[6].value, "color-dodge");
  const auto& legacy = WexoTransparencyFace::legacyBlendLabels();
  EXPECT_EQ(legacy.size(), 14u);
  // Looking up with at throws when the key is missing, so a lost entry fails the test and is not
  // silently added.
  EXPECT_EQ(legacy.at("dst-atop"), "Dst ATop");
  // The two tables must not overlap: a mode found in both could be offered as standard and also be
  // labelled as an operator known only to the app.
  for (const auto& mode : modes) EXPECT_EQ(legacy.count(mode.value), 0u) << mode.value;
}

}  // namespace
}  // namespace brenlow
