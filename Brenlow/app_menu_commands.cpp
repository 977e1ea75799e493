/*
 * Builds the table that links menu row identifiers to what they do and when they are enabled.
 * Plain rows pass the click on to a builder callback, the document controller, a shared window or
 * the palette manager, or place the given window themselves. The three submenu rows have no action
 * of their own but a hook that connects to aboutToShow, so their contents are made again at each
 * opening. Enabling tests get no builder, so those that depend on a callback look up the current
 * one.
 */
#include "Brenlow/app_menu_commands.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoOFXStoreWindow.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include "Brenlow/WexoRecentMenuThumbnails.h"
#include "Brenlow/doc-manager/WexoScriptsMenu.h"
#include "Brenlow/WexoWorkspaceMenu.h"
#include "Brenlow/models/menus/WexoRecentDocuments.h"
#include "Brenlow/models/menus/menu_row_titles.h"
#include "Brenlow/windowing/screen_geometry.h"

namespace brenlow {

namespace {

// The visible windows of the open documents.
std::vector<QWidget*> document_windows() {
  // The pointers are gathered into a separate list before a caller acts on the windows. Qt counts
  // a minimized window as visible, so minimized ones are included.
  std::vector<QWidget*> windows;
  if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
    for (Document* document : documents->documents()) {
      QWidget* window = document ? document->windowController() : nullptr;
      if (window && window->isVisible()) windows.push_back(window);
    }
  }
  return windows;
}

}  // namespace

namespace {

// Fills File ▸ Open Recent from the recent documents list.
void fill_recent_menu(QMenu* menu, WexoMenuBuilder* builder) {
  menu->clear();
  std::vector<std::string> paths = WexoRecentDocuments::paths();
  // Titles are read below by the index of their path, so this must give one title per path, in the
  // same order.
  std::vector<std::string> titles = recent_item_titles(paths);
  for (std::size_t k = 0; k < paths.size(); ++k) {
    QAction* row = menu->addAction(menu_text(titles[k]));
    // The row carries its full path as data, apart from the title it shows.
    row->setData(QString::fromStdString(paths[k]));
    std::string path = paths[k];
    // `path` is a copy because the vector is local to this call. The builder is held as a plain
    // pointer and has to outlive the rows; the null test only covers a menu filled without one.
    QObject::connect(row, &QAction::triggered, row, [builder, path] {
      if (builder && builder->on_open_recent) builder->on_open_recent(path);
    });
  }
  if (!paths.empty()) menu->addSeparator();
  QAction* clear = menu->addAction("Clear Menu");
  // The row stays in an empty menu, greyed out, so the submenu is never without a row.
  clear->setEnabled(!paths.empty());
  QObject::connect(clear, &QAction::triggered, clear, [] { WexoRecentDocuments::clear(); });
  // Attached after the rows are in place, and again at each refill, since clear() has dropped the
  // former rows.
  WexoRecentMenuThumbnails::shared().attach(menu);
}

}  // namespace

