/*
 * Checks how the picker's text fields turn typed text into values, and when those values reach the
 * host. Two free functions do the reading, one for clamped numbers and one for hex colours, and
 * each gives nullopt for text it can't read. The field object builds on them: typed text stays a
 * draft until a flush, focus loss or Return settles it. Throughout, the host's own value is held
 * separately, so a draft that can't be read has something to fall back to.
 */
#include "Brenlow/models/controls/WexoPickerFieldText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <vector>

namespace brenlow {

namespace {

TEST(PickerFieldText, numbers_read_in_the_c_locale_and_clamp) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"12,6", 12.6},  {"12.6", 12.6},       {"-5", 0},        {"250", 100},     {"1e1", 10},
               {"0x10", 16},    {"inf", 100},         {"-inf", 0},      {"nan", std::nullopt},
               {"", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt}, {"10+5", std::nullopt},
               {"abc", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(readPickerNumber(c.text, 0, 100), c.value) << c.text;
  // A decimal-comma locale must not change how typed text reads.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale returns a pointer that a later call may overwrite, so the name is copied before the
  // locale changes.
  const std::string saved = previous ? previous : "C";
  // A machine without this locale gets null here and nothing changes, so the check is skipped
  // rather than failed.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(readPickerNumber("12.5", 0, 100), 12.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
  }
  struct Shown {
    double value;
    const char* text;
  } shown[] = {{12.6, "13"}, {0.5, "1"}, {-0.3, "0"}, {-2.5, "-3"}, {1e17, "100000000000000000"}, {NAN, "0"}};
  // Halves round away from zero (0.5 to 1, -2.5 to -3), -0.3 shows no minus sign, and large values
  // are written out without an exponent.
  for (const Shown& s : shown) EXPECT_EQ(pickerNumberDisplay(s.value), s.text) << s.value;
}

TEST(PickerFieldText, hex_entries_normalise_to_six_upper_case_digits) {
  struct Case {
    const char* text;
    std::optional<std::string> digits;
  } cases[] = {{"abc", "AABBCC"},       {"#ff8000", "FF8000"}, {" # f f 8 0 0 0\n", "FF8000"},
               {"ff80", std::nullopt},  {"", std::nullopt},     {"gg0000", std::nullopt},
               {"12345678", std::nullopt}};
  // Three digits are doubled one by one, so abc gives AABBCC; spaces and one leading # drop out,
  // and other lengths are refused.
  for (const Case& c : cases) EXPECT_EQ(readPickerHex(c.text), c.digits) << c.text;
}

TEST(PickerFieldText, typing_is_kept_apart_from_the_host_value_until_it_commits) {
  std::vector<double> commits, lives;
  WexoPickerFieldText field = WexoPickerFieldText::number(
      0, 100, [&](double v) { commits.push_back(v); }, [&](double v) { lives.push_back(v); });
  field.setValue(40.2);
  EXPECT_EQ(field.text(), "40");
  std::function<void()> flush;
  // The field hands its host a flush function on focus, so the host can settle a draft without
  // taking the focus away.
  field.focusGained([&](std::function<void()> f) { flush = std::move(f); });
  ASSERT_TRUE(flush);
  field.setText("12,6");
  EXPECT_TRUE(field.edited());
  EXPECT_EQ(lives, std::vector<double>{12.6});
  field.setValue(70);
  EXPECT_EQ(field.text(), "12,6") << "a value from outside waits while the user types";
  flush();
  EXPECT_EQ(commits, std::vector<double>{12.6}) << "unrounded";
  EXPECT_EQ(field.text(), "13");
  EXPECT_FALSE(field.edited());
  flush();
  EXPECT_EQ(commits.size(), 1u) << "a second flush does nothing";

  field.setText("oops");
  // The revert goes to 70, the last value the host set, and not to the 12.6 committed before it: a
  // commit alone doesn't replace the host value.
  field.focusLost();
  EXPECT_EQ(commits.size(), 1u) << "unreadable entries revert";
  EXPECT_EQ(field.text(), "70");
  field.setText("70");
  EXPECT_FALSE(field.edited()) << "typing back what it showed is no edit";
  field.pressReturn();
  EXPECT_EQ(commits.back(), 70) << "Return commits even unedited";

  std::vector<std::string> hexes;
  WexoPickerFieldText hex = WexoPickerFieldText::hex([&](const std::string& d) { hexes.push_back(d); });
  hex.setHexValue("FF0080");
  hex.focusGained({});
  hex.setText("#0f0");
  hex.focusLost();
  EXPECT_EQ(hexes, std::vector<std::string>{"00FF00"});
  EXPECT_EQ(hex.text(), "00FF00");
  hex.setText("xyz");
  hex.pressReturn();
  // Same rule as for numbers: the host never answered the commit of 00FF00, so the revert shows
  // its older FF0080.
  EXPECT_EQ(hex.text(), "FF0080");
  EXPECT_EQ(hexes.size(), 1u);
}

}  // namespace

}  // namespace brenlow
