#pragma once

// The holder of one open vector dialog, made by the command for each open
// request and shared by the dialog's Cancel and OK closures, so that each
// closes exactly its own window. `presentVectorDialog` fills it and shows the
// dialog: a titled, closable, fixed-size floating window above the document
// window, not modal. When the window closes the box lets the dialog go, so
// box, dialog, window and view do not hold each other for ever. Main thread.

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace brenlow {

class WexoFloatingDialog;

class WexoSheetBox {
 public:
  // Empty until presented; empty again once its window has closed.
  std::shared_ptr<WexoFloatingDialog> dialog;

  // Closes the window unless there is none or it closed already.
  void closeDialog();
};

// Shows `view` in its floating window titled `title` and stores the dialog
// in `box`. `onClose` runs once however the window closes.
void presentVectorDialog(const std::shared_ptr<WexoSheetBox>& box, QWidget* view, const std::string& title,
                         std::function<void()> onClose = {});

}  // namespace brenlow
