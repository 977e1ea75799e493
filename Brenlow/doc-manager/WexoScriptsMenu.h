#pragma once

// File ▸ Scripts: the Scripts palette, New Script (opened in its Script
// Console), Add Script… and one row per demo and user script, each running
// its script on the window's document; and the interface's side of script
// runs and script writers (their dialogs and alerts, the open panel of Add
// Script…, the Trash, the clipboard).
// Main thread only.

#include <optional>

class QMainWindow;
class QMenu;

namespace brenlow {

class WexoWindowSession;
struct WexoScriptRunTarget;

// Once at start-up: the dialog presenter of scripts and the library's
// interface hooks; failed runs are reported in the Errors window.
void install_script_hosts();
// Refills the submenu from the script library.
void fill_scripts_menu(QMenu* menu, QMainWindow* window);
// The window's engine and its parameters dialog; none without a window.
std::optional<WexoScriptRunTarget> script_run_target(WexoWindowSession* controller);

}  // namespace brenlow
