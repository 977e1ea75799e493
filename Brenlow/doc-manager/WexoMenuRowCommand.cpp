/*
 * Finds the session or document behind the widget that sent a menu row, so that jobs can validate
 * and run against it. A failed cast, including one from a null widget, gives null, and
 * raster_controller() narrows the result of document_controller() further.
 */
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"

namespace brenlow {

WexoWindowSession* document_controller(QWidget* window) {
  auto* document_window = dynamic_cast<WexoDocWindowController*>(window);
  Document* document = document_window ? document_window->document() : nullptr;
  return document ? document->doc_gui.get() : nullptr;
}

Document* window_document(QWidget* window) {
  auto* document_window = dynamic_cast<WexoDocWindowController*>(window);
  return document_window ? document_window->document() : nullptr;
}

WexoWindowSession* raster_controller(QWidget* window) {
  WexoWindowSession* c = document_controller(window);
  return c && c->has_raster_document() ? c : nullptr;
}

// Doubling the ampersand makes Qt draw it instead of underlining the next letter: "Cut & Paste"
// becomes "Cut && Paste".
QString menu_text(const std::string& title) { return QString::fromStdString(title).replace("&", "&&"); }

bool menu_row_always(const WexoMenuBarItem&, QWidget*) { return true; }

bool menu_row_has_controller(const WexoMenuBarItem&, QWidget* window) { return document_controller(window) != nullptr; }

}  // namespace brenlow
