/*
 * Takes an open request from a path to a document window. A document already open at that path is
 * brought forward; otherwise the kind is sniffed once and its opener takes over. A camera file
 * makes a detour: its developed pixels are stashed under the path, and on a later turn of the main
 * queue the request joins the same file road. The outcome is reported through the request's
 * completion, which may be empty and is tested before each call.
 */
#include "Brenlow/doc-manager/WexoDocumentOpener.h"

#include <QApplication>
#include <QMimeDatabase>

#include <utility>

#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoPDFPagesOpener.h"
#include "Brenlow/models/menus/WexoRecentDocuments.h"
#include "Brenlow/models/menus/WexoSplashContent.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "packages/utilities/app-support/WexoAnalyticsSetup.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "raster-formats/import/pdf_page_raster.h"

namespace brenlow {

using skiabridge::CameraRawDocuments;

WexoSniffedFile sniff_open_kind(const std::filesystem::path& url) {
  // With developed pixels already stashed for the path, the file is not sent to the develop window
  // again but falls through to the PDF test and then to the plain file kind.
  if (CameraRawDocuments::developerForCameraRawURL(url) == 2 && !CameraRawDocuments::hasStashedCameraRawPixelsForURL(url))
    return {WexoOpenKind::cameraRawDevelop, nullptr};
  if (std::shared_ptr<const photodoc::PdfPages> pdf = WexoPDFPagesOpener::pdfForPageChoice(url))
    return {WexoOpenKind::pdfPages, std::move(pdf)};
  return {};
}

void WexoFileOpener::open(WexoNewDocumentController& documents, const WexoOpenRequest& request,
                          const WexoSniffedFile&) {
  openFile(documents, request);
}

void WexoFileOpener::openFile(WexoNewDocumentController& documents, const WexoOpenRequest& request) {
  const std::filesystem::path& url = request.url;
  std::string type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(url.string())).name().toStdString();
  auto* document = new Document();
  std::string sentence;
  if (!document->readFromURL(url, type, &sentence)) {
    platform::log(platform::LogLevel::Info, "", "open: " + url.filename().string() + ": " + sentence);
    // The document joins the controller only after a successful read, so a failed one still
    // belongs to this method and is deleted here.
    delete document;
    // An empty sentence is a choice the user cancelled.
    if (documents.present_open_error && !sentence.empty()) documents.present_open_error(url.filename().string(), sentence);
    if (request.completion) request.completion(nullptr, false, sentence);
    return;
  }
  documents.addDocument(document);
  // Both recent lists get the same absolute, normalised path: /a/b/../c.svg is noted as /a/c.svg.
  const std::string absolute = std::filesystem::absolute(url).lexically_normal().string();
  WexoRecentDocuments::note(absolute);
  WexoRecentImages::shared().noteOpened(absolute);
  utilities::trackFeature("document_open");
  document->makeWindowControllers();
  if (request.display) document->showWindows();
  // What the read has to say is logged for every successful open, but the callbacks run only when
  // the window was asked to show.
  const WexoOpenNotes notes = document->openNotes();
  const std::string name = url.filename().string();
  if (!notes.done.empty()) {
    platform::log(platform::LogLevel::Info, "", "open: " + name + ": " + notes.done);
    if (request.display && documents.present_open_note) documents.present_open_note(document, name, notes.done);
  }
  if (!notes.left_out.empty()) {
    platform::log(platform::LogLevel::Info, "", "open: " + name + " left out: " + notes.left_out);
    if (request.display && documents.present_open_warning)
      documents.present_open_warning(document, name, notes.left_out);
  }
  if (request.completion) request.completion(document, false, {});
}

