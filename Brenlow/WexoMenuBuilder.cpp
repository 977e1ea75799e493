#include "Brenlow/WexoMenuBuilder.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

#include <cstdlib>
#include <vector>

#include "Brenlow/Document.h"
#include "Brenlow/WexoDocManager.h"
#include "Brenlow/WexoDocWindowController.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/palettes/WexoPaletteManager.h"

namespace brenlow {

namespace {

WexoMenuBuilder* g_current = nullptr;

struct MenuRow {
  std::string_view menu;
  std::string_view title;
  QKeySequence::StandardKey shortcut;
  // Qt's portable text of the shortcut where no standard key exists.
  std::string_view keys;
  WexoMenuCommand command;
};

// Rows in menu order; a change of menu starts a new top-level menu. The
// Window menu's palette rows follow the palette list.
constexpr MenuRow kMainMenu[] = {
    {"File", "Open…", QKeySequence::Open, "", WexoMenuCommand::open_document},
    {"File", "Close", QKeySequence::Close, "", WexoMenuCommand::close_window},
    {"File", "Quit Korvi", QKeySequence::Quit, "", WexoMenuCommand::quit},
    {"Edit", "Undo", QKeySequence::Undo, "", WexoMenuCommand::undo},
    {"Edit", "Redo", QKeySequence::Redo, "", WexoMenuCommand::redo},
    {"Edit", "Settings…", QKeySequence::UnknownKey, "Ctrl+,", WexoMenuCommand::show_settings},
    {"Window", "Errors", QKeySequence::UnknownKey, "", WexoMenuCommand::show_errors},
    {"Window", "Reset All Palettes…", QKeySequence::UnknownKey, "", WexoMenuCommand::reset_palettes},
};

// The Undo and Redo titles every window's Edit menu shows, and the rows
// that show them.
struct UndoTitles {
  std::string undo = "Undo";
  std::string redo = "Redo";
  std::vector<std::pair<QPointer<QAction>, bool>> rows;  // bool: redo
};

UndoTitles& undo_titles() {
  static UndoTitles* titles = new UndoTitles();
  return *titles;
}

WexoDocManager* document_controller(QWidget* window) {
  auto* document_window = dynamic_cast<WexoDocWindowController*>(window);
  Document* document = document_window ? document_window->document() : nullptr;
  return document ? document->doc_gui.get() : nullptr;
}

// A title as a menu row shows it: "&" is not a mnemonic.
QString menu_text(const std::string& title) { return QString::fromStdString(title).replace("&", "&&"); }

QString qstring(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Window ▸ Palettes: one checkable row per palette, ticked while it shows.
void add_palette_rows(QMenuBar* bar) {
  QMenu* window_menu = nullptr;
  for (QAction* top : bar->actions()) {
    if (top->menu() && top->text() == "Window") window_menu = top->menu();
  }
  if (!window_menu) window_menu = bar->addMenu("Window");
  QMenu* palettes = new QMenu("Palettes", window_menu);
  window_menu->insertMenu(window_menu->actions().value(0), palettes);
  window_menu->insertSeparator(window_menu->actions().value(1));
  for (const std::string& name : WexoPaletteManager::paletteNames()) {
    QAction* row = palettes->addAction(QString::fromStdString(name));
    row->setCheckable(true);
    QObject::connect(row, &QAction::triggered, row, [name] { WexoPaletteManager::shared().togglePalette(name); });
  }
  QObject::connect(palettes, &QMenu::aboutToShow, palettes, [palettes] {
    for (QAction* row : palettes->actions()) {
      row->setChecked(WexoPaletteManager::shared().isPaletteVisible(row->text().toStdString()));
    }
  });
}

}  // namespace

WexoMenuBuilder::WexoMenuBuilder() {
  if (!g_current) g_current = this;
}

WexoMenuBuilder::~WexoMenuBuilder() {
  if (g_current == this) g_current = nullptr;
}

WexoMenuBuilder* WexoMenuBuilder::current() { return g_current; }

void WexoMenuBuilder::build_main_menu() { built_ = true; }

void WexoMenuBuilder::install_menu_bar(QMainWindow* window) {
  if (!built_ || !window) return;
  QMenuBar* bar = window->menuBar();
  bar->clear();
  QMenu* menu = nullptr;
  std::string_view menu_title;
  std::vector<std::pair<QAction*, WexoMenuCommand>> rows;
  for (const MenuRow& row : kMainMenu) {
    if (!menu || row.menu != menu_title) {
      menu = bar->addMenu(qstring(row.menu));
      menu_title = row.menu;
    }
    QAction* action = menu->addAction(qstring(row.title));
    if (row.command == WexoMenuCommand::undo || row.command == WexoMenuCommand::redo) {
      bool redo = row.command == WexoMenuCommand::redo;
      action->setText(menu_text(redo ? undo_titles().redo : undo_titles().undo));
      undo_titles().rows.emplace_back(action, redo);
    }
    action->setShortcut(row.keys.empty() ? QKeySequence(row.shortcut) : QKeySequence(qstring(row.keys)));
    QPointer<QMainWindow> target(window);
    WexoMenuCommand command = row.command;
    QObject::connect(action, &QAction::triggered, window, [this, target, command] {
      if (target && validate(command, target)) perform(command, target);
    });
    rows.emplace_back(action, row.command);
  }
  add_palette_rows(bar);
  for (QMenu* top : bar->findChildren<QMenu*>()) {
    QObject::connect(top, &QMenu::aboutToShow, top, [rows, window] {
      for (const auto& [action, command] : rows) action->setEnabled(validate(command, window));
    });
  }
}

void WexoMenuBuilder::perform(WexoMenuCommand command, QWidget* window) {
  switch (command) {
    case WexoMenuCommand::open_document:
      if (on_open_document) on_open_document();
      break;
    case WexoMenuCommand::close_window:
      if (window) window->close();
      break;
    case WexoMenuCommand::quit:
      if (on_quit) on_quit();
      break;
    case WexoMenuCommand::undo:
      if (WexoDocManager* controller = document_controller(window)) controller->divuz_undo();
      break;
    case WexoMenuCommand::redo:
      if (WexoDocManager* controller = document_controller(window)) controller->divuz_redo();
      break;
    case WexoMenuCommand::show_settings:
      if (on_show_settings) on_show_settings();
      break;
    case WexoMenuCommand::show_errors:
      WexoErrorWindow::shared().show();
      WexoErrorWindow::shared().raise();
      break;
    case WexoMenuCommand::reset_palettes:
      WexoPaletteManager::shared().performMenuAction("x_reset_palettes_menu");
      break;
  }
}

bool WexoMenuBuilder::validate(WexoMenuCommand command, QWidget* window) {
  switch (command) {
    case WexoMenuCommand::close_window:
      return dynamic_cast<WexoDocWindowController*>(window) != nullptr;
    case WexoMenuCommand::undo:
    case WexoMenuCommand::redo: {
      WexoDocManager* controller = document_controller(window);
      return controller && controller->history_can_step(command == WexoMenuCommand::redo);
    }
    case WexoMenuCommand::open_document:
    case WexoMenuCommand::quit:
    case WexoMenuCommand::show_settings:
    case WexoMenuCommand::show_errors:
    case WexoMenuCommand::reset_palettes:
      return true;
  }
  return false;
}

void WexoMenuBuilder::set_undo_titles(const std::string& undo_title, const std::string& redo_title) {
  UndoTitles& titles = undo_titles();
  titles.undo = undo_title;
  titles.redo = redo_title;
  std::erase_if(titles.rows, [](const auto& row) { return row.first.isNull(); });
  for (const auto& [action, redo] : titles.rows) action->setText(menu_text(redo ? redo_title : undo_title));
}

const std::string& WexoMenuBuilder::undo_title() { return undo_titles().undo; }

const std::string& WexoMenuBuilder::redo_title() { return undo_titles().redo; }

void WexoMenuBuilder::apply_window_frame(QWidget* window, bool display, const QRect& frame) {
  if (!window) return;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  bool covers = false;
  if (screen) {
    QRect visible = screen->availableGeometry();
    covers = std::abs(frame.left() - visible.left()) <= 1 && std::abs(frame.top() - visible.top()) <= 1 &&
             std::abs(frame.right() - visible.right()) <= 1 && std::abs(frame.bottom() - visible.bottom()) <= 1;
  }
  // The window manager sizes a maximised window, decorations included; asking
  // it for the whole visible area again is refused without a reply, and Qt's
  // idea of the window's size is then left larger than the window.
  if (covers && window->isVisible() && window->isMaximized()) return;
  // `frame` is the outer frame; Qt places the client area inside the
  // decorations, which are known once the window is shown.
  QMargins decorations;
  if (window->isVisible()) {
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    decorations = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
  }
  window->setGeometry(frame.marginsRemoved(decorations));
  if (screen) {
    window->setWindowState(covers ? (window->windowState() | Qt::WindowMaximized)
                                  : (window->windowState() & ~Qt::WindowMaximized));
  }
  if (display && window->isVisible()) window->update();
}

}  // namespace brenlow