WexoMenuRowCommands app_menu_commands() {
  WexoMenuRowCommands t;
  const auto always = menu_row_always;
  // Greyed out while there is no current builder or its callback is unset. The open, quit and
  // settings rows stay enabled instead and do nothing without their callback.
  t["newDocument:"] = {[](WexoMenuBuilder& b, const auto&, QWidget*) {
                         if (b.on_new_document) b.on_new_document();
                       },
                       [](const auto&, QWidget*) {
                         return WexoMenuBuilder::current() && WexoMenuBuilder::current()->on_new_document != nullptr;
                       }};
  t["openDocument:"] = {[](WexoMenuBuilder& b, const auto&, QWidget*) {
                          if (b.on_open_document) b.on_open_document();
                        },
                        always};
  t["x_import_camera_raw:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) {
                                 if (WexoNewDocumentController* documents = WexoNewDocumentController::shared())
                                   documents->importCameraRaw();
                               },
                               always};
  // A window with a document is closed through the document, another one directly. The test casts
  // the window, and a null window casts to null, so the row is greyed out when there is no window
  // or it isn't a document window.
  t["performClose:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                          if (Document* document = window_document(w)) {
                            document->performClose();
                          } else if (w) {
                            w->close();
                          }
                        },
                        [](const auto&, QWidget* w) { return dynamic_cast<WexoDocWindowController*>(w) != nullptr; }};
  t["x_close_all_documents_menu:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) {
                                        if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
                                          documents->closeAllDocuments();
                                        }
                                      },
                                      [](const auto&, QWidget*) {
                                        // Counts the open documents whether or not their windows
                                        // are visible, unlike the minimize row.
                                        WexoNewDocumentController* documents = WexoNewDocumentController::shared();
                                        return documents && !documents->documents().empty();
                                      }};
  t["terminate:"] = {[](WexoMenuBuilder& b, const auto&, QWidget*) {
                       if (b.on_quit) b.on_quit();
                     },
                     always};
  t["showFromMenu:"] = {[](WexoMenuBuilder& b, const auto&, QWidget*) {
                          if (b.on_show_about) b.on_show_about();
                        },
                        [](const auto&, QWidget*) {
                          return WexoMenuBuilder::current() && WexoMenuBuilder::current()->on_show_about != nullptr;
                        }};
  t["showAppSettings:"] = {[](WexoMenuBuilder& b, const auto&, QWidget*) {
                             if (b.on_show_settings) b.on_show_settings();
                           },
                           always};
  t["x_ofx_store"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoOFXStoreWindow::shared().show_store(); },
                      always};
  t["x_show_errors"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoErrorWindow::shared().toggle_shown(); },
                        always};
  // Shows the Feedback palette, never hides it; works with no document.
  t["x_show_feedback_palette:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) {
                                     WexoPaletteManager::shared().performMenuAction("x_show_feedback_palette:");
                                   },
                                   always};
  t["x_reset_palettes_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget*) {
                                  WexoPaletteManager::shared().performMenuAction("x_reset_palettes_menu");
                                },
                                always};
  t["x_minimize_all_windows_menu:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) {
                                         for (QWidget* w : document_windows()) w->showMinimized();
                                       },
                                       [](const auto&, QWidget*) {
                                         // One window not yet minimized is enough to enable the
                                         // row; with none open, or all of them minimized, it is
                                         // greyed out.
                                         for (QWidget* w : document_windows()) {
                                           if (!w->isMinimized()) return true;
                                         }
                                         return false;
                                       }};
  t["x_window_full_view_menu:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                     // The window's own screen comes first, so that it stays on
                                     // the monitor it is on; the primary screen stands in when
                                     // that is unknown. The available geometry leaves out space
                                     // the desktop reserves, such as a task bar.
                                     QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
                                     if (w && screen) apply_window_frame(w, true, screen->availableGeometry());
                                   },
                                   [](const auto&, QWidget* w) { return dynamic_cast<WexoDocWindowController*>(w) != nullptr; }};
  t["x_window_centered_view_menu:"] = {
      [](WexoMenuBuilder&, const auto&, QWidget* w) {
        QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        if (!w || !screen) return;
        QRect visible = screen->availableGeometry();
        // The frame size includes the title bar and borders, so the centring counts the whole
        // window.
        QSize size = w->frameGeometry().size();
        // A window that fills the screen to within a pixel both ways would look the same after
        // centring, so it is first cut to 70 percent: on a 1920 x 1040 area it becomes 1344 x 728.
        // One that fills only the width or only the height keeps its size.
        if (size.width() >= visible.width() - 1 && size.height() >= visible.height() - 1) {
          size = QSize(static_cast<int>(std::lround(0.7 * visible.width())),
                       static_cast<int>(std::lround(0.7 * visible.height())));
        }
        // The order matters: the minimum size is applied first and the screen limit last, so a
        // minimum larger than the screen still gives a frame that fits.
        size = size.expandedTo(w->minimumSize()).boundedTo(visible.size());
        // Half the spare space goes on each side: 1344 x 728 in 1920 x 1040 starts 288 across and
        // 156 down. The area's own origin is added because it need not be 0, 0 on a second monitor
        // or beside a task bar.
        QRect frame(QPoint(visible.x() + (visible.width() - size.width()) / 2,
                           visible.y() + (visible.height() - size.height()) / 2),
                    size);
        apply_window_frame(w, true, frame);
      },
      [](const auto&, QWidget* w) { return dynamic_cast<WexoDocWindowController*>(w) != nullptr; }};
  t["x_open_recent"] = {nullptr, always, nullptr, nullptr, [](WexoMenuBuilder& builder, QMenu* sub, QMainWindow*) {
                          // The address is captured by value: the reference parameter ends with
                          // this call, while the connection lasts as long as the submenu.
                          WexoMenuBuilder* b = &builder;
                          QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, b] { fill_recent_menu(sub, b); });
                        }};
  t["x_scripts_menu"] = {nullptr, always, nullptr, nullptr, [](WexoMenuBuilder&, QMenu* sub, QMainWindow* window) {
                           // The submenu may be opened after its window is gone; a QPointer then
                           // reads as null instead of dangling.
                           QPointer<QMainWindow> target(window);
                           QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, target] { fill_scripts_menu(sub, target); });
                         }};
  t["x_workspace_menu"] = {nullptr, always, nullptr, nullptr, [](WexoMenuBuilder&, QMenu* sub, QMainWindow*) {
                             QObject::connect(sub, &QMenu::aboutToShow, sub, [sub] { fill_workspace_menu(sub); });
                             // Filled once right away as well, so this submenu has its rows before
                             // it is first opened. Open Recent and Scripts are filled only when
                             // about to show.
                             fill_workspace_menu(sub);
                           }};
  return t;
}

}  // namespace brenlow
