// The Stroke palette's numeric field: typed lengths in the document unit,
// plain numbers, steps with modifiers, clamps, one report per session, and
// the number text of values that are not lengths.

#include "Brenlow/models/controls/WexoStepperComboField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// One millimetre in points, at 72 points and 25.4 mm to the inch. Lengths are held in points
// whatever unit is shown.
constexpr double kMM = 72.0 / 25.4;

// The fixture plays the model behind a field: the field reads and writes value, and each report is
// kept in commits. Assigning value directly therefore stands for a change made outside the field.
// The callbacks capture the fixture, so a field must not outlive it.
class StepperComboField : public ::testing::Test {
 protected:
  // The config is taken by value because its accessors and onCommit are overwritten here. A test
  // can go on using its own copy, but that copy lacks these callbacks.
  std::unique_ptr<WexoStepperComboField> make(WexoStepperComboField::Config config) {
    config.value = {[this] { return value; }, [this](double v) { value = v; }};
    config.onCommit = [this](double v) { commits.push_back(v); };
    return std::make_unique<WexoStepperComboField>(std::move(config), pref);
  }
  static WexoStepperComboField::Config length(double min = 0, double max = 500) {
    WexoStepperComboField::Config config;
    config.isLength = true;
    config.isFineLength = true;
    config.minValue = min;
    config.maxValue = max;
    return config;
  }
  void set_units(const std::string& units) {
    // The settings are copied, changed and stored whole, so the other preferences keep their
    // values.
    utilities::CRSettings next = pref.settings();
    next.units = units;
    pref.set_settings(next);
  }
  void type_and_return(WexoStepperComboField& field, const std::string& text) {
    // A field that already has focus is not given it again, so entries typed in a row can belong
    // to one session.
    if (!field.focused()) field.focusGained();
    field.setText(text);
    field.submit();
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj pref{defaults};
  double value = 0;
  std::vector<double> commits;
};

TEST_F(StepperComboField, typed_entries_read_in_the_document_unit) {
  struct Case {
    const char* units;
    double before;
    const char* typed;
    // Committed values are in points. "12" in picas gives 12 * 12 = 144, and "+2mm" is added to
    // the 1 mm already there, giving 3 mm. A bare "2,5" takes the document unit, with the comma as
    // the decimal mark. Entries beyond the 0 to 500 range are clamped to its ends, whereas
    // non-finite ones are rejected.
    std::optional<double> committed;  // none: rejected, the text reverts
  } cases[] = {
      {"mm", kMM, "1in", 72},
      {"mm", kMM, "+2mm", 3 * kMM},
      {"mm", kMM, "2,5", 2.5 * kMM},
      {"pc", 0, "12", 144},
      {"pc", 12, "1in", std::nullopt},
      {"pt", 3, "abc", std::nullopt},
      {"pt", 3, "nan", std::nullopt},
      {"pt", 3, "1e999", std::nullopt},
      {"pt", 3, "inf", std::nullopt},
      {"px", 3, "7", 7},
      {"pt", 3, "900", 500},
      {"pt", 3, "-4", 0},
  };
  for (const Case& c : cases) {
    set_units(c.units);
    value = c.before;
    commits.clear();
    auto field = make(length());
    type_and_return(*field, c.typed);
    if (c.committed) {
      // This must stop the test on failure, since the next line reads commits[0].
      ASSERT_EQ(commits.size(), 1u) << c.units << " " << c.typed;
      EXPECT_NEAR(commits[0], *c.committed, 1e-9) << c.units << " " << c.typed;
      EXPECT_NEAR(value, *c.committed, 1e-9);
    } else {
      EXPECT_TRUE(commits.empty()) << c.units << " " << c.typed;
      // A rejected entry leaves the model alone, so the text goes back to the formatted earlier
      // value.
      EXPECT_EQ(field->text(), field->format(c.before)) << c.typed;
    }
  }
}

TEST_F(StepperComboField, shows_the_unit_label_and_whole_units_without_minus_zero) {
  set_units("mm");
  value = kMM;
  auto field = make(length());
  EXPECT_EQ(field->text(), "1");
  EXPECT_EQ(field->displayUnit(), "mm");

  set_units("pt");
  // The range reaches below zero so that the "0" comes from rounding -0.3 and not from clamping to
  // the minimum.
  WexoStepperComboField::Config whole = length(-10, 10);
  whole.isWholeUnit = true;
  value = -0.3;
  auto rounded = make(whole);
  EXPECT_EQ(rounded->text(), "0");

  // This field is not marked as a length, yet its "px" unit lets it read entries with units: "1in"
  // gives 72 and "2mm" about 5.67.
  WexoStepperComboField::Config plain;
  plain.unit = "px";
  auto px = make(plain);
  type_and_return(*px, "1in");
  type_and_return(*px, "2mm");
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_DOUBLE_EQ(commits[0], 72);
  EXPECT_NEAR(commits[1], 2 * kMM, 1e-12);
  // Without a unit the same "1in" is rejected, so the count stays at 2.
  WexoStepperComboField::Config bare;
  auto unitless = make(bare);
  EXPECT_EQ(unitless->displayUnit(), "");
  type_and_return(*unitless, "1in");
  EXPECT_EQ(commits.size(), 2u);
}

TEST_F(StepperComboField, steps_follow_the_modifiers_and_the_typed_base) {
  struct Case {
    // Shift multiplies the step by 10 and Option by 0.1, so holding both gives the plain step of 1
    // again.
    bool shift, option;
    double added;
  } cases[] = {{false, false, 1}, {true, false, 10}, {false, true, 0.1}, {true, true, 1}};
  for (const Case& c : cases) {
    value = 5;
    commits.clear();
    auto field = make(length());
    field->step(+1, {c.shift, c.option});
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_NEAR(value, 5 + c.added, 1e-12) << c.shift << c.option;
  }
  value = 5;
  WexoStepperComboField::Config whole = length();
  whole.isWholeUnit = true;
  auto snapped = make(whole);
  // The Option step makes 5.1, which whole-unit rounding brings back to 5.
  snapped->step(+1, {false, true});
  EXPECT_EQ(value, 5);
  auto typed = make(length());
  typed->focusGained();
  typed->setText("7");
  // The step starts from the typed but not yet submitted 7, not from the model's 5, and gives 8.
  typed->step(+1, {});
  EXPECT_EQ(value, 8);
  typed->step(-1, {});
  EXPECT_EQ(value, 7);
}

TEST_F(StepperComboField, one_report_per_value_in_a_session) {
  value = 1;
  auto field = make(length());
  type_and_return(*field, "5");
  EXPECT_EQ(commits, std::vector<double>{5});
  // The 5 was already reported on Return, so leaving the field does not report it a second time.
  field->focusLost();
  EXPECT_EQ(commits.size(), 1u);
  field->focusGained();
  type_and_return(*field, "5");
  // A new session reports 5 again even though the model already holds it. "5.000" is the same
  // number, so it adds no report, and the text is tidied to "5".
  type_and_return(*field, "5.000");
  EXPECT_EQ(commits.size(), 2u);
  EXPECT_EQ(field->text(), "5");

  // Focus passing through without typing sends nothing, even when the
  // value changed from outside meanwhile.
  field->focusGained();
  value = 30;
  field->focusLost();
  EXPECT_EQ(commits.size(), 2u);
  EXPECT_EQ(field->text(), "30");
  value = 5;
  // The outside change is shown before the next session starts, so that Escape below has "5" to
  // restore.
  field->refreshText();
  field->focusGained();

  // Escape restores the text and leaves without committing.
  field->setText("9");
  field->revert();
  // The typed 9 must be gone by the time focus is lost, because losing focus can commit what was
  // typed.
  field->focusLost();
  EXPECT_EQ(field->text(), "5");
  EXPECT_EQ(commits.size(), 2u);
}

TEST_F(StepperComboField, mixed_text_and_outside_changes) {
  value = 3;
  WexoStepperComboField::Config config = length();
  config.isMixed = true;
  auto field = make(config);
  EXPECT_EQ(field->text(), "\u2014");
  // Submitting the dash that stands for mixed values must not be taken as an entry: nothing is
  // sent, and the dash stays although the model holds 3.
  type_and_return(*field, "\u2014");
  field->focusLost();
  EXPECT_TRUE(commits.empty());
  EXPECT_EQ(field->text(), "\u2014");

  // The config is read back from the field because it carries the callbacks added by make, which
  // the local config does not have.
  WexoStepperComboField::Config next = field->config();
  next.isMixed = false;
  field->focusGained();
  value = 39;
  field->reconfigure(next);
  EXPECT_EQ(field->text(), "39") << "focused but untouched: the text follows";
  field->setText("12");
  value = 40;
  field->reconfigure(next);
  EXPECT_EQ(field->text(), "12");  // being typed: kept
  // Dropping the typed "12" ends the protection of the text, so the next reconfigure can show 41.
  field->revert();
  field->focusLost();
  value = 41;
  field->reconfigure(next);
  EXPECT_EQ(field->text(), "41");
}

TEST_F(StepperComboField, presets_are_titled_in_the_document_unit_and_commit_clamped) {
  set_units("mm");
  WexoStepperComboField::Config config = length(0, 10);
  // Presets are held in points but titled in the document unit. The second is 8 mm, about 22.7
  // points, so choosing it commits the maximum of 10 while its title still reads "8 mm".
  config.presets = {0.25 * kMM, 8 * kMM};
  auto field = make(config);
  EXPECT_EQ(field->presetTitles(), (std::vector<std::string>{"0.25 mm", "8 mm"}));
  field->choosePreset(1);
  EXPECT_EQ(commits, std::vector<double>{10});
  // An index beyond the two presets is ignored and sends nothing.
  field->choosePreset(7);
  EXPECT_EQ(commits.size(), 1u);
}

TEST(StrokeNumberText, writes_plain_numbers) {
  struct Case {
    double value;
    // A null text marks the row whose result is too long to spell out and is checked by length and
    // leading digits instead.
    const char* text;
  } cases[] = {
      {12, "12"},     {2.5, "2.5"},   {1.0 / 3, "0.33"}, {2.001, "2"},     {-3, "-3"},
      {0.25, "0.25"}, {-0.001, "0"},  {-0.0, "0"},       {1e300, nullptr}, {9007199254740993.0, "9007199254740992"},
      {std::numeric_limits<double>::infinity(), ""},    {std::nan(""), ""},
  };
  for (const Case& c : cases) {
    // Numbers keep at most two decimals, without trailing zeros: 1/3 gives "0.33" and 2.001 gives
    // "2". A negative that rounds to zero loses its sign, and NaN or infinity gives an empty text.
    // The literal ending in 993 has no exact double and is already stored as ...992, so the text
    // is exact for the stored value.
    const std::string text = strokeNumberText(c.value);
    if (!c.text) {
      // Past a 64-bit integer: "%.0f", all digits.
      EXPECT_EQ(text.size(), 301u);
      // The nearest double to 1e300 is not an exact power of ten, so its later digits are not all
      // zeros.
      EXPECT_EQ(text.substr(0, 4), "1000");
      continue;
    }
    EXPECT_EQ(text, c.text) << c.value;
  }
}

}  // namespace
}  // namespace brenlow