void WexoCameraRawOpener::open(WexoNewDocumentController& documents, const WexoOpenRequest& request,
                               const WexoSniffedFile&) {
  const std::filesystem::path url = request.url;
  const std::string xmp_summary = CameraRawDocuments::developStateXMPForURL(url, nullptr) ? "with XMP" : "no XMP";
  // The callback can run after this method has returned, so it holds a copy of the request and a
  // plain pointer to the controller, which must outlive the develop window.
  WexoNewDocumentController* owner = &documents;
  WexoCameraRawWindowController* window = WexoCameraRawWindowController::developURL(
      url, "Open TIFF 16 bit",
      [owner, request](std::shared_ptr<const std::vector<std::uint8_t>> pixels, std::int64_t w, std::int64_t h,
                       std::int64_t row_bytes, const std::vector<std::uint8_t>& icc) {
        // Null pixels end the open with nothing stashed; the completion hears a null document and
        // an empty sentence.
        if (!pixels) {
          if (request.completion) request.completion(nullptr, false, {});
          return true;
        }
        CameraRawDocuments::stashDevelopedCameraRawPixels(*pixels, w, h, row_bytes, icc, request.url);
        // The develop opens from the stash on the next turn, after the window went.
        platform::main_queue_post([owner, request] {
          WexoCameraRawWindowController::setOpeningProgress(0.78, "Opening document…");
          // Looked up again because the file may have been opened since the request was first
          // checked.
          if (!WexoDocumentOpeners::bringForwardIfOpen(*owner, request)) WexoFileOpener::openFile(*owner, request);
          WexoCameraRawWindowController::setOpeningProgress(1.0, {});
          WexoCameraRawWindowController::dismissOpeningProgress();
          // Dropped only after openFile has returned, since the read inside it takes the pixels
          // from the stash. Dropping them also lets a later open of the same path reach the
          // develop window.
          CameraRawDocuments::dropStashedCameraRawPixelsForURL(request.url);
        });
        return true;
      },
      QApplication::activeWindow());
  if (!window) {
    WexoFileOpener::openFile(documents, request);
    return;
  }
  // The progress has to outlast the confirm, because the posted step still moves it to 0.78 and
  // 1.0 and then dismisses it.
  window->setKeepsOpeningProgressAfterConfirm(true);
  platform::log(platform::LogLevel::Info, "",
                "open: " + url.filename().string() + " (" + xmp_summary + "): " + window->offerColorProfilesForOpen());
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
}

WexoDocumentOpeners::WexoDocumentOpeners() {
  // The enum value is the slot: file 0, cameraRawDevelop 1, pdfPages 2. A new kind needs its
  // opener here and a larger kWexoOpenKindCount, as opener() dereferences the slot without a test.
  openers_[static_cast<std::size_t>(WexoOpenKind::file)] = std::make_unique<WexoFileOpener>();
  openers_[static_cast<std::size_t>(WexoOpenKind::cameraRawDevelop)] = std::make_unique<WexoCameraRawOpener>();
  openers_[static_cast<std::size_t>(WexoOpenKind::pdfPages)] = std::make_unique<WexoPDFPagesOpener>();
}

bool WexoDocumentOpeners::bringForwardIfOpen(WexoNewDocumentController& documents, const WexoOpenRequest& request) {
  Document* open = documents.documentForURL(request.url);
  if (!open) return false;
  if (request.display) open->showWindows();
  if (request.completion) request.completion(open, true, {});
  return true;
}

void WexoDocumentOpeners::open(WexoNewDocumentController& documents, const WexoOpenRequest& request) {
  if (bringForwardIfOpen(documents, request)) return;
  const WexoSniffedFile sniffed = sniff_open_kind(request.url);
  opener(sniffed.kind).open(documents, request, sniffed);
}

std::unique_ptr<WexoDocumentOpener> WexoDocumentOpeners::replace(WexoOpenKind kind,
                                                                 std::unique_ptr<WexoDocumentOpener> opener) {
  // After the swap the parameter holds the former opener, which passes to the caller. The new one
  // must not be null.
  std::swap(openers_[static_cast<std::size_t>(kind)], opener);
  return opener;
}

}  // namespace brenlow
