#pragma once

// The page road of a PDF: the prompt for pages and resolution, then each
// chosen page as its own raster document, the next page rendered ahead
// while one opens. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoDocumentOpener.h"
#include "raster-engine/document/divuz_document.h"

namespace photodoc {
class PdfPages;
}

namespace brenlow {

// The page a PDF page road asks the document it is making to read: the
// page (1-based), the resolution, the page's document rendered ahead, if
// any, and the file as the road read it once for all its pages, if held.
struct WexoPendingPDFPage {
  std::filesystem::path url;
  std::int32_t page = 1;
  double dpi = 300;
  std::unique_ptr<photodoc::DivuzDocument> raster;
  std::shared_ptr<const std::string> bytes;
};

class WexoPDFPagesOpener : public WexoDocumentOpener {
 public:
  // Asks for pages and resolution (the controller's prompt), then opens them;
  // a cancel opens nothing.
  void open(WexoNewDocumentController& documents, const WexoOpenRequest& request,
            const WexoSniffedFile& sniffed) override;

  // A .pdf or .ai file with pages and without a source SVG of its own: the
  // PDF to choose pages from. Null sends the file down the file road.
  static std::shared_ptr<const photodoc::PdfPages> pdfForPageChoice(const std::filesystem::path& url);
  // Each chosen page (1-based, ascending) as its own raster document at
  // `dpi`, the next page rendered in the background, from `bytes` (the
  // file as the page choice read it), while one opens.
  static void openPages(WexoNewDocumentController& documents, const WexoOpenRequest& request,
                        std::shared_ptr<const std::string> bytes, const std::vector<std::int32_t>& pages, double dpi);
  // The read road's half of the page road: the request for the file at
  // `url` (the same file through a symbolic link too), emptied once taken.
  static std::optional<WexoPendingPDFPage> takePendingPage(const std::optional<std::filesystem::path>& url);
  // The file bytes the pending page of `url` carries, left in place; null
  // for another file or none held.
  static std::shared_ptr<const std::string> pendingPageBytes(const std::optional<std::filesystem::path>& url);
};

}  // namespace brenlow
