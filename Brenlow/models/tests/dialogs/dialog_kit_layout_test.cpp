// The kit's layout measures, classic controls, the plug-in message list and
// the Round Corners and Average dialogs.
#include "Brenlow/models/dialogs/dialog_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Brenlow/models/dialogs/WexoAverageAxisDialog.h"
#include "Brenlow/models/dialogs/WexoClassicNumberField.h"
#include "Brenlow/models/dialogs/WexoClassicSegmentedControl.h"
#include "Brenlow/models/dialogs/WexoOFXMessageList.h"
#include "Brenlow/models/dialogs/WexoRoundCornersDialog.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Each check is a small sum that can be redone by hand. The strut is the dialog width less a
// 20-point margin on both sides: 420 - 40 = 380, while 30 - 40 stops at 0 and an unknown width
// gives no strut.
TEST(DialogLayout, body_strut_scaled_fit_group_box_and_segments_measure_as_designed) {
  EXPECT_EQ(dialogBodyStrutWidth(420.0, 20), 380);
  EXPECT_EQ(dialogBodyStrutWidth(30.0, 20), 0);
  EXPECT_FALSE(dialogBodyStrutWidth(std::nullopt, 20));
  WexoSize fit = scaledFitSize(0.64, {590, 600}, {590, 600});
  EXPECT_DOUBLE_EQ(fit.width, 377.6);
  EXPECT_DOUBLE_EQ(fit.height, 384);
  // The scale applies to whichever width is larger here: 690 * 0.64 = 441.6, which is the 377.6
  // from before plus 64 for the extra 100 points.
  EXPECT_DOUBLE_EQ(scaledFitSize(0.64, {590, 600}, {690, 10}).width, 377.6 + 64);

  // Outline points sit half a point inside the box, so 200 by 100 runs from 0.5 to 199.5 and 99.5.
  // With a title gap the top edge splits into two pieces around 10 to 60, and the third polyline
  // draws the other three sides.
  auto gap = classicGroupBoxPolylines(200, 100, std::make_pair(10.0, 60.0));
  ASSERT_EQ(gap.size(), 3u);
  EXPECT_EQ(gap[0], (std::vector<skiabridge::WexoPoint>{{0.5, 0.5}, {10, 0.5}}));
  EXPECT_EQ(gap[1], (std::vector<skiabridge::WexoPoint>{{60, 0.5}, {199.5, 0.5}}));
  EXPECT_EQ(gap[2], (std::vector<skiabridge::WexoPoint>{{199.5, 0.5}, {199.5, 99.5}, {0.5, 99.5}, {0.5, 0.5}}));
  // The gap's right end is held to the box width, so 400 becomes 200. The second piece then runs
  // back from 200 to 199.5 and is still returned, which keeps the count at three.
  auto past = classicGroupBoxPolylines(200, 100, std::make_pair(150.0, 400.0));
  EXPECT_EQ(past[1], (std::vector<skiabridge::WexoPoint>{{200, 0.5}, {199.5, 0.5}}));
  EXPECT_EQ(classicGroupBoxPolylines(200, 100, std::nullopt).size(), 2u);
  // Three segments of 30 take 90 and another 2 points come on top, while no segments at all give 0
  // rather than a negative or leftover width.
  EXPECT_EQ(classicSegmentedWidth(3, 30), 92);
  EXPECT_EQ(classicSegmentedWidth(0, 30), 0);
}

