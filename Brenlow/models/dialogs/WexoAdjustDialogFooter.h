#pragma once

// The bottom row of the kit's dialogs: an optional Preview check box, an
// optional extra view, Cancel (which reads Reset while Alt is held) and the
// confirm button. It owns no dialog values: it shows what the dialog hands
// it and calls the dialog's closures. WexoAdjustDialogFooterWidget shows it.
// Main thread only.

#include <functional>
#include <string>

#include "Brenlow/models/controls/WexoBinding.h"
#include "Brenlow/models/controls/WexoControlSize.h"

// Posted, with no payload, just before a dialog is confirmed; every number
// field of the key window commits its typed text before it returns.
namespace brenlow {

inline constexpr const char* kWexoStdDialogWillConfirm = "WexoStdDialogWillConfirm";

// Posts kWexoStdDialogWillConfirm synchronously. Dialogs that read their
// fields outside the footer (Curves, Levels) call it before reading.
void postStdDialogWillConfirm();

class WexoAdjustDialogFooter {
 public:
  struct Config {
    // Whether Alt is held, as the dialog last learned it.
    bool optionHeld = false;
    // Empty: no Preview check box.
    WexoBinding<bool> previewEnabled;
    std::function<void()> onOK;
    // Called by the second button whatever it reads; the dialog tells Cancel
    // from Reset by its own flag.
    std::function<void()> onCancelOrReset;
    std::string okTitle = "OK";
    bool okDisabled = false;
    WexoControlSize controlSize = WexoControlSize::regular;
  };

  explicit WexoAdjustDialogFooter(Config config) : config_(std::move(config)) {}

  const Config& config() const { return config_; }
  // A dialog's refresh: new flags and closures.
  void update(Config config) { config_ = std::move(config); }
  void setOptionHeld(bool held) { config_.optionHeld = held; }
  void setOkDisabled(bool disabled) { config_.okDisabled = disabled; }

  bool hasPreview() const { return static_cast<bool>(config_.previewEnabled); }
  // "Reset" while Alt is held, else "Cancel".
  std::string secondButtonTitle() const;

  // Click, Return or keypad Enter: the broadcast first, then `onOK`; nothing
  // while OK is disabled.
  void confirm() const;
  void cancelOrReset() const;
  // What Return in the dialog window runs: the confirm action, or none while
  // OK is disabled (the window then passes the key on).
  std::function<void()> confirmHookAction() const;

 private:
  Config config_;
};

}  // namespace brenlow
