#pragma once

// Opening a file by its kind: the kind is sniffed once from the file, and
// one opener per kind takes the open from there to the document window (or
// to the failure the open reports). Main thread only.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace photodoc {
class PdfPages;
}

namespace brenlow {

class Document;
class WexoNewDocumentController;

// What an open is asked for: the file, whether its window shows, and who
// hears of the outcome (document or null, it was already open, the failure
// sentence or empty).
struct WexoOpenRequest {
  std::filesystem::path url;
  bool display = true;
  std::function<void(Document*, bool, const std::string&)> completion;
};

enum class WexoOpenKind : std::size_t {
  // Anything the document's read tells apart by its bytes: SVG and other
  // vector files, raster images, a single PDF page, a raw file the decoder
  // reads.
  file,
  // A camera file the camera-raw window develops before it opens.
  cameraRawDevelop,
  // A PDF (or Illustrator file without its source) whose pages are chosen.
  pdfPages,
};
inline constexpr std::size_t kWexoOpenKindCount = 3;

// The kind, and what the sniffing already read so its opener need not read
// it again (the PDF of a page choice).
struct WexoSniffedFile {
  WexoOpenKind kind = WexoOpenKind::file;
  std::shared_ptr<const photodoc::PdfPages> pdf;
};
// Camera files the window develops come first (until their develop is
// stashed), then PDFs with pages to choose; everything else is a file.
WexoSniffedFile sniff_open_kind(const std::filesystem::path& url);

class WexoDocumentOpener {
 public:
  virtual ~WexoDocumentOpener() = default;
  virtual void open(WexoNewDocumentController& documents, const WexoOpenRequest& request,
                    const WexoSniffedFile& sniffed) = 0;
};

// The file road: the document reads the file, joins the open documents and
// the recent lists, and shows its window with what the read has to say.
class WexoFileOpener : public WexoDocumentOpener {
 public:
  void open(WexoNewDocumentController& documents, const WexoOpenRequest& request,
            const WexoSniffedFile& sniffed) override;
  static void openFile(WexoNewDocumentController& documents, const WexoOpenRequest& request);
};

// The develop road: the camera-raw window develops the file, the develop is
// stashed, and the file road opens it from the stash. Without a window the
// file road opens the file as it is.
class WexoCameraRawOpener : public WexoDocumentOpener {
 public:
  void open(WexoNewDocumentController& documents, const WexoOpenRequest& request,
            const WexoSniffedFile& sniffed) override;
};

// One opener per kind, held by the document controller.
class WexoDocumentOpeners {
 public:
  WexoDocumentOpeners();
  // A file already open brings its window forward; any other is sniffed and
  // handed to its kind's opener.
  void open(WexoNewDocumentController& documents, const WexoOpenRequest& request);
  WexoDocumentOpener& opener(WexoOpenKind kind) { return *openers_[static_cast<std::size_t>(kind)]; }
  // The opener of `kind` from now on; the one it replaces comes back, so a
  // test can wrap it.
  std::unique_ptr<WexoDocumentOpener> replace(WexoOpenKind kind, std::unique_ptr<WexoDocumentOpener> opener);
  // True when the file of `request` is open already: its window is shown
  // (when asked) and the completion hears so.
  static bool bringForwardIfOpen(WexoNewDocumentController& documents, const WexoOpenRequest& request);

 private:
  std::array<std::unique_ptr<WexoDocumentOpener>, kWexoOpenKindCount> openers_;
};

}  // namespace brenlow