// The three controls share one config and one list of picks. Each tracking mode differs in what
// pick leaves switched on, while the callback reports the index in every mode.
TEST(ClassicSegmentedControl, states_follow_tracking_and_selection) {
  std::vector<int> picked;
  WexoClassicSegmentedControl::Config config{.symbols = {"pencil", "eyedropper", "circle"},
                                             .tooltips = {"Draw"},
                                             .names = {"Pencil"},
                                             .selection = 0,
                                             .onSelect = [&](int i) { picked.push_back(i); }};
  WexoClassicSegmentedControl one(config);
  EXPECT_EQ(one.width(), 92);
  // Names and tooltips may be shorter than the symbols. A missing name falls back to the symbol, a
  // missing tooltip stays empty.
  EXPECT_EQ(one.name(1), "eyedropper");
  EXPECT_FALSE(one.tooltip(1));
  one.pick(2);
  EXPECT_EQ((std::vector<bool>{one.on(0), one.on(1), one.on(2)}), (std::vector<bool>{false, false, true}));
  // Picking the segment that is already on neither turns it off nor stays silent: the callback
  // gets 2 a second time.
  one.pick(2);
  EXPECT_TRUE(one.on(2));
  EXPECT_EQ(picked, (std::vector<int>{2, 2}));
  // An empty selection is a valid state, and update then clears what pick(2) had switched on.
  config.selection.reset();
  one.update(config);
  EXPECT_FALSE(one.on(0) || one.on(1) || one.on(2));

  config.tracking = WexoClassicSegmentedControl::Tracking::selectAny;
  config.selection = 1;
  WexoClassicSegmentedControl any(config);
  // Here a pick adds to what is on, so segment 0 joins segment 1. That addition lives in the
  // control and not in the config, which is why the next update loses it.
  any.pick(0);
  EXPECT_TRUE(any.on(0) && any.on(1));
  any.update(config);  // after an update the states follow the selection again
  EXPECT_FALSE(any.on(0));
  config.tracking = WexoClassicSegmentedControl::Tracking::momentary;
  WexoClassicSegmentedControl momentary(config);
  momentary.pick(1);
  // A momentary segment reports its pick yet never stays on.
  EXPECT_FALSE(momentary.on(1));
  EXPECT_EQ(picked.back(), 1);
}

// update takes whether the user is typing and the text now shown, and returns the text to put in
// the field, or nothing when the field must be left as it is.
TEST(ClassicNumberField, typed_text_stays_until_editing_ends_or_an_external_edit) {
  std::vector<std::string> commits;
  WexoClassicNumberField::Config config{.text = "", .commit = [&](const std::string& t) { commits.push_back(t); }};
  WexoClassicNumberField field(config);
  EXPECT_FALSE(field.update(config, false, ""));
  field.textDidChange("1");
  field.textDidChange("12");
  // Ending the edit commits once more although "12" was already committed by the last keystroke,
  // so a commit handler must accept the same text twice.
  field.didEndEditing("12");
  EXPECT_EQ(commits, (std::vector<std::string>{"1", "12", "12"}));
  config.text = "12.0";
  EXPECT_FALSE(field.update(config, true, "12"));  // typing: left alone
  // A changed externalEdit overrides the protection of typed text: the value was altered from
  // elsewhere, so "12.0" replaces "12" even in the middle of typing.
  config.externalEdit = 1;
  EXPECT_EQ(field.update(config, true, "12"), "12.0");
  EXPECT_EQ(field.update(config, false, "12"), "12.0");
  EXPECT_FALSE(field.update(config, false, "12.0"));  // already shown

  // Commit at the end only (the Curves fields).
  commits.clear();
  config.mode = WexoClassicNumberField::CommitMode::atEnd;
  // The field learns the new commit mode through update. From here "4" is passed over and just the
  // final "45" is committed.
  field.update(config, true, "12.0");
  field.textDidChange("4");
  field.didEndEditing("45");
  EXPECT_EQ(commits, std::vector<std::string>{"45"});
}

