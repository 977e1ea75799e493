#pragma once

// The main menu as the windows below the menu builder reach it: a window's
// menu bar, the validation and commands of its rows. The application's menu
// builder answers. Main thread only.

#include <string_view>

class QMainWindow;
class QWidget;

namespace brenlow {

struct WexoMenuBarItem;

class WexoMenuHost {
 public:
  // Null before the menu builder is made and after it is gone.
  static WexoMenuHost* current();

  // Gives `window` a menu bar showing the main menu.
  virtual void installMenuBar(QMainWindow* window) = 0;
  // Runs the item as the menu bar of `window` sends it, when it is enabled there.
  virtual void performIfEnabled(const WexoMenuBarItem& item, QWidget* window) = 0;
  // Whether the item would be enabled in `window`'s menu bar now.
  virtual bool isEnabled(const WexoMenuBarItem& item, QWidget* window) const = 0;
  // Whether some command answers the action.
  virtual bool hasCommand(std::string_view action) const = 0;
  // Re-validates every row of `window`'s menu bar now.
  virtual void refreshEnabledStates(QWidget* window) = 0;

 protected:
  WexoMenuHost() = default;
  virtual ~WexoMenuHost() = default;
  static void enter(WexoMenuHost* host);
  static void leave(WexoMenuHost* host);
};

}  // namespace brenlow
