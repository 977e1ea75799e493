#pragma once

// Which symbol an item of the menu bar shows beside its title, for the items
// not made from raster menu rows: per-menu tables by action, by lower-cased
// title and by title prefix, tried in that order and again with the English
// title, and the File menu's own rules. A rule that matches nothing leaves
// the item's icon alone.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenlow {

enum class WexoIconMenu { app, edit, object, type, filter, view, window, help };

struct WexoMenuIconTables {
  std::map<std::string_view, std::string_view> by_action;
  std::map<std::string_view, std::string_view> by_title;
  std::vector<std::pair<std::string_view, std::string_view>> prefixes;
  // Whether submenus get the same tables.
  bool recursive = false;
};

const WexoMenuIconTables& menu_icon_tables(WexoIconMenu menu);
// The tables of a top-level menu by its English title; none for the File
// menu (its own rules) and menus without tables.
std::optional<WexoIconMenu> icon_menu_named(std::string_view english_title);

std::optional<std::string_view> icon_for_title(std::string_view title, const WexoMenuIconTables& tables);
// Titles are lower-cased here; the English title stands in when the shown
// one matches nothing.
std::optional<std::string_view> menu_item_symbol(const WexoMenuIconTables& tables, std::string_view title,
                                                 std::string_view english, std::string_view action);

std::optional<std::string_view> file_item_symbol(std::string_view title, bool open_recent);
std::optional<std::string_view> file_menu_item_symbol(std::string_view title, std::string_view english,
                                                      std::string_view action, bool open_recent);

// Every symbol these rules can give, each once.
std::vector<std::string_view> menu_icon_rule_symbols();

std::string lowercase_title(std::string_view title);

}  // namespace brenlow
