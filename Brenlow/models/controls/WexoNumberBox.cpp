/*
 * Keeps the text of a numeric field in step with a value held elsewhere, reached through a
 * callable that reads without an argument and writes with one. Lengths are stored in points and
 * shown in the document unit, so typed and stepped lengths are scaled on the way in. Typing
 * changes just the text; a commit or an arrow step clamps and writes the value. Focus frames an
 * editing session: gaining it clears the record of the last committed value, and losing it commits
 * unless a revert came first.
 */
#include "Brenlow/models/controls/WexoNumberBox.h"

#include <cmath>
#include <utility>

#include "Brenlow/models/controls/WexoNumericFieldEditing.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "packages/utilities/units/WexoSetupUnits.h"
#include "packages/utilities/units/length_entry.h"
#include "packages/utilities/units/length_format.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// Arrow steps of a fine length, by document unit (pt, pc, in, mm, cm).
constexpr double kFineSteps[5] = {0.25, 0.05, 0.01, 0.1, 0.01};

}  // namespace

WexoNumberBox::WexoNumberBox(Config config, utilities::CRPrefUIObj& pref)
    : config_(std::move(config)), pref_(pref), units_(pref.settings().units) {
  pref_observer_ = pref_.add_observer([this](const utilities::CRSettings& next) {
    // Other settings changes are ignored; a unit change rewrites the text unless the field is
    // being edited.
    if (next.units == units_) return;
    units_ = next.units;
    refresh();
  });
  text_ = shown_text();
}

WexoNumberBox::~WexoNumberBox() { pref_.remove_observer(pref_observer_); }

void WexoNumberBox::reconfigure(Config config) {
  config_ = std::move(config);
  // Text being typed survives a new configuration, while observers are told either way.
  if (!focused_) text_ = shown_text();
  observers_.notify();
}

int WexoNumberBox::unit_index() const { return static_cast<int>(utilities::unitIndex(units_)); }

double WexoNumberBox::points_per_unit() const { return utilities::wexo_setup_unit(unit_index()).points_per_unit; }

std::string WexoNumberBox::displayUnit() const {
  if (config_.isLength) return std::string(utilities::wexo_setup_unit(unit_index()).abbreviation);
  return config_.unit;
}

std::string WexoNumberBox::format(double value) const {
  if (config_.isLength) {
    return config_.isFineLength ? utilities::formatLength(value, unit_index())
                                : utilities::formatLengthShort(value, unit_index());
  }
  // Outside lengths, a document in mm shows whole numbers unless the field is fractional: 12.6
  // reads 13 there, and 12.6 elsewhere.
  if (units_ == "mm" && !config_.fractional) return platform::format_trimmed(std::round(value), 0);
  if (std::isfinite(value) && value == std::trunc(value)) return platform::format_trimmed(value, 0);
  return platform::format_fixed(value, 1);
}

WexoA11yTag WexoNumberBox::a11yTag() const {
  return {config_.axID, config_.axLabel, config_.axID.empty() ? std::string() : text_};
}

bool WexoNumberBox::tabFocusRequested() const {
  // The test for a tab field matters: without it, a box that has none would equal an empty focus
  // and claim it.
  return config_.tabFocus && config_.tabField && config_.tabFocus() == config_.tabField;
}

std::string WexoNumberBox::shown_text() const {
  return config_.isMixed ? config_.mixedText : format(config_.value());
}

void WexoNumberBox::set_shown(std::string text) {
  text_ = std::move(text);
  observers_.notify();
}

void WexoNumberBox::set_text(std::string text) {
  if (text == text_) return;
  set_shown(std::move(text));
}

// With a minimum of 10 and a maximum of 5, an input of 7 is raised to 10 and then lowered to 5.
double WexoNumberBox::clamped(double value) const {
  // The maximum wins when the bounds cross.
  if (value <= config_.minValue) value = config_.minValue;
  if (config_.maxValue < value) value = config_.maxValue;
  return value;
}

