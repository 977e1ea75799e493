#pragma once

// How an adjustment dialog drives its opener's closures. With Preview on,
// every accepted change is checked and previewed at once; a failed check
// shows its sentence and previews nothing. Preview off clears the sentence
// and resets the preview. OK checks and applies. Cancel resets the preview
// and cancels; with Alt held it reads Reset and brings back the opening
// values while the dialog stays open. The opener closes the window. Main
// thread only.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"

namespace brenlow {

// What an adjustment dialog hands its opener; an opener leaves unset what
// it has no use for.
template <class Values>
struct WexoAdjustDialogClosures {
  std::function<void(const Values&)> onPreview;
  std::function<void()> onResetPreview;
  std::function<void(const Values&)> onApply;
  std::function<void()> onCancel;

  // Cancel: the preview goes, then the dialog.
  void cancel() const {
    if (onResetPreview) onResetPreview();
    if (onCancel) onCancel();
  }
  // Preview switched: on, `previewAgain` runs; off, the dialog's sentence
  // and the preview go.
  void previewSwitched(bool on, std::optional<std::string>& message, const std::function<void()>& previewAgain) const {
    if (on) {
      previewAgain();
      return;
    }
    message.reset();
    if (onResetPreview) onResetPreview();
  }
};

// Runs the values' own check: a failure's sentence is kept in `message` for
// the dialog to show, a pass clears it.
template <class Checked>
bool keep_check_sentence(const Checked& checked, std::optional<std::string>& message) {
  std::string sentence;
  if (!checked.validate(&sentence)) {
    message = sentence;
    return false;
  }
  message.reset();
  return true;
}

template <class Values>
class WexoAdjustDialogFlow {
 public:
  using Closures = WexoAdjustDialogClosures<Values>;
  // False with the sentence to show when the values cannot be used.
  using Check = std::function<bool(const Values&, std::string*)>;

  WexoAdjustDialogFlow(Values start, Check check, Closures closures, bool preview = true)
      : start_(start), values_(std::move(start)), check_(std::move(check)), closures_(std::move(closures)),
        preview_(preview) {}

  const Values& values() const { return values_; }
  // For field bindings; call `changed` after an accepted edit.
  Values& edit() { return values_; }
  const Values& startValues() const { return start_; }
  const std::optional<std::string>& validationMessage() const { return message_; }
  bool preview() const { return preview_; }
  bool optionHeld() const { return option_held_; }
  void setOptionHeld(bool held) { option_held_ = held; }

  // An accepted change of the values.
  void change(Values values) {
    values_ = std::move(values);
    changed();
  }
  void changed() {
    if (!preview_) return;
    if (checked() && closures_.onPreview) closures_.onPreview(values_);
  }
  void setPreview(bool on) {
    if (on == preview_) return;
    preview_ = on;
    if (on) {
      changed();
    } else {
      message_.reset();
      if (closures_.onResetPreview) closures_.onResetPreview();
    }
  }
  void ok() {
    if (checked() && closures_.onApply) closures_.onApply(values_);
  }
  void cancelOrReset() {
    if (option_held_) {
      values_ = start_;
      changed();
      return;
    }
    closures_.cancel();
  }

  // The footer of this dialog, bound to the flow (which must outlive it).
  WexoAdjustDialogFooter::Config footerConfig() {
    WexoAdjustDialogFooter::Config config;
    config.optionHeld = option_held_;
    config.previewEnabled = {[this] { return preview_; }, [this](bool on) { setPreview(on); }};
    config.onOK = [this] { ok(); };
    config.onCancelOrReset = [this] { cancelOrReset(); };
    return config;
  }

 private:
  bool checked() {
    std::string sentence;
    if (check_ && !check_(values_, &sentence)) {
      message_ = sentence;
      return false;
    }
    message_.reset();
    return true;
  }

  Values start_;
  Values values_;
  Check check_;
  Closures closures_;
  bool preview_;
  bool option_held_ = false;
  std::optional<std::string> message_;
};

}  // namespace brenlow
