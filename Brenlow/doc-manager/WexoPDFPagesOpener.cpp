/*
 * Opens the chosen pages of a PDF as separate raster documents, one after another on the main
 * thread. A static slot carries the request for one page from openPages to the read that runs
 * inside it: openPages fills the slot and calls readFromURL, and the reading side peeks at the
 * bytes or takes the whole request by file path. The slot is emptied before the new document is
 * registered, so a later open of the same file finds nothing pending. Rendering runs one page
 * ahead of this loop, and the first page that cannot be read ends the run.
 */
#include "Brenlow/doc-manager/WexoPDFPagesOpener.h"

#include <QMimeDatabase>
#include <QObject>
#include <QPointer>

#include <cctype>
#include <system_error>
#include <utility>

#include "Brenlow/dialogs/pdf_page_prompts.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoPDFPagePrefetch.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/models/menus/WexoRecentDocuments.h"
#include "Brenlow/models/menus/WexoSplashContent.h"
#include "Brenlow/windowing/palette_host.h"
#include "packages/utilities/app-support/WexoAnalyticsSetup.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "raster-formats/import/pdf_page_raster.h"
#include "vector-engine/export/source_svg_markers.h"

namespace brenlow {

namespace {

// Filled by the page road just before it makes one page's document and
// emptied just after. Main thread.
std::optional<WexoPendingPDFPage>& pending_pdf_page() {
  // One slot serves the whole process and has no lock, so a second fill would overwrite the first.
  static std::optional<WexoPendingPDFPage> slot;
  return slot;
}

// The result keeps its dot: "Scan.PDF" gives ".pdf". The cast to unsigned char is needed because
// tolower is undefined for negative char values.
std::string lower_extension(const std::filesystem::path& url) {
  std::string ext = url.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Whether the pending page is one of the file at `url`.
bool pending_page_of(const std::optional<std::filesystem::path>& url) {
  const std::optional<WexoPendingPDFPage>& slot = pending_pdf_page();
  if (!url || !slot) return false;
  std::error_code ec1, ec2;
  // The plain comparison comes first because it needs no disk access. The other two report errors
  // through the codes instead of throwing, and a file that equivalent cannot examine still gets
  // the canonical comparison.
  return slot->url == *url || std::filesystem::equivalent(slot->url, *url, ec1) ||
         std::filesystem::weakly_canonical(slot->url, ec1) == std::filesystem::weakly_canonical(*url, ec2);
}

// Raises the document's window now and once more after this turn: the
// windows of the earlier pages must not end up over the last one.
void bring_to_front_after_open(Document* document) {
  if (!document || !document->windowController()) return;
  const auto raise = [](Document* d) {
    QWidget* window = d->windowController();
    if (!window) return;
    window->raise();
    window->activateWindow();
    if (WexoPaletteHost* palettes = WexoPaletteHost::current()) palettes->setActiveDoc(d->doc_gui);
  };
  raise(document);
  // The posted call may run after the document is gone; QPointer then reads null. A document
  // closed but not yet destroyed is skipped too.
  QPointer<Document> held(document);
  platform::main_queue_post([held, raise] {
    if (held && !held->isClosed() && held->windowController()) raise(held.data());
  });
}

}  // namespace

void WexoPDFPagesOpener::open(WexoNewDocumentController& documents, const WexoOpenRequest& request,
                              const WexoSniffedFile& sniffed) {
  // The sniffed PDF must be set here: its data is read as soon as the prompt gives options.
  const std::shared_ptr<const photodoc::PdfPages>& pdf = sniffed.pdf;
  const std::optional<WexoPDFOpenOptions> options =
      documents.run_pdf_open_prompt ? documents.run_pdf_open_prompt(pdf, "Import PDF")
                                    : pdfOpenOptionsPrompt(pdf, QObject::tr("Import PDF").toStdString());
  if (!options) {
    // A cancel still runs the completion, with no document and an empty error text, so the caller
    // is not left waiting.
    if (request.completion) request.completion(nullptr, false, {});
    return;
  }
  openPages(documents, request, pdf->data(), options->pages, options->dpi);
}

std::shared_ptr<const photodoc::PdfPages> WexoPDFPagesOpener::pdfForPageChoice(const std::filesystem::path& url) {
  const std::string ext = lower_extension(url);
  if (ext != ".pdf" && ext != ".ai") return nullptr;
  auto bytes = std::make_shared<std::string>();
  if (!platform::read_file(url, bytes.get())) return nullptr;
  // This look into the bytes must come before they are moved into PdfPages below. An embedded
  // source that is empty counts as none.
  if (const std::optional<std::string> source = svgexport::ai_embedded_source_svg(*bytes);
      source && !source->empty())
    return nullptr;
  return photodoc::PdfPages::open(std::move(bytes));
}

std::shared_ptr<const std::string> WexoPDFPagesOpener::pendingPageBytes(
    const std::optional<std::filesystem::path>& url) {
  // Null has two meanings here: another file is pending, or the pending page holds no bytes.
  return pending_page_of(url) ? pending_pdf_page()->bytes : nullptr;
}

std::optional<WexoPendingPDFPage> WexoPDFPagesOpener::takePendingPage(const std::optional<std::filesystem::path>& url) {
  if (!pending_page_of(url)) return std::nullopt;
  std::optional<WexoPendingPDFPage>& slot = pending_pdf_page();
  std::optional<WexoPendingPDFPage> request = std::move(slot);
  // Moving out of an optional leaves it engaged, so without the reset a second take could still
  // find a hollow request.
  slot.reset();
  return request;
}

void WexoPDFPagesOpener::openPages(WexoNewDocumentController& documents, const WexoOpenRequest& request,
                                   std::shared_ptr<const std::string> bytes, const std::vector<std::int32_t>& pages,
                                   double dpi) {
  const std::filesystem::path& url = request.url;
  const std::string name = url.filename().string();
  // Bytes already read are preferred; the file at the path is read only when there are none. A
  // null prefetch does not stop the run, it only leaves the pages without a raster made ahead.
  std::unique_ptr<WexoPDFPagePrefetch> prefetch =
      bytes ? WexoPDFPagePrefetch::make(std::move(bytes), pages, dpi) : WexoPDFPagePrefetch::make(url, pages, dpi);
  // The first job must be queued before the loop, or collect(0) would have nothing to wait for.
  if (prefetch) prefetch->start(0);
  Document* last = nullptr;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::int32_t page = pages[i];
    std::unique_ptr<photodoc::DivuzDocument> raster = prefetch ? prefetch->collect(i) : nullptr;
    // With pages 2, 5 and 9, page 5 renders while page 2 opens. On the last turn the index is 3,
    // past the end, and nothing is queued.
    if (prefetch) prefetch->start(i + 1);
    // Every page reads the file as the road read it: never again from disk.
    pending_pdf_page() =
        WexoPendingPDFPage{url, page, dpi, std::move(raster), prefetch ? prefetch->source() : nullptr};
    const std::string type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(url.string())).name().toStdString();
    auto* document = new Document();
    std::string sentence;
    if (!document->readFromURL(url, type, &sentence)) {
      // A request left behind would be picked up by the next plain open of this file.
      pending_pdf_page().reset();
      // The document has not been added to the controller yet, so it is still owned here.
      delete document;
      // No job outlives the road; earlier pages stay open.
      if (prefetch) prefetch->drain();
      platform::log(platform::LogLevel::Info, "", "open: " + name + " page " + std::to_string(page) + ": " + sentence);
      if (documents.present_open_error && !sentence.empty()) documents.present_open_error(name, sentence);
      if (request.completion) request.completion(nullptr, false, sentence);
      return;
    }
    pending_pdf_page().reset();
    documents.addDocument(document);
    // A single page keeps the name the document already has; several become, say, "Scan.pdf (page
    // 5)".
    if (pages.size() >= 2)
      document->setDisplayName(
          QObject::tr("%1 (page %2)").arg(QString::fromStdString(name)).arg(page).toStdString());
    document->makeWindowControllers();
    if (request.display) {
      document->showWindows();
      if (i + 1 == pages.size()) bring_to_front_after_open(document);
    }
    const std::string absolute = std::filesystem::absolute(url).lexically_normal().string();
    WexoRecentDocuments::note(absolute);
    WexoRecentImages::shared().noteOpened(absolute);
    last = document;
  }
  // Counted once for the whole run, and not reached when a page fails.
  utilities::trackFeature("document_open");
  // The caller gets the last page's document, or null when the page list was empty.
  if (request.completion) request.completion(last, false, {});
}

}  // namespace brenlow
