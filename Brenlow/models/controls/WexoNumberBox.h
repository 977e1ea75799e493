#pragma once

// The numeric field of the palettes, the options bar and the dialogs: a value
// bound to a model, shown as text, edited by typing a number, a number with a
// unit suffix ("10mm", "+2mm") or an arithmetic expression ("12*3"), stepped
// with the arrow keys, reverted with Escape and committed with Return, Tab or
// loss of focus. Lengths are held in points and shown in the document unit of
// the settings record. This is the field's state and behaviour; the widget
// (WexoNumberBoxWidget) forwards typing, keys and focus and shows `text()`.
// Main thread only.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "Brenlow/models/controls/WexoA11yTag.h"
#include "Brenlow/models/controls/WexoBinding.h"
#include "Brenlow/models/controls/WexoControlTabField.h"
#include "platform/observer_list.h"

namespace utilities {
class CRPrefUIObj;
}

namespace brenlow {

// Keyboard modifiers of a step (Alt stands in for Option).
struct WexoStepModifiers {
  bool shift = false;
  bool option = false;
};

class WexoNumberBox {
 public:
  struct Config {
    // For lengths always in points.
    WexoBinding<double> value;
    // Shown after the number when the field is not a length; also the unit a
    // typed suffix is read against.
    std::string unit;
    double minValue = -std::numeric_limits<double>::max();
    double maxValue = std::numeric_limits<double>::max();
    bool isLength = false;
    // More decimals and finer steps.
    bool isFineLength = false;
    // A plain number keeps its decimal also when the document unit is "mm".
    bool fractional = false;
    // The Control palette's shared Tab focus, and this field's place in it.
    WexoBinding<std::optional<WexoControlTabField>> tabFocus;
    std::optional<WexoControlTabField> tabField;
    std::string axID;
    std::string axLabel;
    // The selection holds different values: the field shows `mixedText`.
    bool isMixed = false;
    std::string mixedText = "\u2014";
    // Asked first with every arrow step (the signed delta); true: the owner
    // applied it itself.
    std::function<bool(double)> onRelativeStep;
    bool showsStepper = false;
    std::optional<double> boxWidth;
    // Told every committed and stepped value, after the binding was written.
    std::function<void(double)> onCommit;
  };

  // Reads the document unit from `pref` and follows its changes.
  WexoNumberBox(Config config, utilities::CRPrefUIObj& pref);
  ~WexoNumberBox();
  WexoNumberBox(const WexoNumberBox&) = delete;
  WexoNumberBox& operator=(const WexoNumberBox&) = delete;

  const Config& config() const { return config_; }
  // A rebuild of the owner's row: new configuration, the field's own state kept.
  void reconfigure(Config config);

  // State.
  const std::string& text() const { return text_; }
  bool reverting() const { return reverting_; }
  std::optional<double> committedInSession() const { return committed_in_session_; }
  bool focused() const { return focused_; }

  // The unit label: the document unit's abbreviation for a length, else `unit`.
  std::string displayUnit() const;
  std::string format(double value) const;
  WexoA11yTag a11yTag() const;
  // The Tab focus names this field.
  bool tabFocusRequested() const;

  // The user typed: the text being edited.
  void set_text(std::string text);
  // Return and loss of focus: parse, clamp, write and report, once per value
  // in a focus session.
  void commit();
  // One arrow step up (+1) or down (-1).
  void step(WexoStepModifiers modifiers, int direction);
  // Escape: shows the value again; the focus loss that follows commits nothing.
  void revert();
  void focusGained();
  void focusLost();
  // The owner's value or mixed state changed: show it, unless the user is
  // typing.
  void refresh();

  // The text the window's editor holds for this field, when it is ahead of
  // `text()`; set by the widget.
  std::function<std::optional<std::string>()> liveEditorText;

  // Told after `text()` or the configuration changed.
  std::uint64_t add_observer(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void remove_observer(std::uint64_t id) { observers_.remove(id); }

 private:
  int unit_index() const;
  double points_per_unit() const;
  double clamped(double value) const;
  std::string shown_text() const;
  void set_shown(std::string text);

  Config config_;
  utilities::CRPrefUIObj& pref_;
  std::uint64_t pref_observer_ = 0;
  std::string units_;
  std::string text_;
  bool reverting_ = false;
  std::optional<double> committed_in_session_;
  bool focused_ = false;
  platform::ObserverList<> observers_;
};

// The labelled field of the Control palette's coordinates: a caption and a
// number box that is never mixed and has no stepper.
struct WexoPaletteField {
  struct Config {
    std::string label;
    std::string unit;
    WexoBinding<double> value;
    double minValue = -std::numeric_limits<double>::max();
    double maxValue = std::numeric_limits<double>::max();
    bool isLength = false;
    bool isFineLength = false;
    WexoBinding<std::optional<WexoControlTabField>> tabFocus;
    std::optional<WexoControlTabField> tabField;
    std::string axID;
    std::string axLabel;
    std::optional<double> boxWidth;
    std::function<void(double)> onCommit;
  };
  static WexoNumberBox::Config box_config(const Config& field);
};

}  // namespace brenlow
