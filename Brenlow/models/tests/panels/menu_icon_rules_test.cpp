#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/menus/menu_icon_rules.h"
#include "Brenlow/models/menus/vector_menus.h"
#include "Brenlow/models/tools/wexo_tool.h"

namespace brenlow {
namespace {

std::string or_none(std::optional<std::string_view> symbol) { return symbol ? std::string(*symbol) : "none"; }

TEST(MenuIconRules, ActionThenTitleThenPrefixThenEnglish) {
  struct Case {
    WexoIconMenu menu;
    const char* title;
    const char* english;
    const char* action;
    const char* symbol;
  };
  const std::vector<Case> cases = {
      // The action wins over a title of another rule.
      {WexoIconMenu::edit, "Delete", "", "paste:", "clipboard"},
      {WexoIconMenu::edit, "Select All", "", "selectAll:", "checklist"},
      // A step label after Undo keeps the prefix's symbol.
      {WexoIconMenu::edit, "Undo Paste", "", "undo:", "arrow.uturn.backward"},
      {WexoIconMenu::edit, "Undo Move", "", "", "arrow.uturn.backward"},
      {WexoIconMenu::app, "About Korvi", "", "", "info.circle"},
      {WexoIconMenu::app, "Aboutness", "", "", "none"},
      // A localised title that matches nothing finds its icon by the English one.
      {WexoIconMenu::window, "Calques", "Layers", "x_toggle_layers_palette", "square.stack.3d.up"},
      {WexoIconMenu::help, "Aide de Korvi", "Korvi Help", "", "questionmark.circle"},
      {WexoIconMenu::help, "Anything", "", "x_show_help:", "questionmark.circle"},
      {WexoIconMenu::view, "Fast Display (256 px)", "", "", "hare"},
      {WexoIconMenu::view, "Zoom In", "", "", "plus.magnifyingglass"},
      {WexoIconMenu::window, "Sample", "", "x_toggle_sample_palette", "testtube.2"},
      {WexoIconMenu::window, "Keyboard Shortcuts…", "", "", "keyboard"},
      {WexoIconMenu::object, "Bring to Front", "", "", "square.3.layers.3d.top.filled"},
      {WexoIconMenu::type, "Create Outlines", "", "", "character"},
      {WexoIconMenu::filter, "Something", "", "x_last_filter", "clock.arrow.circlepath"},
      {WexoIconMenu::view, "Unknown Row", "Unknown Row", "", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(or_none(menu_item_symbol(menu_icon_tables(c.menu), c.title, c.english, c.action)), c.symbol);
  }
  // Only the Window table stops at its own items.
  EXPECT_FALSE(menu_icon_tables(WexoIconMenu::window).recursive);
  EXPECT_TRUE(menu_icon_tables(WexoIconMenu::help).recursive);
  EXPECT_EQ(icon_menu_named("Help"), WexoIconMenu::help);
  // A vector window's Effect menu carries the Filter table's effect rows.
  EXPECT_EQ(icon_menu_named("Effect"), WexoIconMenu::filter);
  EXPECT_EQ(or_none(menu_item_symbol(menu_icon_tables(WexoIconMenu::filter), "Drop Shadow…", "", "x_filter_drop_shadow")),
            "shadow");
  EXPECT_FALSE(icon_menu_named("File").has_value());
}

TEST(MenuIconRules, EverySubmenuOfTheTypeMenuFindsItsIcon) {
  // The Type table names its submenus by their titles; a submenu titled
  // otherwise would show no icon.
  for (const WexoMenuBarItem& item : vector_type_menu()) {
    if (item.children.empty()) continue;
    SCOPED_TRACE(item.title);
    EXPECT_NE(or_none(menu_item_symbol(menu_icon_tables(WexoIconMenu::type), item.title, item.title, item.action)),
              "none");
  }
}

// Rows of the menu bar that the Object table names: each stands where the
// table's title finds it and gets the table's symbol through its top menu.
TEST(MenuIconRules, ObjectRowsStandWhereTheTableNamesThem) {
  struct Case {
    std::vector<std::string> path;
    const char* action;
    const char* symbol;
  };
  const std::vector<Case> cases = {
      {{"Object", "Lock"}, "x_lock_selection", "lock"},
      {{"Object", "Unlock All"}, "x_unlock_all", "lock.open"},
      {{"Object", "Hide Selection"}, "x_hide_selection", "eye.slash"},
      {{"Object", "Show All"}, "x_show_all", "eye"},
      {{"Object", "Path"}, "", "point.topleft.down.curvedto.point.bottomright.up"},
      {{"Object", "Path", "Outline Stroke"}, "x_outline_stroke", "pencil.and.outline"},
      {{"Object", "Path", "Offset Path…"}, "x_offset_path", "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left"},
      {{"Object", "Path", "Smooth"}, "x_smooth_path", "scribble"},
  };
  // Each of these commands has one row in the whole menu bar.
  std::map<std::string, int> rows_of;
  const auto count = [&rows_of](const auto& self, const std::vector<WexoMenuBarItem>& items) -> void {
    for (const WexoMenuBarItem& item : items) {
      if (!item.action.empty()) ++rows_of[item.action];
      self(self, item.children);
    }
  };
  for (const WexoMenuBarMenu& menu : main_menu_model()) count(count, menu.items);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.back());
    const WexoMenuBarItem* found = nullptr;
    const std::vector<WexoMenuBarItem>* level = nullptr;
    for (const WexoMenuBarMenu& menu : main_menu_model())
      if (menu.title == c.path.front()) level = &menu.items;
    for (std::size_t k = 1; level && k < c.path.size(); ++k) {
      found = nullptr;
      for (const WexoMenuBarItem& item : *level)
        if (!item.separator && item.title == c.path[k]) found = &item;
      level = found ? &found->children : nullptr;
    }
    ASSERT_NE(found, nullptr) << "no such row";
    EXPECT_EQ(found->action, c.action);
    if (*c.action) EXPECT_EQ(rows_of[c.action], 1) << "one row for " << c.action;
    const std::optional<WexoIconMenu> top = icon_menu_named(c.path.front());
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(or_none(menu_item_symbol(menu_icon_tables(*top), found->title, found->title, found->action)), c.symbol);
  }
}

TEST(MenuIconRules, FileMenu) {
  struct Case {
    const char* title;
    const char* english;
    const char* action;
    bool open_recent;
    const char* symbol;
  };
  const std::vector<Case> cases = {
      {"Export", "", "", false, "square.and.arrow.up.on.square"},
      {"Export PNG…", "", "", false, "square.and.arrow.up"},
      {"Export As…", "", "", false, "square.and.arrow.up.circle"},
      {"Transfer…", "", "", false, "function"},
      {"Separation", "", "", false, "printer.dotmatrix.filled.and.paper"},
      {"Open Recent", "", "", true, "clock.arrow.circlepath"},
      {"Save As…", "", "", false, "square.and.arrow.down.on.square"},
      {"Quick Save", "", "x_quick_save", false, "bolt"},
      {"Whatever", "", "saveDocumentAs:", false, "square.and.arrow.down.on.square"},
      {"Whatever", "", "printDocumentSetup:", false, "printer"},
      {"Enregistrer", "Save", "", false, "square.and.arrow.down"},
      {"Import Camera Raw…", "", "", false, "camera.aperture"},
      {"Properties", "", "", false, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(or_none(file_menu_item_symbol(c.title, c.english, c.action, c.open_recent)), c.symbol);
  }
}

// The Help table's tool rows name the rows of Help ▸ Tools: each of those
// rows gets its symbol, and each tool title of the table is one of them.
TEST(MenuIconRules, HelpToolRowsMatchTheToolsSubmenu) {
  const WexoMenuIconTables& help = menu_icon_tables(WexoIconMenu::help);
  const WexoMenuBarItem* tools = nullptr;
  for (const WexoMenuBarMenu& menu : main_menu_model()) {
    if (menu.title != "Help") continue;
    for (const WexoMenuBarItem& item : menu.items)
      if (item.submenu && item.title == "Tools") tools = &item;
  }
  ASSERT_NE(tools, nullptr) << "Help ▸ Tools";
  EXPECT_EQ(or_none(menu_item_symbol(help, tools->title, "", "")), "wrench.and.screwdriver");
  std::set<std::string> titles;
  std::set<wexo_tool> chosen;
  for (const WexoMenuBarItem& row : tools->children) {
    SCOPED_TRACE(row.title);
    EXPECT_EQ(row.action, "x_select_tool_menu:");
    // Each row names its tool by the tool's own title, and a raster window
    // is offered exactly the tools that work on its picture.
    const std::optional<wexo_tool> tool = wexo_tool_from_raw(row.row_id);
    ASSERT_TRUE(tool.has_value()) << row.row_id;
    EXPECT_EQ(row.title, wexo_tool_title(*tool));
    EXPECT_EQ(row.vector_only, !wexo_tool_works_on_raster(*tool));
    EXPECT_FALSE(row.vector_only && row.raster_only);
    EXPECT_TRUE(chosen.insert(*tool).second) << "one row per tool";
    EXPECT_NE(or_none(menu_item_symbol(help, row.title, "", row.action)), "none");
    titles.insert(lowercase_title(row.title));
  }
  // Every tool of the vector toolbox is there.
  for (wexo_tool tool : vector_toolbox_order()) EXPECT_TRUE(chosen.count(tool)) << wexo_tool_title(tool);
  const std::set<std::string_view> other_rows = {"tools", "send feedback…", "credits"};
  for (const auto& [title, symbol] : help.by_title) {
    if (other_rows.count(title)) continue;
    EXPECT_TRUE(titles.count(std::string(title))) << "the table's \"" << title << "\" names no tool row";
  }
}

}  // namespace
}  // namespace brenlow
