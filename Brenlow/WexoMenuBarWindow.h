#pragma once

// The window that carries the main menu while no document window is open
// (a desktop without a global menu bar has nowhere else to show it). Closing
// it quits the application.

#include <QMainWindow>

#include <functional>

namespace brenlow {

class WexoMenuBarWindow : public QMainWindow {
 public:
  WexoMenuBarWindow();

  std::function<void()> on_close;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace brenlow