void WexoNumberBox::commit() {
  // The editor may hold newer text than was passed to `set_text`, so it is read before parsing.
  if (liveEditorText) {
    std::optional<std::string> live = liveEditorText();
    if (live && *live != text_) text_ = *live;
  }
  const double current = config_.value();
  std::optional<double> entered;
  if (config_.isLength) {
    const double ppu = points_per_unit();
    const std::string_view abbreviation = utilities::wexo_setup_unit(unit_index()).abbreviation;
    entered = utilities::parseLengthToPoints(text_, abbreviation, current / ppu);
    if (!entered) entered = WexoNumericFieldEditing::evaluate(text_);
    if (!entered) {
      set_shown(format(current));
      return;
    }
    *entered *= ppu;
  } else {
    entered = utilities::parseLengthToPoints(text_, config_.unit, current);
    if (!entered) entered = WexoNumericFieldEditing::evaluate(text_);
    if (!entered) {
      // Unreadable input writes nothing, and a mixed field gets its placeholder back.
      set_shown(shown_text());
      return;
    }
  }
  const double v = clamped(*entered);
  // One value is committed once per focus session, mixed fields included: the
  // focus loss after Return must not make a second undo step.
  const bool repeat = committed_in_session_ && format(v) == format(*committed_in_session_);
  if (!repeat) {
    config_.value(v);
    committed_in_session_ = v;
    if (config_.onCommit) config_.onCommit(v);
  }
  // Reads the value back, so the field shows what the owner actually stored.
  set_shown(format(config_.value()));
}

void WexoNumberBox::step(WexoStepModifiers modifiers, int direction) {
  const double base = config_.isLength && config_.isFineLength ? kFineSteps[unit_index()] : 1;
  // Shift gives ten steps and Option a tenth; held together they cancel to one.
  double factor = modifiers.shift ? 10 : 1;
  if (modifiers.option) factor /= 10;
  const double delta = factor * direction * base;
  // The handler gets the delta in display units and, by answering true, takes over the step;
  // value, text and session record then stay untouched.
  if (config_.onRelativeStep && config_.onRelativeStep(delta)) return;

  const double ppu = config_.isLength ? points_per_unit() : 1;
  double start = config_.value() / ppu;
  // Typed text that has not been committed is the starting point. A fine length in inches reading
  // 2 steps up to 2.01, stored as 144.72 at 72 points per inch.
  if (std::optional<double> typed = WexoNumericFieldEditing::evaluate(text_)) start = *typed;
  const double v = clamped((start + delta) * ppu);
  config_.value(v);
  text_ = format(v);
  // Recorded as a commit, so the focus loss that follows does not write the same value again.
  committed_in_session_ = v;
  if (config_.onCommit) config_.onCommit(v);
  observers_.notify();
}

void WexoNumberBox::revert() {
  // Raised before observers hear of the restored text, so a focus loss they cause already skips
  // its commit. The flag stays up until the next focus loss.
  reverting_ = true;
  set_shown(shown_text());
}

void WexoNumberBox::focusGained() {
  focused_ = true;
  committed_in_session_.reset();
  if (config_.tabFocus && config_.tabField && config_.tabFocus() != config_.tabField)
    config_.tabFocus(config_.tabField);
}

void WexoNumberBox::focusLost() {
  focused_ = false;
  // Cleared only while it still names this field; when Tab has already moved it to the next one,
  // that request must survive.
  if (config_.tabFocus && config_.tabField && config_.tabFocus() == config_.tabField) config_.tabFocus(std::nullopt);
  if (reverting_) {
    reverting_ = false;
    return;
  }
  commit();
}

void WexoNumberBox::refresh() {
  if (focused_) return;
  std::string shown = shown_text();
  if (shown != text_) set_shown(std::move(shown));
}

// A palette field is never fractional, mixed or given a stepper; the remaining settings here come
// from the field.
WexoNumberBox::Config WexoPaletteField::box_config(const Config& field) {
  WexoNumberBox::Config box;
  box.value = field.value;
  box.unit = field.unit;
  box.minValue = field.minValue;
  box.maxValue = field.maxValue;
  box.isLength = field.isLength;
  box.isFineLength = field.isFineLength;
  box.fractional = false;
  box.tabFocus = field.tabFocus;
  box.tabField = field.tabField;
  box.axID = field.axID;
  box.axLabel = field.axLabel;
  box.isMixed = false;
  box.mixedText = "\u2014";
  box.showsStepper = false;
  box.boxWidth = field.boxWidth;
  box.onCommit = field.onCommit;
  return box;
}

}  // namespace brenlow
