// The Paths palette's dialogs headless: how each reads its fields on OK
// (fallbacks, clamps, what goes on unclamped), when OK is disabled, the
// opening texts, and the remembered Fill Path values.
#include "Brenlow/models/dialogs/WexoPathDialogs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Runs the Paths palette's dialogs without a window, by setting their texts and calling commit()
// or reading the value they compute. The callbacks store what they get in locals, so a test can
// tell a refused OK from one that handed on a zero. The first tests cover number fields, combine
// codes, names and opening texts. The last two use a fixture with a defaults store in a temporary
// folder, to check that Fill Path values survive being stored and that damaged or missing ones are
// replaced.
TEST(PathDialogs, number_fields_fall_back_and_clamp_as_their_commands_want) {
  struct Case {
    const char* text;
    double tolerance, width;
    double feather;  // Make Selection: unclamped
    double flatness;  // Clipping Path: unclamped, unreadable is 0
  };
  // Unreadable text gives 2 for the tolerance, 13 for the width and 0 for the other two. Readable
  // numbers are held to 0 to 10 and 1 to 999 in the first two columns only, so "5000" gives 10,
  // 999, 5000 and 5000. A blank on either side makes a number unreadable, as do "inf", "nan" and a
  // decimal comma, while "1e1" reads as 10.
  const Case cases[] = {
      {"abc", 2, 13, 0, 0},       {"25", 10, 25, 25, 25},   {"-3", 0, 1, -3, -3},
      {"0.2", 0.2, 1, 0.2, 0.2},  {" 1", 2, 13, 0, 0},      {"5 ", 2, 13, 0, 0},
      {"", 2, 13, 0, 0},          {"5000", 10, 999, 5000, 5000}, {"2.5", 2.5, 2.5, 2.5, 2.5},
      {"0", 0, 1, 0, 0},          {"1e1", 10, 10, 10, 10},  {"inf", 2, 13, 0, 0},
      {"nan", 2, 13, 0, 0},       {"1,5", 2, 13, 0, 0},
  };
  for (const Case& c : cases) {
    // The dialogs are built anew for each row, so a fallback cannot be a value left over from the
    // row before.
    WexoPathToleranceDialog tolerance(nullptr, nullptr);
    tolerance.setToleranceText(c.text);
    EXPECT_DOUBLE_EQ(tolerance.tolerance(), c.tolerance) << '"' << c.text << '"';
    WexoPathStrokeDialog stroke(c.text, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(stroke.width(), c.width) << '"' << c.text << '"';

    // Empty until the callback runs, so an expected feather of 0 cannot pass by accident.
    std::optional<double> feather;
    WexoPathMakeSelectionDialog selection([&](double f, bool, WexoDivuzCombine) { feather = f; }, nullptr);
    selection.setFeatherText(c.text);
    selection.commit();
    ASSERT_TRUE(feather);
    EXPECT_DOUBLE_EQ(*feather, c.feather) << '"' << c.text << '"';

    std::optional<double> flatness;
    // The list must hold the chosen path, because with no paths OK is disabled and commit() would
    // hand nothing on.
    WexoPathClippingDialog clipping({"Path 1"}, "Path 1", c.text, [&](const std::string&, double f) { flatness = f; },
                                    nullptr, nullptr);
    clipping.commit();
    ASSERT_TRUE(flatness);
    EXPECT_DOUBLE_EQ(*flatness, c.flatness) << '"' << c.text << '"';
  }
}

TEST(PathDialogs, make_selection_hands_back_one_of_the_four_combine_codes) {
  EXPECT_EQ(pathCombineOptions().size(), 4u);
  EXPECT_EQ(pathCombineOptions()[2].second, "Subtract from Selection");
  // An operation outside 0 to 3 is moved to the nearest end: 7 gives intersect and -2 gives
  // replace.
  for (const auto& [operation, expected] : std::vector<std::pair<std::int64_t, WexoDivuzCombine>>{
           {0, WexoDivuzCombine::replace}, {1, WexoDivuzCombine::add}, {3, WexoDivuzCombine::intersect},
           {7, WexoDivuzCombine::intersect}, {-2, WexoDivuzCombine::replace}}) {
    std::optional<WexoDivuzCombine> got;
    // Starts at true, so the false checked below can only have come through the callback.
    bool anti_alias = true;
    WexoPathMakeSelectionDialog dialog(
        [&](double, bool a, WexoDivuzCombine combine) {
          got = combine;
          anti_alias = a;
        },
        nullptr);
    EXPECT_EQ(dialog.featherText(), "0");
    dialog.setOperation(operation);
    dialog.setAntiAlias(false);
    dialog.commit();
    EXPECT_EQ(got, expected) << operation;
    EXPECT_FALSE(anti_alias);
  }
}

// Only a truly empty name disables OK. Blanks are not trimmed, so three of them are handed back as
// three.
TEST(PathDialogs, names_disable_ok_only_when_empty_and_go_back_as_typed) {
  std::vector<std::string> saved;
  WexoPathNameDialog name("Path 1", "Save Path", [&](const std::string& n) { saved.push_back(n); }, nullptr);
  name.setName("");
  EXPECT_FALSE(name.okEnabled());
  name.commit();
  EXPECT_TRUE(saved.empty()) << "a disabled OK hands nothing back";
  name.setName("   ");
  EXPECT_TRUE(name.okEnabled()) << "blanks are a name";
  name.commit();
  EXPECT_EQ(saved, std::vector<std::string>{"   "});

  int nones = 0;
  // With no paths to choose from, commit() must not reach this callback. none() does not depend on
  // OK and still runs its own.
  WexoPathClippingDialog empty({}, "", "", [&](const std::string&, double) { FAIL() << "OK is disabled"; },
                               [&] { ++nones; }, nullptr);
  EXPECT_FALSE(empty.okEnabled());
  empty.commit();
  empty.none();
  EXPECT_EQ(nones, 1);
}

TEST(PathDialogs, opening_texts_round_stored_values_to_whole_numbers) {
  struct Case {
    double value;
    const char* stroke;    // "13" when none
    const char* flatness;  // empty when none
  };
  // Zero and negative values count as not set and give the fallback, as does 1e300. Any other
  // value is rounded, with 7.5 going up to 8, and a small positive one may round to "0", as 0.2
  // does, without falling back.
  const Case cases[] = {{0, "13", ""},   {-4, "13", ""},  {7.6, "8", "8"},      {7.5, "8", "8"},
                        {0.2, "0", "0"}, {13, "13", "13"}, {1e300, "13", ""}, {2.4, "2", "2"}};
  for (const Case& c : cases) {
    EXPECT_EQ(pathDialogWholeText(c.value, "13"), c.stroke) << c.value;
    EXPECT_EQ(pathDialogWholeText(c.value, ""), c.flatness) << c.value;
  }
  // The tolerance opens with a decimal place, unlike the whole numbers above.
  EXPECT_EQ(WexoPathToleranceDialog(nullptr, nullptr).toleranceText(), "2.0");
}

class PathFillDialogTest : public ::testing::Test {
 protected:
  // Declared before defaults, whose file path is built from it. Members are destroyed in reverse
  // order, so the store goes before the folder.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir.path() / "defaults.json"};
};

TEST_F(PathFillDialogTest, remembered_values_open_with_their_fallbacks) {
  struct Case {
    nlohmann::json use, opacity, mode, preserve, antiAlias;  // null: missing
    bool hasPattern;
    WexoDivuzFillUse expectedUse;
    const char* opacityText;
    WexoDivuzFillMode expectedMode;
    bool expectedPreserve, expectedAntiAlias;
  };
  // Stored values are repaired one by one. Use 6 and mode 99 fall back to foreground and normal.
  // Use 2 means pattern only when a pattern exists, so the same number gives foreground in the
  // third row and pattern in the fourth. Opacity is rounded to a whole number and held to 1 to
  // 100: 37.4 gives "37", 250 gives "100" and -3 gives "1".
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, nullptr, false, WexoDivuzFillUse::foreground, "100",
       WexoDivuzFillMode::normal, false, true},
      {6, 0, 4, true, false, true, WexoDivuzFillUse::foreground, "1", WexoDivuzFillMode::multiply, true, false},
      {2, 37.4, 5, false, true, false, WexoDivuzFillUse::foreground, "37", WexoDivuzFillMode::screen, false, true},
      {2, 250, 3, nullptr, false, true, WexoDivuzFillUse::pattern, "100", WexoDivuzFillMode::color, false, false},
      {5, -3, 99, nullptr, nullptr, false, WexoDivuzFillUse::gray50, "1", WexoDivuzFillMode::normal, false, true},
  };
  for (const Case& c : cases) {
    const std::pair<const char*, const nlohmann::json*> keys[] = {
        {WexoPathFillDialogValues::kUseKey, &c.use},
        {WexoPathFillDialogValues::kOpacityKey, &c.opacity},
        {WexoPathFillDialogValues::kModeKey, &c.mode},
        {WexoPathFillDialogValues::kPreserveKey, &c.preserve},
        {WexoPathFillDialogValues::kAntiAliasKey, &c.antiAlias},
    };
    for (const auto& [key, value] : keys) {
      // All rows share one store, so a missing value must be removed and not just skipped.
      // Otherwise the last row would find the false that the fourth stored for anti-aliasing,
      // where it expects the fallback true.
      if (value->is_null()) {
        defaults.remove(key);
      } else {
        defaults.set(key, *value);
      }
    }
    const WexoPathFillDialogValues v = WexoPathFillDialogValues::load(defaults, c.hasPattern);
    EXPECT_EQ(v.use, c.expectedUse) << c.use;
    EXPECT_EQ(v.mode, c.expectedMode) << c.mode;
    EXPECT_EQ(v.preserveTransparency, c.expectedPreserve) << c.preserve;
    EXPECT_EQ(v.antiAlias, c.expectedAntiAlias) << c.antiAlias;
    EXPECT_EQ(WexoPathFillDialog(c.hasPattern, "", v, nullptr, nullptr).opacityText(), c.opacityText) << c.opacity;
  }
}

