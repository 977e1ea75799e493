/*
 * Turns encoded image bytes into a new document registered with the shared controller, decoded
 * before a window is made, so a failed decode is undone without anything having been shown.
 */
#include "Brenlow/doc-manager/document_imports.h"

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/logging/QiroLogger.h"

namespace brenlow {

namespace {

void log_failure(const std::string& line) {
  utilities::QiroLogger::shared().log(line, utilities::qirolog_level::Err);
}

}  // namespace

Document* rasterizeImportIntoNewDocument(const std::string& bytes, const std::string& title,
                                         const std::string& extension) {
  WexoNewDocumentController* controller = WexoNewDocumentController::shared();
  if (controller == nullptr) {
    log_failure("rasterize import: no default document type registered");
    return nullptr;
  }
  // Registered before decoding, so the failure path below has to undo both steps.
  auto* document = new Document();
  controller->addDocument(document);
  // The extension reaches the decoder through this name: title "Page 1" with "png" gives "Page
  // 1.png".
  const std::string hint = (title.empty() ? std::string("Untitled") : title) + "." + extension;
  std::string error;
  if (!document->session()->raster().ensure_divuz_model().files().openImageData(bytes, hint, true, &error)) {
    log_failure("rasterize import: could not decode the rasterized page \u2014 " +
                (error.empty() ? std::string("?") : error));
    // The controller must let go of the pointer before the document is deleted, or its list would
    // keep a dangling entry.
    controller->removeDocument(document);
    delete document;
    return nullptr;
  }
  // An empty title leaves the document's own display name in place; "Untitled" serves the
  // decoder's hint only.
  if (!title.empty()) document->setDisplayName(title);
  if (document->fileURL().empty()) document->setFileType("public.tiff");
  document->mark_edited();
  document->makeWindowControllers();
  document->showWindows();
  return document;
}

}  // namespace brenlow
