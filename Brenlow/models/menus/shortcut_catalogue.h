#pragma once

// Every keyboard shortcut of the menu bar, grouped by top-level menu, as the
// shortcuts browser and the help text list them. The catalogue reads a plain
// copy of the menu tree, so the live menu bar and a test's fake menu go
// through the same walk. Keys are written in Qt's portable form, the way the
// menus show them ("Ctrl+Alt+Shift+K").

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

// One item of a menu as the catalogue sees it: the key in the menu model's
// form (one character, "\b" backspace, a function-key character or a named
// key such as "F5") and the model's modifier bits.
struct WexoShortcutMenuNode {
  std::string title;
  std::string key;
  unsigned modifiers = 0;
  bool separator = false;
  bool has_submenu = false;
  std::vector<WexoShortcutMenuNode> children;
};

struct WexoShortcutRow {
  std::string id;
  std::string key;
  std::string name;
};

struct WexoShortcutGroup {
  std::string title;
  std::vector<WexoShortcutRow> rows;
};

// The display string of a key equivalent and its modifiers; an upper-case
// letter counts as Shift held.
std::string shortcut_key_text(std::string_view key, unsigned modifiers);

// One group per top-level item with a submenu that yields a row; an item's
// own row comes before the rows of its submenu.
std::vector<WexoShortcutGroup> shortcut_catalogue(const std::vector<WexoShortcutMenuNode>& menu_bar);

// The groups and rows whose name, key or group title holds the trimmed,
// lower-cased query; an empty query keeps everything.
std::vector<WexoShortcutGroup> filter_shortcuts(const std::vector<WexoShortcutGroup>& groups, std::string_view query);

std::size_t shortcut_count(const std::vector<WexoShortcutGroup>& groups);

// What the browser's list shows when nothing is left: the query as typed.
std::string no_shortcuts_text(std::string_view query);
std::string shortcut_count_text(std::size_t count);

}  // namespace brenlow
