// The Help menu's windows over the live menu bar: the shortcuts browser
// lists exactly the items that carry a shortcut, filters as the user types
// and keeps its count; the help text shows the same keys; menus get their
// icons when they open.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <filesystem>
#include <set>

#include "Brenlow/WexoHelpWindow.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/WexoShortcutsWindow.h"
#include "Brenlow/menu_bar_snapshot.h"
#include "Brenlow/models/menus/menu_icon_rules.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

class HelpWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    if (!WexoMenuBuilder::current()) builder_ = std::make_unique<WexoMenuBuilder>();
    WexoMenuBuilder::current()->build_main_menu();
    window_ = std::make_unique<QMainWindow>();
    WexoMenuBuilder::current()->install_menu_bar(window_.get());
    window_->show();
  }
  void TearDown() override {
    WexoShortcutsWindow::shared().hide();
    WexoHelpWindow::shared().hide();
    window_.reset();
    platform::drain_main_queue();
  }

  // Every item of the menu bar with a shortcut, as (path, Qt's own text).
  std::set<std::pair<std::string, std::string>> shortcuts_in_menus() const {
    std::set<std::pair<std::string, std::string>> out;
    std::function<void(const QMenu*, const std::string&)> walk = [&](const QMenu* menu, const std::string& prefix) {
      for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        QString text = a->text();
        QKeySequence chord = a->shortcut();
        if (qsizetype tab = text.indexOf('\t'); tab >= 0) {
          if (chord.isEmpty()) chord = QKeySequence::fromString(text.mid(tab + 1), QKeySequence::NativeText);
          text.truncate(tab);
        }
        const std::string title = text.replace("&&", "&").toStdString();
        const std::string path = prefix.empty() ? title : prefix + " ▸ " + title;
        if (!chord.isEmpty()) out.insert({path, chord.toString(QKeySequence::PortableText).toStdString()});
        if (a->menu()) walk(a->menu(), path);
      }
    };
    for (const QAction* top : window_->menuBar()->actions())
      if (top->menu()) walk(top->menu(), top->text().toStdString() + "|");
    return out;
  }

  std::unique_ptr<WexoMenuBuilder> builder_;
  std::unique_ptr<QMainWindow> window_;
};

TEST_F(HelpWindows, BrowserListsTheMenuBarsShortcutsAndFilters) {
  WexoShortcutsWindow& shortcuts = WexoShortcutsWindow::shared();
  shortcuts.show_shortcuts();
  WexoShortcutsBrowserView* view = shortcuts.browser();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(shortcuts.windowTitle(), "Keyboard Shortcuts");

  // Rows and keys are those of the menu bar, Qt's own text of each chord.
  std::set<std::pair<std::string, std::string>> listed;
  for (const WexoShortcutGroup& g : view->groups())
    for (const WexoShortcutRow& r : g.rows) listed.insert({g.title + "|" + r.name, r.key});
  const std::set<std::pair<std::string, std::string>> expected = [&] {
    std::set<std::pair<std::string, std::string>> out;
    for (auto [path, key] : shortcuts_in_menus()) {
      // A top-level title leads the path as "Title|".
      const std::size_t bar = path.find('|');
      std::string rest = path.substr(bar + 1);
      if (rest.rfind(" ▸ ", 0) == 0) rest = rest.substr(std::string(" ▸ ").size());
      out.insert({path.substr(0, bar) + "|" + rest, key});
    }
    return out;
  }();
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(listed.count({"Help|Keyboard Shortcuts…", "Ctrl+Alt+Shift+K"}));
  EXPECT_TRUE(listed.count({"Help|Korvi Help", "Ctrl+?"}));
  const QString count = view->count_label()->text();
  EXPECT_EQ(count.toStdString(), std::to_string(listed.size()) + " shortcuts");

  // Typing filters; the count stays; the clear button shows and empties.
  EXPECT_FALSE(view->clear_button()->isVisibleTo(view));
  view->search_field()->setText("save");
  EXPECT_TRUE(view->clear_button()->isVisibleTo(view));
  int rows = 0;
  for (int k = 0; k < view->list()->topLevelItemCount(); ++k) {
    QTreeWidgetItem* item = view->list()->topLevelItem(k);
    if (item->columnCount() > 1 && !item->text(1).isEmpty()) {
      ++rows;
      EXPECT_TRUE(item->text(1).contains("Save", Qt::CaseInsensitive) || item->text(0).contains("save", Qt::CaseInsensitive))
          << item->text(1).toStdString();
    }
  }
  EXPECT_GT(rows, 0);
  EXPECT_EQ(view->count_label()->text(), count);
  view->search_field()->setText("  Nothing Like It ");
  EXPECT_FALSE(view->list()->isVisibleTo(view));
  EXPECT_EQ(view->empty_label()->text().toStdString(), "No shortcuts match “  Nothing Like It ”.");
  view->clear_button()->click();
  EXPECT_TRUE(view->search_field()->text().isEmpty());
  EXPECT_TRUE(view->list()->isVisibleTo(view));
  EXPECT_FALSE(view->clear_button()->isVisibleTo(view));

  // Close is the default button and hides the one window, which a new show reuses.
  EXPECT_TRUE(view->close_button()->isDefault());
  view->close_button()->click();
  EXPECT_FALSE(shortcuts.isVisible());
  shortcuts.show_shortcuts();
  EXPECT_NE(shortcuts.browser(), view);
  EXPECT_TRUE(shortcuts.browser()->search_field()->text().isEmpty());
  EXPECT_EQ(&WexoShortcutsWindow::shared(), &shortcuts);
}