TEST(OFXMessageList, persistent_messages_first_with_symbols_tints_and_captions) {
  std::vector<WexoOFXMessage> messages = {{"OfxMessageWarning", "careful", false, "", 1},
                                          {"OfxMessageError", "broken", true, "E7", 2},
                                          {"OfxMessageLog", "note", false, "", 3}};
  // The persistent message moves to the front and the other two keep the order they were given in.
  auto ordered = WexoOFXMessageList::orderedMessages(messages);
  EXPECT_EQ(ordered[0].text, "broken");
  EXPECT_EQ(ordered[1].text, "careful");
  EXPECT_EQ(ordered[2].text, "note");
  // The two caption parts are joined by a middle dot, written here as its UTF-8 bytes. A part that
  // does not apply drops out with its separator, as the next two checks show.
  EXPECT_EQ(WexoOFXMessageList::caption(ordered[0]), "stays until the plug-in clears it  \xC2\xB7  id: E7");
  EXPECT_EQ(WexoOFXMessageList::caption(ordered[1]), "");
  EXPECT_EQ(WexoOFXMessageList::caption({"", "x", false, "A", 0}), "id: A");
  EXPECT_EQ(WexoOFXMessageList::symbolName("OfxMessageFatal"), "exclamationmark.octagon.fill");
  // Types without a symbol or tint of their own still get one: the info circle and the primary
  // tint.
  EXPECT_EQ(WexoOFXMessageList::symbolName("OfxMessage"), "info.circle");
  EXPECT_EQ(WexoOFXMessageList::tint("OfxMessageWarning"), WexoMessageTint::orange);
  EXPECT_EQ(WexoOFXMessageList::tint("something else"), WexoMessageTint::primary);
  EXPECT_EQ(WexoOFXMessageList::tint("OfxMessageLog"), WexoMessageTint::secondary);
}

// Member order matters: defaults needs the directory, pref needs defaults, and the observer needs
// both pref and the counter it raises.
class VectorObjectDialogs : public ::testing::Test {
 protected:
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj pref{defaults};
  int saves = 0;
  std::uint64_t observer = pref.add_observer([this](const utilities::CRSettings&) { ++saves; });
};

TEST_F(VectorObjectDialogs, round_corners_starts_from_a_sane_remembered_radius_and_stores_a_changed_one) {
  // A remembered radius is used when it is above 0 and at most 100. So 100 and 12.5 are kept,
  // while 100.5, 0, -3, infinity and a missing value all start at 10.
  for (auto [stored, start] : std::vector<std::pair<std::optional<double>, double>>{
           {std::nullopt, 10}, {100.0, 100}, {100.5, 10}, {0.0, 10}, {-3.0, 10},
           {std::numeric_limits<double>::infinity(), 10}, {12.5, 12.5}}) {
    utilities::CRSettings s = pref.settings();
    s.round_corners_radius = stored;
    pref.set_settings(s);
    WexoRoundCornersDialog dialog({}, {}, pref);
    dialog.appeared();
    EXPECT_EQ(dialog.radius(), start);
  }
  std::vector<double> handed;
  WexoRoundCornersDialog dialog({}, [&](double r) { handed.push_back(r); }, pref);
  dialog.appeared();
  dialog.setRadius(-5);
  // The loop above stored settings too, so the count restarts here to cover what ok stores.
  saves = 0;
  dialog.ok();
  // The range applies to the starting value alone. ok hands on and stores -5 as typed, and the
  // next dialog then finds it out of range and starts at 10.
  EXPECT_EQ(handed, std::vector<double>{-5});
  EXPECT_EQ(pref.settings().round_corners_radius, -5);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(defaults.get_json("settings").value("round_corners_radius", 0.0), -5);
  dialog.ok();  // equal: nothing stored
  EXPECT_EQ(saves, 1);
  WexoRoundCornersDialog next({}, {}, pref);
  next.appeared();
  EXPECT_EQ(next.radius(), 10);
}

// Axis names and handed letters cross over: horizontal gives "y" and vertical gives "x". Matching
// them by name would average the wrong coordinate.
TEST_F(VectorObjectDialogs, average_hands_on_the_axis_the_engine_names_and_cancel_hands_nothing) {
  std::vector<std::string> handed;
  int cancels = 0;
  WexoAverageAxisDialog dialog([&] { ++cancels; }, [&](std::string axis) { handed.push_back(axis); });
  EXPECT_EQ(dialog.axis(), WexoAverageAxisDialog::Axis::both);
  dialog.ok();
  dialog.setAxis(WexoAverageAxisDialog::Axis::horizontal);
  dialog.ok();
  dialog.setAxis(WexoAverageAxisDialog::Axis::vertical);
  dialog.ok();
  dialog.cancel();
  EXPECT_EQ(handed, (std::vector<std::string>{"both", "y", "x"}));
  EXPECT_EQ(cancels, 1);
}

}  // namespace

}  // namespace brenlow
