/*
 * Keeps the text being typed apart from the host's value and decides when it becomes a commit.
 * setValue() and setHexValue() store the host's value and touch the text only without focus, while
 * setText() marks an edit by comparing with the last text set by the field. Return, focus loss and
 * flush() lead to commitStep(), which parses, resets the text and then calls the host.
 */
#include "Brenlow/models/controls/WexoPickerFieldText.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/numbers.h"

namespace brenlow {

namespace {

// The C locale, made once; typed numbers never follow the user's locale.
locale_t c_locale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::string pickerNumberDisplay(double value) {
  if (!std::isfinite(value)) return "0";
  const double rounded = std::round(value);
  // Rounding -0.4 gives negative zero, which compares equal to 0 and is replaced here so that no
  // sign is printed.
  return platform::format_fixed(rounded == 0 ? 0.0 : rounded, 0);
}

std::optional<double> readPickerNumber(std::string_view text, double lower, double upper) {
  std::string s(text);
  std::replace(s.begin(), s.end(), ',', '.');
  // strtod skips leading white space by itself, so " 5" has to be refused before the call.
  if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
  char* end = nullptr;
  const double v = strtod_l(s.c_str(), &end, c_locale());
  // The end pointer must reach the end of the text, which refuses "12px". NaN is tested separately
  // because clamping would let it through, whereas an infinity becomes one of the bounds.
  if (end != s.c_str() + s.size() || std::isnan(v)) return std::nullopt;
  return std::clamp(v, lower, upper);
}

std::optional<std::string> readPickerHex(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != '#' && c != ' ') s += c;
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  // "#" and spaces are already gone from the whole text; this trims other white space, such as
  // tabs, from the ends. A tab between digits remains and fails the digit test below.
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
  for (char& c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Doubles each digit, so "f80" becomes "FF8800".
  if (s.size() == 3) return std::string{s[0], s[0], s[1], s[1], s[2], s[2]};
  if (s.size() == 6) return s;
  return std::nullopt;
}

WexoPickerFieldText WexoPickerFieldText::number(double lower, double upper, std::function<void(double)> commit,
                                                std::function<void(double)> live) {
  WexoPickerFieldText f;
  f.lower_ = lower;
  f.upper_ = upper;
  f.commit_number_ = std::move(commit);
  f.live_ = std::move(live);
  // Starts from the initial value_ of 0, so the field shows "0" until the host sets a value.
  f.reset(f.shownValue());
  return f;
}

WexoPickerFieldText WexoPickerFieldText::hex(std::function<void(const std::string&)> commit) {
  WexoPickerFieldText f;
  f.is_hex_ = true;
  f.commit_hex_ = std::move(commit);
  return f;
}

std::string WexoPickerFieldText::shownValue() const { return is_hex_ ? hex_value_ : pickerNumberDisplay(value_); }

// The field's own text is set after `lastSet`, so it never counts as an edit.
void WexoPickerFieldText::reset(std::string shown) {
  // Copied before `shown` is moved from below. With both texts equal, the next setText() detects
  // an edit by comparison.
  last_set_ = shown;
  edited_ = false;
  text_ = std::move(shown);
}

void WexoPickerFieldText::setValue(double value) {
  value_ = value;
  if (!focused_) reset(shownValue());
}

void WexoPickerFieldText::setHexValue(const std::string& value) {
  hex_value_ = value;
  if (!focused_) reset(shownValue());
}

void WexoPickerFieldText::setText(std::string text) {
  text_ = std::move(text);
  edited_ = text_ != last_set_;
  if (edited_ && !is_hex_ && live_) {
    // Half-typed text such as "-" cannot be read and makes no live call; the text itself stays as
    // typed.
    if (const auto v = readPickerNumber(text_, lower_, upper_)) live_(*v);
  }
}

void WexoPickerFieldText::focusGained(const std::function<void(std::function<void()>)>& registerFlush) {
  focused_ = true;
  reset(shownValue());
  if (registerFlush) registerFlush([this] { flush(); });
}

void WexoPickerFieldText::focusLost() {
  // Cleared before committing, so a host that calls setValue() from its commit callback gets the
  // new value shown.
  focused_ = false;
  if (edited_) commitStep();
}

void WexoPickerFieldText::flush() {
  if (edited_) commitStep();
}

void WexoPickerFieldText::commitStep() {
  if (is_hex_) {
    if (const auto digits = readPickerHex(text_)) {
      // Reset comes before the callback: the edit mark is already off, so leaving the field after
      // Return does not commit a second time.
      reset(*digits);
      if (commit_hex_) commit_hex_(*digits);
    } else {
      reset(hex_value_);
    }
    return;
  }
  if (const auto v = readPickerNumber(text_, lower_, upper_)) {
    // The text shows the rounded number while the callback gets the full one: within 0 to 100,
    // "12.6" shows 13 and commits 12.6. value_ stays unchanged until the host calls setValue().
    reset(pickerNumberDisplay(*v));
    if (commit_number_) commit_number_(*v);
  } else {
    reset(pickerNumberDisplay(value_));
  }
}

}  // namespace brenlow
