#pragma once

// The window of one document. Its title is composed by the document's window
// controller from the display name and the zoom; closing it closes the document.

#include <QMainWindow>
#include <QPointer>

#include <string>

#include "Brenlow/doc-manager/Document.h"

namespace brenlow {

class WexoDocWindowController : public QMainWindow {
 public:
  explicit WexoDocWindowController(Document* document);

  Document* document() const { return document_; }
  // The document let go of its window (it is closing).
  void detachDocument() { document_ = nullptr; }

  std::string windowTitleForDocumentDisplayName(const std::string& display_name) const;
  void synchronizeWindowTitleWithDocumentName();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<Document> document_;
};

}  // namespace brenlow
