/*
 * Lets the user pick a PDF and opens it according to the kind of window that asked. run() shows
 * the panel, and its completion calls open_chosen(), which either reads the bytes for a new vector
 * document or passes the path to the document controller. open_as_vector_document() leaves the
 * bytes with the new document's session before its window exists. Failures to read or open are
 * shown in the window that asked, if it is still there.
 */
#include "Brenlow/doc-manager/WexoImportPDFRoad.h"

#include <QFileDialog>
#include <QObject>

#include <memory>
#include <string>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/one_file_panel.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "platform/atomic_file.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

bool WexoImportPDFRoad::vector_window() const {
  // A window holding both kinds of document counts as a raster window.
  return !manager_.has_raster_document() && manager_.has_vector_document();
}

void WexoImportPDFRoad::run() {
  auto* panel = new QFileDialog();
  panel->setWindowTitle(QObject::tr("Import PDF"));
  panel->setToolTip(vector_window()
                        ? QObject::tr("Choose a PDF to import — the chosen page opens as a new vector document")
                        : QObject::tr("Choose a PDF to import — each chosen page opens as its own pixel document"));
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  panel->setNameFilters({QObject::tr("PDF documents (*.pdf *.PDF)")});
  // The completion receives the session and builds a new road instead of capturing this one,
  // because the menu command calls run() on a temporary that is gone once the call returns.
  run_one_file_panel(manager_, panel, [](WexoWindowSession& manager, const std::filesystem::path& file) {
    WexoImportPDFRoad(manager).open_chosen(file);
  });
}

void WexoImportPDFRoad::open_chosen(const std::filesystem::path& file) {
  if (vector_window()) {
    std::string pdf, error;
    if (!platform::read_file(file, &pdf, &error)) {
      manager_.dialogs().present_error(error.empty() ? "The PDF could not be read." : error);
      return;
    }
    // Page 0 leaves the choice to the page picker, and the stem gives the title: "flyer.pdf"
    // becomes "flyer".
    open_as_vector_document(std::move(pdf), 0, file.stem().string());
    return;
  }
  WexoNewDocumentController* documents = WexoNewDocumentController::shared();
  if (!documents) return;
  std::weak_ptr<WexoWindowSession> controller = manager_.weak_session();
  // The callback may come after the window has closed, so it locks the weak pointer and drops the
  // message when nothing is left to show it.
  documents->openDocumentWithContentsOfURL(file, true, [controller](Document*, bool, const std::string& error) {
    const std::shared_ptr<WexoWindowSession> manager = controller.lock();
    if (manager && !error.empty()) manager->dialogs().present_error(error);
  });
}

Document* WexoImportPDFRoad::open_as_vector_document(std::string pdf, std::int64_t page, const std::string& title) {
  WexoNewDocumentController* documents = WexoNewDocumentController::shared();
  if (!documents) return nullptr;
  auto* document = new Document();
  if (!title.empty()) document->setDisplayName(title);
  // The bytes and the page must be stored before makeWindowControllers(), since the window looks
  // for them when it boots. The shared constant string lets them be passed on without copying the
  // PDF.
  document->session()->document().pending_pdf().data = std::make_shared<const std::string>(std::move(pdf));
  document->session()->document().pending_pdf().page = page;
  documents->addDocument(document);
  document->makeWindowControllers();
  document->showWindows();
  return document;
}

WexoMenuRowCommands WexoImportPDFRoad::menuCommands() {
  WexoMenuRowCommands t;
  // A vector window opens the chosen page as a new vector document, a
  // raster window each chosen page as a raster document.
  t["x_import_pdf"] = {[](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                         if (WexoWindowSession* c = document_controller(w)) WexoImportPDFRoad(*c).run();
                       },
                       [](const WexoMenuBarItem&, QWidget* w) { return document_controller(w) != nullptr; }};
  return t;
}

}  // namespace brenlow
