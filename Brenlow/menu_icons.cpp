/*
 * Puts symbol icons on menu bar items and avoids repeating work when a menu opens again.
 * watch_menu_icons applies the rules at once and hooks the menu's aboutToShow;
 * apply_top_menu_icons then picks the File rules or a table by the menu's English title. State
 * lives in dynamic properties on the actions: the title last examined and the symbol last set. A
 * changed title makes an item go through the rules again.
 */
#include "Brenlow/menu_icons.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

#include <map>
#include <string>

#include "Brenlow/models/menus/menu_icon_rules.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

// One icon per symbol for the life of the process.
const QIcon& cached_icon(std::string_view symbol) {
  // std::less<> lets find take the string_view without building a string. A null icon is cached as
  // well, so a symbol that yields none is not asked for twice. Map nodes do not move, so the
  // returned reference stays valid as the cache grows.
  static std::map<std::string, QIcon, std::less<>> cache;
  auto found = cache.find(symbol);
  if (found == cache.end()) found = cache.emplace(std::string(symbol), menu_symbol_icon(symbol)).first;
  return found->second;
}

void set_symbol(QAction* action, std::string_view symbol) {
  // Each opening reapplies the rules; an item showing the symbol already is left alone.
  const QByteArray name(symbol.data(), static_cast<qsizetype>(symbol.size()));
  if (action->property("wexo_icon_symbol").toByteArray() == name) return;
  const QIcon& icon = cached_icon(symbol);
  // Leaving before the property is written keeps the previous icon and its recorded symbol in
  // step.
  if (icon.isNull()) return;
  action->setIcon(icon);
  action->setIconVisibleInMenu(true);
  action->setProperty("wexo_icon_symbol", name);
}

std::string shown_title(const QAction* action) {
  QString text = action->text();
  if (const qsizetype tab = text.indexOf('\t'); tab >= 0) text.truncate(tab);
  return text.replace("&&", "&").toStdString();
}

// Empty when the action carries no English title; callers then rely on the shown one.
std::string english_title(const QAction* action) {
  const QVariant english = action->property("wexo_english_title");
  return english.isValid() ? english.toString().toStdString() : std::string();
}

std::string action_name(const QAction* action) { return action->property("wexo_action").toString().toStdString(); }

// Recognises the recent documents menu by its contents, which works even when the title of the
// item that opens it is translated.
bool holds_clear_recent(const QMenu* menu) {
  if (!menu) return false;
  for (const QAction* a : menu->actions()) {
    if (action_name(a) == "clearRecentDocuments:" || a->text() == QLatin1String("Clear Menu")) return true;
  }
  return false;
}

void mark_clear_recent(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    if (action_name(a) == "clearRecentDocuments:" || a->text() == QLatin1String("Clear Menu")) set_symbol(a, "trash");
  }
}

}  // namespace

void apply_menu_icons(QMenu* menu, const WexoMenuIconTables& tables, bool recursive) {
  if (!menu) return;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    // The rules read only the item's own texts and action: an item whose
    // title is unchanged since the last pass keeps what that pass gave it.
    if (const QString text = action->text(); action->property("wexo_icon_title").toString() != text) {
      if (std::optional<std::string_view> symbol =
              menu_item_symbol(tables, shown_title(action), english_title(action), action_name(action))) {
        set_symbol(action, *symbol);
      }
      // Recorded even when no rule matched, so an unmatched title is not looked up at each
      // opening.
      action->setProperty("wexo_icon_title", text);
    }
    // Outside the title test, since items in a submenu can change while their parent's title stays
    // the same.
    if (recursive && action->menu()) apply_menu_icons(action->menu(), tables, true);
  }
}

void apply_file_menu_icons(QMenu* menu) {
  if (!menu) return;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    const QString text = action->text();
    // An item with a submenu is examined again even under an unchanged title, because the
    // submenu's contents help decide whether it is the recent documents menu.
    if (action->property("wexo_icon_title").toString() == text && !action->menu()) continue;
    action->setProperty("wexo_icon_title", text);
    const std::string title = shown_title(action);
    // The English title is preferred, so the submenu test below also works in a translated menu;
    // without one the shown title stands in.
    const std::string english = lowercase_title(english_title(action).empty() ? title : english_title(action));
    const bool open_recent =
        lowercase_title(title).find("open recent") != std::string::npos || holds_clear_recent(action->menu());
    if (std::optional<std::string_view> symbol =
            file_menu_item_symbol(title, english_title(action), action_name(action), open_recent)) {
      set_symbol(action, *symbol);
    }
    if ((english == "separation" || english == "export") && action->menu()) apply_file_menu_icons(action->menu());
    if (open_recent && action->menu()) {
      QMenu* recent = action->menu();
      mark_clear_recent(recent);
      // Its rows are made as it opens; mark Clear after them.
      if (!recent->property("wexo_clear_icon_watched").toBool()) {
        recent->setProperty("wexo_clear_icon_watched", true);
        // Slots run in the order they were connected, so this one sees rows made by handlers
        // connected earlier. Naming the menu as context drops the connection when it is destroyed.
        QObject::connect(recent, &QMenu::aboutToShow, recent, [recent] { mark_clear_recent(recent); });
      }
    }
  }
}

void apply_top_menu_icons(QMenu* menu, std::string_view english_title) {
  if (english_title == "File") {
    apply_file_menu_icons(menu);
    return;
  }
  // A title without a table leaves the menu untouched.
  if (std::optional<WexoIconMenu> which = icon_menu_named(english_title)) {
    const WexoMenuIconTables& tables = menu_icon_tables(*which);
    apply_menu_icons(menu, tables, tables.recursive);
  }
}

void watch_menu_icons(QMenu* menu, std::string_view english_title) {
  if (!menu) return;
  // An owned copy, because the lambda below outlives the caller's string_view.
  const std::string title(english_title);
  apply_top_menu_icons(menu, title);
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, title] { apply_top_menu_icons(menu, title); });
}

}  // namespace brenlow
