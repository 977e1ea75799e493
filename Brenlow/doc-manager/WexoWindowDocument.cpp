/*
 * Stores a window's links to its document, main window and canvas widget as QPointers, which own
 * nothing and turn null when their object is destroyed, so readers must check them.
 */
#include "Brenlow/doc-manager/WexoWindowDocument.h"

#include <QMainWindow>

#include "Brenlow/doc-manager/Document.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"

namespace brenlow {

WexoWindowDocument::WexoWindowDocument() = default;
WexoWindowDocument::~WexoWindowDocument() = default;

void WexoWindowDocument::set_xdoc(Document* document) { xdoc_ = document; }
void WexoWindowDocument::set_current_vc(QMainWindow* window) { current_vc_ = window; }
void WexoWindowDocument::set_main_skia_view(skiabridge::WexoSkiaViewWidget* widget) { main_skia_view_ = widget; }

}  // namespace brenlow
