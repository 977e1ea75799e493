/*
 * Keeps a numeric field's text in step with a bound value and turns typing, arrow steps and
 * presets into writes of it. Values stay in the binding's units; to_display and from_display
 * convert at the edges, and a new settings unit reformats the text. Typed text passes through
 * commitText, steps and presets go straight to commit, and commit alone writes the binding. The
 * focus and typing flags decide whether outside changes may replace the text and whether leaving
 * the field commits it. focusGained has to open each session, because it clears the typed flag and
 * the committed value left by the previous one.
 */
#include "Brenlow/models/controls/WexoStepperComboField.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "packages/utilities/settings/CRPrefUIObj.h"
#include "packages/utilities/units/WexoSetupUnits.h"
#include "packages/utilities/units/length_entry.h"
#include "packages/utilities/units/length_format.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

std::string trimmed(std::string text) {
  // The parameter is unsigned because isspace is undefined for negative char values, which bytes
  // of non-ASCII text can be.
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && space(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && space(static_cast<unsigned char>(text[first]))) ++first;
  return text.substr(first);
}

}  // namespace

std::string strokeNumberText(double value) {
  if (!std::isfinite(value)) return {};
  if (value == std::round(value)) {
    // Past 2^53 every double is whole and beyond a 64-bit integer's reach.
    if (std::fabs(value) >= 9007199254740992.0) return platform::format_fixed(value, 0);
    return std::to_string(static_cast<long long>(value));
  }
  // Rounds to two decimals first, then drops the padding: 2.5 becomes "2.50" and then "2.5".
  std::string text = platform::format_fixed(value, 2);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  // A tiny negative such as -0.001 formats as "-0.00" and is stripped to "-0", so the sign is
  // removed here.
  return text == "-0" ? "0" : text;
}

WexoStepperComboField::WexoStepperComboField(Config config, utilities::CRPrefUIObj& pref)
    : config_(std::move(config)), pref_(pref), units_(pref.settings().units) {
  // The callback captures this, so the destructor has to remove it. Text being typed survives a
  // unit change, and its number is then read in the new unit.
  pref_observer_ = pref_.add_observer([this](const utilities::CRSettings& next) {
    if (next.units == units_) return;
    units_ = next.units;
    if (!focused_ || !typed_) refreshText();
  });
  refreshText();
}

WexoStepperComboField::~WexoStepperComboField() { pref_.remove_observer(pref_observer_); }

void WexoStepperComboField::reconfigure(Config config) {
  config_ = std::move(config);
  // The binding reads the owner's value live: whatever changed shows now,
  // unless it is being typed.
  if (!focused_ || !typed_) refreshText();
}

int WexoStepperComboField::unit_index() const { return static_cast<int>(utilities::unitIndex(units_)); }

double WexoStepperComboField::points_per_unit() const {
  return utilities::wexo_setup_unit(unit_index()).points_per_unit;
}

std::string WexoStepperComboField::displayUnit() const {
  if (!config_.isLength) return config_.unit;
  return std::string(utilities::wexo_setup_unit(unit_index()).abbreviation);
}

// Lengths are divided by the points in one display unit; other values pass unchanged. from_display
// is the exact counterpart, so every path into the binding must use it once.
double WexoStepperComboField::to_display(double value) const {
  return config_.isLength ? value / points_per_unit() : value;
}

double WexoStepperComboField::from_display(double value) const {
  return config_.isLength ? value * points_per_unit() : value;
}

std::string WexoStepperComboField::format(double value) const {
  if (config_.isWholeUnit) {
    const double whole = std::round(to_display(value));
    // Rounding -0.3 gives negative zero, which would print with a sign; it compares equal to 0 and
    // is caught here.
    return whole == 0 ? std::string("0") : platform::format_fixed(whole, 0);
  }
  if (!config_.isLength) return strokeNumberText(value);
  if (config_.isFineLength) return utilities::formatLength(value, unit_index());
  return utilities::formatLengthShort(value, unit_index());
}

std::vector<std::string> WexoStepperComboField::presetTitles() const {
  std::vector<std::string> titles;
  const std::string unit = displayUnit();
  for (double preset : config_.presets) titles.push_back(format(preset) + (unit.empty() ? "" : " " + unit));
  return titles;
}

// Rounds in display units, not in points: at 72 points per unit, 100 points is about 1.39 units
// and becomes 1 unit, 72 points.
double WexoStepperComboField::snap(double value) const {
  if (!config_.isWholeUnit) return value;
  if (!config_.isLength) return std::round(value);
  return std::round(value / points_per_unit()) * points_per_unit();
}

