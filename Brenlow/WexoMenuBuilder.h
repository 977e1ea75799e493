#pragma once

// The main menu, built once in code as a table of rows. Every top-level
// window shows it in its own QMenuBar; window commands act on the window
// whose menu bar sent them, and one validation function enables the rows
// whenever a menu opens.

#include <QRect>

#include <functional>
#include <string>
#include <string_view>

class QMainWindow;
class QWidget;

namespace brenlow {

enum class WexoMenuCommand { open_document, close_window, quit, undo, redo, show_settings, show_errors, reset_palettes };

class WexoMenuBuilder {
 public:
  WexoMenuBuilder();
  ~WexoMenuBuilder();
  WexoMenuBuilder(const WexoMenuBuilder&) = delete;
  WexoMenuBuilder& operator=(const WexoMenuBuilder&) = delete;

  // The builder of the running application (the first one made), or null.
  static WexoMenuBuilder* current();

  // Application commands, set by the application delegate.
  std::function<void()> on_open_document;
  std::function<void()> on_quit;
  std::function<void()> on_show_settings;

  void build_main_menu();
  bool built() const { return built_; }
  // Gives `window` a menu bar showing the main menu.
  void install_menu_bar(QMainWindow* window);
  // Runs a row's command as the menu bar of `window` sends it.
  void perform(WexoMenuCommand command, QWidget* window);
  static bool validate(WexoMenuCommand command, QWidget* window);

  // Titles the Edit menu's Undo and Redo rows of every window.
  static void set_undo_titles(const std::string& undo_title, const std::string& redo_title);
  static const std::string& undo_title();
  static const std::string& redo_title();

  // Sets a window's frame; a frame that covers the screen's visible frame
  // (within 1 point) shows the window maximized.
  static void apply_window_frame(QWidget* window, bool display, const QRect& frame);

 private:
  bool built_ = false;
};

}  // namespace brenlow
