/*
 * Builds the table that ties three menu actions to their windows, each row paired with
 * menu_row_always. The handlers capture nothing and ask for the shared window only when the row is
 * chosen, not while the table is built.
 */
#include "Brenlow/help_menu_commands.h"

#include "Brenlow/WexoFeedbackWindow.h"
#include "Brenlow/WexoHelpWindow.h"
#include "Brenlow/WexoShortcutsWindow.h"

namespace brenlow {

WexoMenuRowCommands help_menu_commands() {
  WexoMenuRowCommands t;
  const auto always = menu_row_always;
  t["x_show_help:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoHelpWindow::shared().show_help(); }, always};
  t["x_keyboard_shortcuts"] = {
      [](WexoMenuBuilder&, const auto&, QWidget*) { WexoShortcutsWindow::shared().show_shortcuts(); }, always};
  t["show_feedback:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoFeedbackWindow::shared().show_feedback(); },
                         always};
  return t;
}

}  // namespace brenlow
