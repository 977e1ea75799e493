#pragma once

// One run of a blocking dialog, and the modal road of open and save panels.
// A run ends once, by whichever comes first of the content's end action,
// Escape or the close button; a second request does nothing. Main thread.

#include <functional>
#include <memory>
#include <string>

#include "Brenlow/dialogs/WexoAuxDialogWindow.h"

class QEventLoop;
class QFileDialog;

namespace brenlow {

class WexoModalDialogSession : public WexoAuxDialogDelegate {
 public:
  WexoModalDialogSession() = default;

  // True exactly while the modal run is meant to go on.
  bool running() const { return running_; }
  // Ends the run when it is going on; otherwise nothing.
  void stop();
  // How many times a run was stopped (at most once per run).
  int stops() const { return stops_; }

  // Builds the window around the content, fits it, centres it on the
  // preferred screen, shows it with the keyboard in its first field when
  // asked, and blocks until the run ended; the window is then hidden.
  static void run_dialog(const std::string& title, bool focusesFirstField,
                         const std::function<QWidget*(std::function<void()> end)>& content);

  // Runs a file panel modally at the modal-panel level, above the palettes;
  // answers the panel's result (1 for OK).
  static int run(QFileDialog& panel);

  // Called with each blocking dialog's window once it is shown (tests end
  // the run from here).
  static std::function<void(WexoAuxDialogWindow*, WexoModalDialogSession*)>& on_shown_for_testing();

 private:
  bool window_should_close() override;

  bool running_ = false;
  int stops_ = 0;
  QEventLoop* loop_ = nullptr;
};

}  // namespace brenlow
