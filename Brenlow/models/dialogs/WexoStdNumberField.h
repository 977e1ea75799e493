#pragma once

// The kit's number field: a text bound to a number in a closed range. Typing
// writes every text that reads as a number at once and leaves the text as
// typed; Return and focus loss show the number formatted; Escape restores
// the number the field had when it gained focus; the arrows step; the
// "WexoStdDialogWillConfirm" broadcast commits what is typed while the field
// is in the key window. Every write is clamped to the range and followed by
// `onCommit`. WexoStdNumberFieldWidget shows it. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/models/controls/WexoBinding.h"
#include "platform/notification_center.h"

namespace brenlow {

class WexoStdNumberField {
 public:
  struct Config {
    WexoBinding<double> value;
    // lower ≤ upper.
    double lower = 0;
    double upper = 100;
    // Digits after the point; negative shows none.
    int decimals = 0;
    // Positive numbers get a leading "+".
    bool isSigned = false;
    double width = 64;
    std::string title;
    bool focusOnAppear = false;
    std::function<void(bool)> onFocusChange;
    std::function<void()> onCommit;
    // The text being typed in the field's editor, when there is one.
    std::function<std::optional<std::string>()> liveEditorText;
    // Whether the field's window is the key window.
    std::function<bool()> inKeyWindow;
  };

  // Listens for the confirm broadcast while it exists.
  explicit WexoStdNumberField(Config config);

  const Config& config() const { return config_; }
  // A refresh of the owner (new closures, range, counter).
  void reconfigure(Config config);

  const std::string& text() const { return text_; }
  bool editing() const { return editing_; }

  std::string format(double x) const;
  // "−" read as "-"; spaces, tabs, no-break spaces, "%" and "°" trimmed at
  // both ends; one leading "+" dropped; the rest one C-locale number; clamped.
  std::optional<double> read(std::string_view text) const;

  // Events. `appeared` also serves the owner's external-edit counter.
  void appeared();
  void boundValueChanged();
  void externalEdit();
  void textChanged(std::string text);
  void submit();
  void focusGained();
  void focusLost();
  // Gives up the focus through `resignFocus` (whose focus loss commits
  // nothing) and restores the number the field had when it gained focus.
  void escape(const std::function<void()>& resignFocus);
  void arrow(bool up, bool shift, bool alt);
  void willConfirm();

 private:
  double bound() const { return config_.value(); }
  double clamped(double x) const;
  std::string live_text() const;
  void set_number(double x);
  void write(double x);

  Config config_;
  std::string text_;
  double entry_value_ = 0;
  bool editing_ = false;
  bool reverting_ = false;
  platform::ObserverToken confirm_observer_;
};

}  // namespace brenlow
