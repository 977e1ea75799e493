#include "Brenlow/palettes/palette_window_queries.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>

#include "Brenlow/Document.h"
#include "Brenlow/WexoDocManager.h"
#include "Brenlow/WexoDocWindowController.h"
#include "Brenlow/palettes/WexoPalettePanel.h"

namespace brenlow {

WexoDocWindowController* document_window_of(QWidget* window) {
  auto* controller = dynamic_cast<WexoDocWindowController*>(window);
  return controller && controller->document() && controller->document()->doc_gui ? controller : nullptr;
}

bool is_palette(const QWidget* window) { return dynamic_cast<const WexoPalettePanel*>(window) != nullptr; }
bool is_file_panel(const QWidget* window) { return qobject_cast<const QFileDialog*>(window) != nullptr; }

QWidget* window_of(const std::shared_ptr<WexoDocManager>& doc) {
  if (!doc || !doc->current_vc) return nullptr;
  QWidget* window = doc->current_vc->window();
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

}  // namespace brenlow