void WexoStepperComboField::set_text_quietly(std::string text) {
  if (text == text_) return;
  // Observers are notified before the text changes, and not at all when it stays the same.
  will_change();
  text_ = std::move(text);
}

void WexoStepperComboField::setText(std::string text) {
  if (text == text_) return;
  // Set only after the equality test, so a widget echoing the current text back does not count as
  // typing.
  typed_ = true;
  set_text_quietly(std::move(text));
}

void WexoStepperComboField::refreshText() { set_text_quietly(config_.isMixed ? config_.mixedText : format(config_.value())); }

void WexoStepperComboField::commit(double value) {
  // Nothing that is not finite ever reaches a document.
  if (std::isnan(value)) return;
  // Snapping comes before clamping so that rounding cannot push the result outside the range. A
  // bound that is not a whole unit therefore wins over the snap.
  double x = snap(value);
  x = std::max(x, config_.minValue);
  x = std::min(x, config_.maxValue);
  // An infinite input has normally become a finite bound by now; this stops it when the bound
  // itself is infinite.
  if (!std::isfinite(x)) return;
  config_.value(x);
  set_text_quietly(format(x));
  committed_in_session_ = x;
  if (config_.onCommit) config_.onCommit(x);
}

std::optional<double> WexoStepperComboField::read_plain(const std::string& text) const {
  std::string plain = text;
  // A comma counts as a decimal point, not as a thousands separator: "2,5" reads as 2.5.
  std::replace(plain.begin(), plain.end(), ',', '.');
  plain = trimmed(plain);
  double number = 0;
  if (!platform::parse_double(plain, &number) || std::isnan(number)) return std::nullopt;
  return number;
}

void WexoStepperComboField::commitText() {
  // The parser receives the current value in display units, and its result is converted back by
  // from_display below, so both sides of the call use display units.
  const double current = to_display(config_.value());
  const std::string default_unit = displayUnit();
  std::optional<double> read = utilities::parseLengthToPoints(text_, default_unit, current);
  if (!read) read = read_plain(text_);
  if (!read || !std::isfinite(*read)) {
    refreshText();
    return;
  }
  const double value = from_display(*read);
  if (!committed_in_session_) {
    commit(value);
    return;
  }
  // Compares as displayed text, after clamping, with what this session last committed. With a
  // maximum of 100, typing 150 and pressing Return commits 100; entering 150 again clamps to 100,
  // matches, and just restores the text without a second write or onCommit.
  const double clamped = std::min(std::max(value, config_.minValue), config_.maxValue);
  if (format(clamped) != format(*committed_in_session_)) {
    commit(value);
    return;
  }
  set_text_quietly(format(config_.value()));
}

void WexoStepperComboField::step(int direction, WexoStepModifiers modifiers) {
  double base = config_.value();
  if (focused_) {
    // An arrow pressed during typing steps from the typed number, not from the older bound value.
    // Text that does not read as a finite plain number leaves the bound value as the base.
    if (std::optional<double> typed = read_plain(text_); typed && std::isfinite(*typed)) base = from_display(*typed);
  }
  double multiplier = 1;
  if (modifiers.shift && !modifiers.option) multiplier = 10;
  if (modifiers.option && !modifiers.shift) multiplier = 0.1;
  // The step is in display units: a step of 0.5 with Shift is 5 units, or 360 points at 72 points
  // per unit.
  const double amount = from_display(config_.step * multiplier);
  commit(base + direction * amount);
}

void WexoStepperComboField::choosePreset(std::size_t index) {
  if (index < config_.presets.size()) commit(config_.presets[index]);
}

void WexoStepperComboField::submit() {
  commitText();
  // Cleared so that the focus loss after Return refreshes the text and does not commit it again.
  typed_ = false;
}

void WexoStepperComboField::revert() {
  // The flag lasts until focusLost, which then returns without committing the abandoned entry.
  reverting_ = true;
  refreshText();
}

void WexoStepperComboField::focusGained() {
  focused_ = true;
  typed_ = false;
  committed_in_session_.reset();
}

void WexoStepperComboField::focusLost() {
  focused_ = false;
  if (reverting_) {
    reverting_ = false;
    return;
  }
  // Focus that merely passes through (a window deactivated, a click on
  // another control) sends nothing: an untouched text may be stale.
  if (!typed_) {
    refreshText();
    return;
  }
  // Cleared before committing, so a reconfigure triggered by the write may refresh the text.
  typed_ = false;
  commitText();
}

}  // namespace brenlow
