#pragma once

// The design names macOS system symbols; one table maps each to an icon of
// the freedesktop icon theme. A symbol without a row, or without an icon in
// the installed theme, gives the null icon. Symbolic icons take the ink of
// what they are drawn on (symbolic_icons.h).

#include <QIcon>

#include <string_view>
#include <utility>
#include <vector>

namespace brenlow {

std::string_view freedesktop_icon_name(std::string_view system_symbol);
QIcon system_symbol_icon(std::string_view system_symbol);
// An icon of the freedesktop theme by its name, Adwaita's symbolic pictures
// included; the null icon when the theme has none.
QIcon freedesktop_icon(std::string_view icon_name);
// The same for menu items; Adwaita's own pictures stand in when the
// toolkit's theme has none, so menus show their icons on any desktop.
QIcon menu_symbol_icon(std::string_view system_symbol);
// Every row of the table: symbol, icon theme name.
std::vector<std::pair<std::string_view, std::string_view>> system_symbol_rows();

}  // namespace brenlow
