#pragma once

// The application's menu bar as data: every top-level menu in product
// order with its items, their actions, shortcuts, raster row ids and palette
// tags. Built once in code; each document window's menu bar shows it, and
// one validation function enables its items. Main thread only.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenlow {

struct WexoMenuEntry;

struct WexoMenuBarItem {
  // The English title; also the key of the localised text.
  std::string title;
  // The action the item sends; empty for items without one (shown disabled).
  std::string action;
  // One character ("\b" is backspace) or a named key ("F5"); empty: none.
  std::string key;
  unsigned modifiers = 0;
  // A second key for the same chord, where keyboards differ on the first
  // (Zoom In's "+" needs Shift on most layouts, so "=" works too).
  std::string alternate_key;
  // The key the shortcut policy took from the item for a raster row's
  // chord (with `modifiers`); a vector window, where that row does
  // nothing, gives the chord back to the item.
  std::string yielded_key;
  // The raster table row the item was made from (its represented object),
  // and that row itself: an id may stand in two menus ("defringe"), and the
  // item is validated by its own row.
  std::string row_id;
  const WexoMenuEntry* row = nullptr;
  // The palette a palette toggle shows or hides.
  std::string palette;
  std::string tip;
  bool separator = false;
  bool checkable = false;
  // A raster row of a shared menu: a vector window does not show it.
  bool raster_only = false;
  // A vector row of a shared menu: a raster window does not show it.
  bool vector_only = false;
  bool submenu = false;
  std::vector<WexoMenuBarItem> children;

  bool has_key() const { return !key.empty(); }

  // An item sending `action`; the modifiers count only with a key.
  static WexoMenuBarItem command(std::string title, std::string action, std::string key, unsigned modifiers);
  static WexoMenuBarItem divider();
  static WexoMenuBarItem menu(std::string title, std::vector<WexoMenuBarItem> children);
};

struct WexoMenuBarMenu {
  std::string title;
  std::vector<WexoMenuBarItem> items;
};

// The whole menu bar: File, Edit, Mode, Image, Layer, Select, Filter, View,
// Object, Type, Effect, Window, Help. The shortcut policy has been applied.
const std::vector<WexoMenuBarMenu>& main_menu_model();

// Gives the chords of the raster rows (Image, Layer, Select and Filter, with
// Edit less "clear", File less "open-as", rows kept out of menus too) and of
// Quick Save to those rows alone: an item of any other menu carrying such a
// chord for another action (or without one) loses its key. Items of the
// four raster menus keep theirs, and a released item keeps its key as
// `yielded_key`. Returns the released items' paths ("View ▸ Show Rulers"),
// also written to the debug log.
std::vector<std::string> apply_shortcut_policy(std::vector<WexoMenuBarMenu>& menus);

// The raster row an item made from `row_id` stands for: the first row of
// that id (dividers aside), only when the item sends the row's action.
const WexoMenuEntry* row_for_menu_item(std::string_view row_id, std::string_view action);

// The Quick Save chord: the key and modifiers stored in the user defaults
// ("WexoQuickSaveShortcutKey", "WexoQuickSaveShortcutModifiers", only the
// Shift, Control, Option and Command bits, a negative mask none), else S with
// Option, Shift and Command. An empty key has no modifiers.
std::pair<std::string, unsigned> quick_save_shortcut();

// The 26 palette toggles of the Window menu (a separator after the second).
const std::vector<WexoMenuBarItem>& palette_menu_items();

// Every item of the menu bar (submenus walked depth first) with its menu path
// ("Image ▸ Adjust ▸ Levels…").
struct WexoMenuBarEntry {
  std::string path;
  const WexoMenuBarItem* item = nullptr;
};
std::vector<WexoMenuBarEntry> menu_bar_entries(const std::vector<WexoMenuBarMenu>& menus);

// Whether a key typed with these modifiers types text, so that it belongs to
// a focused editable text field rather than to a menu shortcut. `key` is the
// typed character (named keys such as arrows are never typing keys).
bool is_typing_key(std::string_view key, unsigned modifiers);

// The title of the palette toggle a chord performs from the canvas, or
// empty: only chords with Command, only visible toggles.
std::string route_key_equivalent(std::string_view key, unsigned modifiers,
                                 const std::vector<WexoMenuBarItem>& palette_items);

}  // namespace brenlow
