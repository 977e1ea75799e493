#pragma once

// The main menu, built once in code from the menu bar model. Every
// top-level window shows it in its own QMenuBar; items act on the window
// whose menu bar sent them, and one validation function enables them when a
// menu opens and before a shortcut fires. Raster rows are enabled by their
// gates against the window's document snapshot; items whose command is not
// there show disabled.

#include <QRect>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/windowing/menu_host.h"

class QMainWindow;
class QWidget;

namespace brenlow {

struct WexoMenuBarItem;

enum class WexoMenuCommand { open_document, close_window, quit, undo, redo, show_settings, show_errors, reset_palettes };

class WexoMenuBuilder final : public WexoMenuHost {
 public:
  WexoMenuBuilder();
  ~WexoMenuBuilder() override;
  WexoMenuBuilder(const WexoMenuBuilder&) = delete;
  WexoMenuBuilder& operator=(const WexoMenuBuilder&) = delete;

  // The builder of the running application (the first one made), or null.
  static WexoMenuBuilder* current();

  // Application commands, set by the application delegate.
  std::function<void()> on_new_document;
  std::function<void()> on_open_document;
  std::function<void(const std::string& path)> on_open_recent;
  std::function<void()> on_quit;
  std::function<void()> on_show_settings;
  std::function<void()> on_show_about;

  void build_main_menu();
  bool built() const { return built_; }
  // Gives `window` a menu bar showing the main menu.
  void install_menu_bar(QMainWindow* window);
  // Runs a command as the menu bar of `window` sends it.
  void perform(WexoMenuCommand command, QWidget* window);
  static bool validate(WexoMenuCommand command, QWidget* window);
  // The same for an item of the menu bar model.
  void perform_item(const WexoMenuBarItem& item, QWidget* window);
  static bool validate_item(const WexoMenuBarItem& item, QWidget* window);
  // Whether some command answers the item's action.
  static bool has_handler(std::string_view action);

  // One menu path ("Image > Adjust > Levels…") for every item of the
  // window's menu bar without an icon, "  [hidden]" after hidden ones.
  static std::vector<std::string> collect_items_without_icon(QMainWindow* window);

  // Re-validates every item of `window`'s menu bar now.
  static void refresh_enabled_states(QWidget* window);

  void installMenuBar(QMainWindow* window) override { install_menu_bar(window); }
  void performIfEnabled(const WexoMenuBarItem& item, QWidget* window) override;
  bool isEnabled(const WexoMenuBarItem& item, QWidget* window) const override { return validate_item(item, window); }
  bool hasCommand(std::string_view action) const override { return has_handler(action); }
  void refreshEnabledStates(QWidget* window) override { refresh_enabled_states(window); }

 private:
  bool built_ = false;
};

}  // namespace brenlow