TEST_F(HelpWindows, HelpTextShowsTheMenusKeysAndMenusGetIcons) {
  WexoHelpWindow& help = WexoHelpWindow::shared();
  help.show_help();
  const QString text = help.text_view()->toPlainText();
  EXPECT_TRUE(text.startsWith("Korvi Help"));
  EXPECT_TRUE(text.contains("Keyboard Shortcuts…\tCtrl+Alt+Shift+K")) << text.left(400).toStdString();
  EXPECT_TRUE(text.contains("Selection\tV"));
  EXPECT_TRUE(text.contains("the app's log"));
  // Showing again rebuilds the text from the menu bar as it is then.
  help.text_view()->setPlainText("stale");
  help.show_help();
  EXPECT_TRUE(help.text_view()->toPlainText().startsWith("Korvi Help"));

  // The Help and Window menus carry their icons once built.
  QMenu* help_menu = nullptr;
  QMenu* window_menu = nullptr;
  for (QAction* top : window_->menuBar()->actions()) {
    if (top->text() == "Help") help_menu = top->menu();
    if (top->text() == "Window") window_menu = top->menu();
  }
  ASSERT_TRUE(help_menu && window_menu);
  // Icons come from the installed theme; without one there is nothing to see.
  if (menu_symbol_icon("questionmark.circle").isNull()) GTEST_SKIP() << "no icon theme";
  auto item = [](QMenu* menu, const QString& title) -> QAction* {
    for (QAction* a : menu->actions())
      if (a->text().section('\t', 0, 0) == title) return a;
    return nullptr;
  };
  for (const auto& [menu, title] : std::vector<std::pair<QMenu*, QString>>{
           {help_menu, "Korvi Help"}, {help_menu, "Send Feedback…"}, {help_menu, "Keyboard Shortcuts…"},
           {window_menu, "Sample"}, {window_menu, "Layers"}}) {
    QAction* a = item(menu, title);
    ASSERT_NE(a, nullptr) << title.toStdString();
    if (title == "Keyboard Shortcuts…") continue;  // the Help table has no row for it
    EXPECT_FALSE(a->icon().isNull()) << title.toStdString();
  }
}

