#pragma once

// Icons of the menu bar's items that are not raster rows, by the per-menu
// rules: applied when a top-level menu is built and again each time it
// opens, so items added or retitled later get theirs. A rule that matches
// nothing leaves an item's icon as it is.

#include <string_view>

class QMenu;

namespace brenlow {

struct WexoMenuIconTables;

void apply_menu_icons(QMenu* menu, const WexoMenuIconTables& tables, bool recursive);
void apply_file_menu_icons(QMenu* menu);
// The rules of the top-level menu titled `english_title` (English).
void apply_top_menu_icons(QMenu* menu, std::string_view english_title);
// Applies them now and at every opening.
void watch_menu_icons(QMenu* menu, std::string_view english_title);

}  // namespace brenlow
