// Area Type Options and Type on a Path Options: read from their snapshots,
// edited in the application's unit with the inset link, and handed back
// tidied, with the dictionaries their commands send.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoAreaTypeOptionsDialog.h"
#include "Brenlow/models/dialogs/WexoTypeOnPathOptionsDialog.h"

namespace brenlow {

namespace {

using utilities::WexoSetupUnits;
using Length = WexoAreaTypeOptionsDialog::Length;

// Builds dialogs from JSON snapshots, edits them, presses OK and checks the record that comes back
// and the dictionary made from it. This struct catches what an Area Type dialog hands over: values
// stays empty until OK runs, and changed tells whether the first baseline was really altered. That
// flag later decides whether the baseline keys are sent. The path dialog's records are collected
// in a vector instead. Tidying happens at OK, so a dialog can show input that differs from what it
// hands back.
struct Handed {
  std::optional<WexoAreaTypeOptionsValues> values;
  bool changed = false;
};

// The callback keeps a reference to handed, so handed must outlive the dialog. No cancel callback
// is given, as these tests end through OK or not at all.
WexoAreaTypeOptionsDialog area_dialog(const nlohmann::json& snapshot, Handed& handed, bool compact = false,
                                      WexoSetupUnits unit = WexoSetupUnits::points) {
  return WexoAreaTypeOptionsDialog(
      compact, nullptr,
      [&handed](const WexoAreaTypeOptionsValues& v, bool changed) {
        handed.values = v;
        handed.changed = changed;
      },
      WexoAreaTypeOptionsValues::fromSnapshot(snapshot), unit);
}

// Four equal insets open linked, and 2, 4, 2, 4 opens unlinked. While linked, typing one inset
// sets all four.
TEST(AreaTypeOptions, the_inset_link_follows_the_snapshot_and_the_button) {
  Handed handed;
  {
    WexoAreaTypeOptionsDialog linked =
        area_dialog({{"insetTop", 5}, {"insetRight", 5}, {"insetBottom", 5}, {"insetLeft", 5}}, handed);
    EXPECT_TRUE(linked.insetChained());
    linked.setTyped(Length::insetLeft, 8);
    for (Length l : {Length::insetTop, Length::insetRight, Length::insetBottom, Length::insetLeft})
      EXPECT_DOUBLE_EQ(linked.points(l), 8);
  }
  WexoAreaTypeOptionsDialog apart =
      area_dialog({{"insetTop", 2}, {"insetRight", 4}, {"insetBottom", 2}, {"insetLeft", 4}}, handed);
  EXPECT_FALSE(apart.insetChained());
  apart.setTyped(Length::insetBottom, -3);
  EXPECT_EQ(apart.fieldText(Length::insetBottom), "-3") << "shown as typed";
  EXPECT_DOUBLE_EQ(apart.points(Length::insetRight), 4);
  apart.ok();
  ASSERT_TRUE(handed.values);
  EXPECT_DOUBLE_EQ(handed.values->insetBottom, 0) << "handed on as 0";
  EXPECT_DOUBLE_EQ(handed.values->insetRight, 4);
  // Linking overwrites the other three with the top inset, and unlinking does not bring the old
  // values back: left was 4 and stays 2.
  apart.toggleLink();
  EXPECT_TRUE(apart.insetChained());
  for (Length l : {Length::insetTop, Length::insetRight, Length::insetBottom, Length::insetLeft})
    EXPECT_DOUBLE_EQ(apart.points(l), 2) << "all take the top inset";
  apart.toggleLink();
  apart.setTyped(Length::insetTop, 6);
  EXPECT_DOUBLE_EQ(apart.points(Length::insetLeft), 2) << "unlinked again";
}

// Typed lengths are in the dialog's unit and points() is not: 72 points show as 25.4 mm, and
// typing 10 stores 10 * 72 / 25.4, about 28.35.
TEST(AreaTypeOptions, lengths_show_in_the_unit_and_store_points) {
  Handed handed;
  WexoAreaTypeOptionsDialog dialog = area_dialog({{"width", 72}, {"height", 36}}, handed, false,
                                                 WexoSetupUnits::millimeters);
  EXPECT_EQ(dialog.unitAbbreviation(), "mm");
  EXPECT_EQ(dialog.fieldText(Length::width), "25.4");
  dialog.setTyped(Length::width, 10);
  EXPECT_DOUBLE_EQ(dialog.points(Length::width), 28.34645669291339);
  dialog.setTyped(Length::height, std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(dialog.points(Length::height), 36) << "not finite is refused";
}

// The flag is set by a new mode, or by a new minimum while the mode is fixed. A minimum of 9 under
// "leading" does not count, since the mode does not use it. Reading "legacy" or no mode as
// "ascent" is no change either; otherwise pressing OK untouched would rewrite the text's baseline.
TEST(AreaTypeOptions, first_baseline_changes_are_told_apart) {
  struct Case {
    const char* name;
    nlohmann::json snapshot;
    std::optional<std::string> mode;
    std::optional<double> minimum;
    std::string handed_mode;
    bool changed;
  };
  const Case cases[] = {
      {"fixed, minimum 3 to 4", {{"firstBaseline", "fixed"}, {"firstBaselineMin", 3}}, std::nullopt, 4, "fixed", true},
      {"fixed, nothing changed", {{"firstBaseline", "fixed"}, {"firstBaselineMin", 3}}, std::nullopt, 3, "fixed", false},
      {"ascent to cap", {{"firstBaseline", "ascent"}, {"firstBaselineMin", 3}}, "cap", 9, "cap", true},
      {"minimum edited off fixed", {{"firstBaseline", "leading"}}, std::nullopt, 9, "leading", false},
      {"legacy reads as ascent", {{"firstBaseline", "legacy"}}, std::nullopt, std::nullopt, "ascent", false},
      {"no mode reads as ascent", nlohmann::json::object(), std::nullopt, std::nullopt, "ascent", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handed handed;
    WexoAreaTypeOptionsDialog dialog = area_dialog(c.snapshot, handed);
    // Cases without a mode or minimum leave that control untouched.
    if (c.mode) dialog.setMode(*c.mode);
    if (c.minimum) dialog.setTyped(Length::fixedMin, *c.minimum);
    dialog.ok();
    ASSERT_TRUE(handed.values);
    EXPECT_EQ(handed.values->mode, c.handed_mode);
    EXPECT_EQ(handed.values->vAlign, "top");
    EXPECT_EQ(handed.changed, c.changed);
  }
}

// The second argument of the dictionary function picks the compact form, the third says whether
// the baseline changed. Compact sends the four insets and vAlign and ignores the baseline even
// when told it changed. The full form adds width and height, making seven keys, and the two
// baseline keys only on a change.
TEST(AreaTypeOptions, the_two_forms_send_their_own_keys) {
  const nlohmann::json snapshot = {{"width", 100}, {"height", 50}, {"inset", 3},       {"insetTop", 3},
                                   {"insetRight", 3}, {"insetBottom", 3}, {"insetLeft", 3}, {"vAlign", "center"},
                                   {"firstBaseline", "cap"}, {"firstBaselineMin", 2}};
  Handed handed;
  WexoAreaTypeOptionsDialog compact = area_dialog(snapshot, handed, true);
  EXPECT_EQ(compact.title(), "Text Frame Options");
  compact.ok();
  ASSERT_TRUE(handed.values);
  EXPECT_DOUBLE_EQ(handed.values->width, 100) << "the full record comes back";
  EXPECT_EQ(handed.values->mode, "cap");
  EXPECT_EQ(areaTypeOptionsDictionary(*handed.values, true, true),
            (nlohmann::json{{"insetTop", 3.0}, {"insetRight", 3.0}, {"insetBottom", 3.0}, {"insetLeft", 3.0},
                            {"vAlign", "center"}}));
  const nlohmann::json full = areaTypeOptionsDictionary(*handed.values, false, false);
  EXPECT_EQ(full.size(), 7u);
  EXPECT_TRUE(full.contains("width") && full.contains("height"));
  EXPECT_FALSE(full.contains("firstBaseline") || full.contains("inset"));
  const nlohmann::json changed = areaTypeOptionsDictionary(*handed.values, false, true);
  EXPECT_EQ(changed.at("firstBaseline"), "cap");
  EXPECT_EQ(changed.at("firstBaselineMin"), 2.0);
  EXPECT_EQ(area_dialog(snapshot, handed, false).title(), "Area Type Options");
}

// A boolean counts as a number here, so a height of true reads as 1, while text and null fall back
// to 0. The record itself keeps "legacy" for a missing mode; turning it into "ascent" is left to
// the dialog. A snapshot that is no object gives a default record.
TEST(AreaTypeOptions, snapshot_entries_of_the_wrong_kind_take_their_defaults) {
  const WexoAreaTypeOptionsValues v = WexoAreaTypeOptionsValues::fromSnapshot(
      {{"width", "wide"}, {"height", true}, {"vAlign", 3}, {"firstBaselineMin", nullptr}});
  EXPECT_DOUBLE_EQ(v.width, 0);
  EXPECT_DOUBLE_EQ(v.height, 1);
  EXPECT_EQ(v.vAlign, "top");
  EXPECT_EQ(v.mode, "legacy");
  EXPECT_DOUBLE_EQ(v.fixedMin, 0);
  EXPECT_EQ(WexoAreaTypeOptionsValues::fromSnapshot(nlohmann::json::array()), WexoAreaTypeOptionsValues{});
}

// The length is rounded to whole pixels, 249.5 going up to 250. Zero, negative and huge lengths
// show the bare unit; 1e300 would not fit any built-in integer type.
TEST(TypeOnPathOptions, the_offset_row_shows_the_rounded_path_length) {
  struct Case {
    double length;
    const char* text;
  };
  for (const Case& c : {Case{249.5, "px  (path length 250 px)"}, {249.4, "px  (path length 249 px)"},
                        {0, "px"}, {-3, "px"}, {1e300, "px"}}) {
    WexoTypeOnPathOptionsValues v;
    v.pathLength = c.length;
    EXPECT_EQ(WexoTypeOnPathOptionsDialog(nullptr, nullptr, v).offsetUnitText(), c.text) << c.length;
  }
}

// Reading keeps what the snapshot says, even the unknown effect "skew" and an offset of -5. OK
// then replaces the effect with "rainbow" and raises the offset to 0, but leaves a negative
// spacing alone. The path length and canFlip come back as 0 and true, and neither is sent in the
// dictionary.
TEST(TypeOnPathOptions, OK_hands_back_a_tidied_record) {
  std::vector<WexoTypeOnPathOptionsValues> handed;
  const auto ok = [&handed](const WexoTypeOnPathOptionsValues& v) { handed.push_back(v); };
  const WexoTypeOnPathOptionsValues read = WexoTypeOnPathOptionsValues::fromSnapshot(
      {{"align", "center"}, {"flip", 1}, {"spacing", -5}, {"startOffset", -5}, {"pathLength", 300},
       {"canFlip", 0}, {"effect", "skew"}});
  EXPECT_TRUE(read.flip);
  EXPECT_FALSE(read.canFlip);
  EXPECT_EQ(read.effect, "skew");
  WexoTypeOnPathOptionsDialog dialog(nullptr, ok, read);
  EXPECT_FALSE(dialog.flipNote().empty());
  // The path's canFlip is 0, so this call must change nothing, and the note is there to tell the
  // user.
  dialog.setFlip(false);
  EXPECT_TRUE(dialog.flip()) << "Flip stays while the path cannot be reversed";
  dialog.ok();
  ASSERT_EQ(handed.size(), 1u);
  // This refers to an element of handed, so finish with it before another OK appends a record: a
  // growing vector may move its elements.
  const WexoTypeOnPathOptionsValues& v = handed[0];
  EXPECT_EQ(v.align, "center");
  EXPECT_TRUE(v.flip);
  EXPECT_DOUBLE_EQ(v.spacing, -5);
  EXPECT_DOUBLE_EQ(v.offset, 0);
  EXPECT_DOUBLE_EQ(v.pathLength, 0);
  EXPECT_TRUE(v.canFlip);
  EXPECT_EQ(v.effect, "rainbow");
  EXPECT_EQ(typeOnPathOptionsDictionary(v), (nlohmann::json{{"align", "center"}, {"flip", true}, {"spacing", -5.0},
                                                            {"startOffset", 0.0}, {"effect", "rainbow"}}));

  WexoTypeOnPathOptionsValues empty = WexoTypeOnPathOptionsValues::fromSnapshot(nlohmann::json::object());
  EXPECT_EQ(empty.align, "baseline");
  EXPECT_EQ(empty.effect, "rainbow");
  WexoTypeOnPathOptionsDialog flippable(nullptr, ok, [] {
    WexoTypeOnPathOptionsValues v;
    v.canFlip = true;
    v.offset = 12;
    return v;
  }());
  EXPECT_TRUE(flippable.flipNote().empty());
  flippable.setFlip(true);
  // A value that is not a number is refused, so the offset of 12 survives to OK.
  flippable.setOffset(std::nan(""));
  flippable.ok();
  EXPECT_TRUE(handed.back().flip);
  EXPECT_DOUBLE_EQ(handed.back().offset, 12);
}

}  // namespace

}  // namespace brenlow
