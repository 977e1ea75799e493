// The menu rows of a document: Save, Save As, Save a Copy and Revert.

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

// Builds the table that ties menu command names to actions on a document. A row pairs an action
// with a yes-or-no test, and both look the document up from the widget at the moment they run, so
// the table holds no document pointer that could go stale. The first three rows share one helper,
// while revert has a stricter test.
WexoMenuRowCommands Document::menuCommands() {
  WexoMenuRowCommands t;
  const auto document_command = [](void (Document::*command)()) {
    return WexoMenuRowCommand{[command](WexoMenuBuilder&, const auto&, QWidget* w) {
                     if (Document* document = window_document(w)) (document->*command)();
                   },
                   [](const auto&, QWidget* w) { return window_document(w) != nullptr; }};
  };
  t["saveDocument:"] = document_command(&Document::saveDocument);
  t["saveDocumentAs:"] = document_command(&Document::saveDocumentAs);
  t["saveDocumentTo:"] = document_command(&Document::saveDocumentTo);
  t["revertDocumentToSaved:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                   if (Document* document = window_document(w)) document->revertDocumentToSaved();
                                 },
                                 [](const auto&, QWidget* w) {
                                   // The document must exist before canRevert is asked, so the
                                   // pointer test comes first.
                                   Document* document = window_document(w);
                                   return document && document->canRevert();
                                 }};
  return t;
}

}  // namespace brenlow
