#include "Brenlow/palettes/palette_window_queries.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/ViewController.h"
#include "Brenlow/doc-manager/WexoDocumentTabBarController.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/views/WexoDocumentTabBarView.h"
#include "Brenlow/windowing/screen_geometry.h"

namespace brenlow {

WexoDocWindowController* document_window_of(QWidget* window) {
  auto* controller = dynamic_cast<WexoDocWindowController*>(window);
  return controller && controller->document() && controller->document()->doc_gui ? controller : nullptr;
}

bool is_palette(const QWidget* window) { return dynamic_cast<const WexoPalettePanel*>(window) != nullptr; }
bool is_file_panel(const QWidget* window) { return qobject_cast<const QFileDialog*>(window) != nullptr; }

QWidget* window_of(const std::shared_ptr<WexoWindowSession>& doc) {
  if (!doc || !doc->document().current_vc()) return nullptr;
  QWidget* window = doc->document().current_vc()->window();
  return window && window->isVisible() ? window : nullptr;
}

bool has_attached_sheet(const QWidget* window) {
  if (!window) return false;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->windowModality() == Qt::WindowModal && top->parentWidget() &&
        top->parentWidget()->window() == window) {
      return true;
    }
  }
  return false;
}

// Where the window's drawing area begins: under the tab strip when it
// shows, else under the menu bar. Measured from the client area's place as
// the widget knows it, the place attached palettes follow, so a move the
// window system reports later carries both alike.
std::optional<WexoWindowChrome> window_chrome(QWidget* window) {
  if (!window || !window->isWindow()) return std::nullopt;
  // Only a document window's menus and tabs head the canvas; the small
  // window that carries the menus before any document opens sits wherever
  // the window system put it and leaves the palettes' places alone.
  if (!ViewController::of(window)) return std::nullopt;
  int below_chrome = 0;
  if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget()) {
    below_chrome = main->centralWidget()->mapTo(window, QPoint(0, 0)).y();
  }
  const ViewController* content = ViewController::of(window);
  const QWidget* strip = content && content->tab_bar ? content->tab_bar->bar() : nullptr;
  if (strip && strip->isVisibleTo(window)) below_chrome = strip->mapTo(window, QPoint(0, strip->height())).y();
  const QPoint top_left = window->geometry().topLeft() + QPoint(0, below_chrome);
  return WexoWindowChrome{window_frame(window), design_point_from_qt(top_left).y};
}

}  // namespace brenlow