// Every row the icon rules list shows its picture: the tools of Help ▸
// Tools (the symbols the Tools palette's tools carry), the vector Effect
// menu's rows, the point-edit and outline rows of Object ▸ Path and the rows
// titled as the tables name them (Lock, Hide Selection, Compound Paths, the
// display performance rows).
TEST_F(HelpWindows, ListedRowsShowTheirIcons) {
  if (menu_symbol_icon("questionmark.circle").isNull()) GTEST_SKIP() << "no icon theme";
  auto submenu = [&](const std::vector<QString>& path) -> QMenu* {
    QList<QAction*> actions = window_->menuBar()->actions();
    QMenu* menu = nullptr;
    for (const QString& title : path) {
      menu = nullptr;
      for (QAction* a : actions)
        if (a->text().section('\t', 0, 0) == title && a->menu()) menu = a->menu();
      if (!menu) return nullptr;
      emit menu->aboutToShow();
      actions = menu->actions();
    }
    return menu;
  };
  QMenu* tools = submenu({"Help", "Tools"});
  ASSERT_NE(tools, nullptr);
  int rows = 0;
  for (QAction* a : tools->actions()) {
    if (a->isSeparator()) continue;
    ++rows;
    EXPECT_FALSE(a->icon().isNull()) << "Help ▸ Tools ▸ " << a->text().toStdString();
  }
  EXPECT_GE(rows, 45) << "the vector toolbox and the raster tools";
  const std::vector<std::pair<std::vector<QString>, QString>> listed = {
      {{"Effect", "Stylize"}, "Drop Shadow…"}, {{"Effect", "Stylize"}, "Round Corners…"},
      {{"Effect", "Stylize"}, "Add Arrowheads…"}, {{"Effect", "Colors"}, "Saturate…"},
      {{"Effect"}, "Distort"}, {{"Effect"}, "Image Effects…"},
      {{"Object", "Path"}, "Reorient Path"}, {{"Object", "Path"}, "Join"}, {{"Object", "Path"}, "Smooth"},
      {{"Object", "Path"}, "Outline Stroke"}, {{"Object", "Path"}, "Offset Path…"}, {{"Object"}, "Lock"},
      {{"Object"}, "Unlock All"}, {{"Object"}, "Hide Selection"}, {{"Object"}, "Show All"},
      {{"Object"}, "Compound Paths"}, {{"View", "Display Performance"}, "Typical Display (256 px)"},
      {{"View", "Display Performance"}, "High Quality Display (512 px)"}};
  for (const auto& [path, title] : listed) {
    QMenu* menu = submenu(path);
    ASSERT_NE(menu, nullptr) << path.front().toStdString();
    QAction* found = nullptr;
    for (QAction* a : menu->actions())
      if (a->text().section('\t', 0, 0) == title) found = a;
    ASSERT_NE(found, nullptr) << title.toStdString();
    EXPECT_FALSE(found->icon().isNull()) << title.toStdString();
  }
}

}  // namespace
}  // namespace brenlow

namespace brenlow {
namespace {

// The icon table read from outside: each theme name must be a picture of the
// installed Adwaita theme, and every symbol the menu rules give has a row,
// the tools' symbols included.
TEST(MenuIconTable, EveryNameIsAnAdwaitaIconAndEveryRuleSymbolHasARow) {
  const std::filesystem::path adwaita = "/usr/share/icons/Adwaita";
  if (!std::filesystem::is_directory(adwaita)) GTEST_SKIP() << "the Adwaita icon theme is not installed";
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(adwaita)) {
    std::string name = entry.path().filename().string();
    for (const char* tail : {".symbolic.png", ".png", ".svg"}) {
      if (name.ends_with(tail)) {
        name.resize(name.size() - std::string_view(tail).size());
        break;
      }
    }
    if (name.ends_with("-symbolic")) name.resize(name.size() - 9);
    names.insert(name);
  }
  std::set<std::string> symbols;
  for (const auto& [symbol, icon] : system_symbol_rows()) {
    symbols.insert(std::string(symbol));
    EXPECT_TRUE(names.count(std::string(icon))) << symbol << " → " << icon;
  }
  for (std::string_view symbol : menu_icon_rule_symbols()) EXPECT_TRUE(symbols.count(std::string(symbol))) << symbol;
}

}  // namespace
}  // namespace brenlow
