#pragma once

// A plain copy of a window's menu bar as it stands, for the shortcuts
// browser and the help text: titles as shown, each item's first shortcut
// (or the one its title carries after a tab, where an earlier item holds the
// chord) in the menu model's key form.

#include <QKeySequence>

#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/menus/shortcut_catalogue.h"

class QMenuBar;

namespace brenlow {

// The menu bar of the active main window, else of the first visible one
// that has a menu bar; null without one.
QMenuBar* application_menu_bar();

std::vector<WexoShortcutMenuNode> menu_bar_snapshot(const QMenuBar* bar);

// A chord as the menu model writes it: key and modifier bits.
std::pair<std::string, unsigned> model_key_of(const QKeySequence& sequence);

}  // namespace brenlow
