/*
 * Ties a Qt main window to one document: the title and edited mark follow the document, activation
 * is passed on to its view code, and a close request runs through the document. The pointer turns
 * null once the document is gone or let go, so the methods here test it before use.
 */
#include "Brenlow/doc-manager/WexoDocWindowController.h"

#include <QCloseEvent>
#include <QEvent>
#include <QString>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "platform/notification_center.h"

namespace brenlow {

WexoDocWindowController::WexoDocWindowController(Document* document) : document_(document) {
  setAttribute(Qt::WA_DeleteOnClose);
}

std::string WexoDocWindowController::windowTitleForDocumentDisplayName(const std::string& display_name) const {
  if (document_ && document_->doc_gui) return document_->doc_gui->view().document_title_detail(display_name, 0, true);
  return display_name;
}

void WexoDocWindowController::synchronizeWindowTitleWithDocumentName() {
  if (document_) {
    // "[*]" is where Qt shows the edited mark.
    setWindowTitle(QString::fromStdString(windowTitleForDocumentDisplayName(document_->displayName())) + "[*]");
    setWindowModified(document_->isDocumentEdited());
  }
  platform::NotificationCenter::shared().post("WexoDocumentTabsChanged");
}

void WexoDocWindowController::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && document_ && document_->doc_gui) {
    document_->doc_gui->window_did_become_main();
    document_->doc_gui->window_did_become_key();
  }
}

void WexoDocWindowController::closeEvent(QCloseEvent* event) {
  // An edited document is asked about first; the close happens, if at all,
  // when the review lets it.
  if (Document* document = document_; document && document->isDocumentEdited()) {
    // Ignoring the event keeps the window, which would otherwise be deleted on close, alive while
    // performClose() runs.
    event->ignore();
    document->performClose();
    return;
  }
  if (Document* document = document_) {
    // Cleared before close(), so that a call coming back into this window during the close finds
    // no document.
    document_ = nullptr;
    document->close();
  }
  event->accept();
}

}  // namespace brenlow
