#pragma once

// The Stroke palette's numeric field: a stepper at the left, the value as
// text, a unit label and an optional pull-down of presets. Lengths are held
// in points and shown in the document unit of the settings record; a typed
// entry may carry a unit suffix ("1in", "+2mm"). Every committed value is
// clamped, written to the binding and told once; within one focus session
// the same text is not told twice, and a focus loss without typing tells
// nothing. This is the field's state; the widget
// forwards typing, keys and focus and shows `text()`. Main thread only.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoBinding.h"
#include "Brenlow/models/controls/WexoNumberBox.h"
#include "Brenlow/models/observable/WexoObservableObject.h"

namespace utilities {
class CRPrefUIObj;
}

namespace brenlow {

// The text of a plain number: whole numbers without a point ("12", and
// "%.0f" past 2^53), others with at most two decimals ("2.5", "0.33"; 2.001
// gives "2"). Empty for a number that is not finite.
std::string strokeNumberText(double value);

class WexoStepperComboField : public WexoObservableObject {
 public:
  struct Config {
    // Points for a length field.
    WexoBinding<double> value;
    // The label and default entry unit of a field that is not a length.
    std::string unit;
    // One arrow step, in display units for a length.
    double step = 1;
    // In the units of `value`; empty: no pull-down.
    std::vector<double> presets;
    double minValue = -std::numeric_limits<double>::max();
    double maxValue = std::numeric_limits<double>::max();
    double fieldWidth = 42;
    bool isLength = false;
    bool isFineLength = false;
    bool isWholeUnit = false;
    bool isMixed = false;
    std::string mixedText = "\u2014";
    std::function<void(double)> onCommit;
  };

  WexoStepperComboField(Config config, utilities::CRPrefUIObj& pref);
  ~WexoStepperComboField();
  WexoStepperComboField(const WexoStepperComboField&) = delete;
  WexoStepperComboField& operator=(const WexoStepperComboField&) = delete;

  const Config& config() const { return config_; }
  // The owner redrew: outside changes of the value or the mixed state reach
  // the text unless it is being typed.
  void reconfigure(Config config);

  const std::string& text() const { return text_; }
  bool focused() const { return focused_; }
  std::optional<double> committedInSession() const { return committed_in_session_; }
  std::string displayUnit() const;
  std::string format(double value) const;
  // The pull-down's item titles, in preset order.
  std::vector<std::string> presetTitles() const;

  // Typing.
  void setText(std::string text);
  // One value: snapped, clamped, written, told.
  void commit(double value);
  // Reads the typed text; text that is no number goes back to the value.
  void commitText();
  // +1 or -1; Shift ×10, Option ×0.1, both ×1.
  void step(int direction, WexoStepModifiers modifiers);
  void choosePreset(std::size_t index);
  // Return, Escape and focus.
  void submit();
  void revert();
  void focusGained();
  void focusLost();
  void refreshText();

 private:
  int unit_index() const;
  double points_per_unit() const;
  double to_display(double value) const;
  double from_display(double value) const;
  double snap(double value) const;
  std::optional<double> read_plain(const std::string& text) const;
  void set_text_quietly(std::string text);

  Config config_;
  utilities::CRPrefUIObj& pref_;
  std::uint64_t pref_observer_ = 0;
  // The settings' unit abbreviation, followed as the settings change.
  std::string units_;
  std::string text_;
  bool reverting_ = false;
  bool focused_ = false;
  // Typed into since the field gained focus or last submitted.
  bool typed_ = false;
  std::optional<double> committed_in_session_;
};

}  // namespace brenlow