TEST_F(PathFillDialogTest, ok_checks_the_opacity_and_hands_back_the_whole_number) {
  std::vector<WexoPathFillDialogValues> handed;
  std::vector<std::string> alerts;
  WexoPathFillDialogValues start;
  // Differs from the 35 typed later, so the number handed back must come from the field and not
  // from the opening values.
  start.opacity = 64;
  WexoPathFillDialog dialog(false, "", start, [&](const WexoPathFillDialogValues& v) { handed.push_back(v); },
                            nullptr);
  const auto alert = [&](const std::string& message, int field) {
    alerts.push_back(message);
    EXPECT_EQ(field, 0);
  };
  // Numbers outside 1 to 100 and the empty text are refused at commit with one alert each, and
  // nothing is handed on.
  for (const char* refused : {"0", "101", ""}) {
    dialog.setOpacityText(refused);
    dialog.commit(alert);
  }
  EXPECT_TRUE(handed.empty());
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts.front(), "A number between 1 and 100 is required for Opacity.");
  // The field filters characters but not the range, so 359 can stand there until commit() checks
  // it.
  dialog.setOpacityText("a35x9");
  EXPECT_EQ(dialog.opacityText(), "359") << "letters go, digits past the third are cut";
  dialog.setOpacityText("35");
  dialog.setAntiAlias(false);
  dialog.commit(alert);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].opacity, 35);
  EXPECT_FALSE(handed[0].antiAlias);

  handed[0].store(defaults);
  // Loaded without a pattern, which would turn a stored pattern use into foreground, so the
  // equality holds only because the use is another one.
  EXPECT_EQ(WexoPathFillDialogValues::load(defaults, false), handed[0]);

  // Pattern without a defined pattern: OK is disabled and the line says how to get one.
  dialog.setUse(WexoDivuzFillUse::pattern);
  EXPECT_FALSE(dialog.okEnabled());
  EXPECT_EQ(dialog.patternLine(), "Pattern is available after Edit \u25b8 Define Pattern.");
  dialog.commit(alert);
  // The count is still the 1 from the accepted OK above.
  EXPECT_EQ(handed.size(), 1u);
  EXPECT_EQ(WexoPathFillDialog(true, "Bricks", start, nullptr, nullptr).patternLine(), "Pattern: Bricks");
  // A pattern without a name gives no line at all, rather than one with an empty name.
  EXPECT_EQ(WexoPathFillDialog(true, "", start, nullptr, nullptr).patternLine(), std::nullopt);
  std::vector<std::string> uses;
  for (const auto& option : pathFillUseOptions()) uses.push_back(option.second);
  // The list order is not the stored code: a stored 5 loads as gray50, yet "50% Gray" is at index
  // 4.
  EXPECT_EQ(uses, (std::vector<std::string>{"Foreground Color", "Background Color", "Pattern", "Black", "50% Gray",
                                            "White"}));
}

}  // namespace
}  // namespace brenlow
