#pragma once

// A vector window's File ▸ Export ▸ Export PDF: the artwork without its
// guides, rendered as a vector PDF (swatch colours as CMYK in a CMYK
// document) before the panel opens, then written atomically where the user
// chose. Failures are one message on the window; a cancelled panel writes
// and shows nothing. Main thread only; the job holds the controller weakly.

#include <filesystem>
#include <functional>

#include "Brenlow/models/geometry/print_page_layout.h"
#include <optional>
#include <string>
#include <string_view>
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;
struct WexoSavePanelRequest;

class WexoExportRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  // The document text: none when the window has no vector engine (then
  // `error` stays empty) or the engine failed (`error` says why).
  using ArtworkText = std::function<std::optional<std::string>(WexoWindowSession&, std::string* error)>;

  explicit WexoExportRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoExportRoads(const WexoExportRoads&) = delete;
  WexoExportRoads& operator=(const WexoExportRoads&) = delete;

  // Starts the road on a later turn of the main queue.
  void exportPdf();
  // Only a vector window has artwork to export.
  bool canExportPdf() const;
  // The road itself; the sentence it ended with (shown on the window), or
  // none when it wrote the file or the user cancelled.
  std::optional<std::string> runExportPdf();

  // The artwork's PDF bytes (guides removed, CMYK swatches in a CMYK
  // document), or none with the sentence the road shows.
  std::optional<std::string> artworkPdf(std::string* sentence);

  // File ▸ Print of a vector window: the artwork without guides fitted into
  // the printable part of the paper the print panel chose, handed to the
  // printing service. No engine or text: nothing. Failures are one line in
  // the Errors window. True when the page was handed over.
  bool runPrintVector();
  // The sheet the printing service gets: page 1 of `pdf` fitted, centred,
  // into the paper less the wider of the user's margins and the printer's
  // limits. False when `pdf` has no page or the margins leave no room.
  static bool pdfPrintPage(const std::string& pdf, WexoPrintInfo info, std::string* page);
  // The print panel; none when cancelled. Tests answer it.
  using PrintPanel = std::function<std::optional<WexoPrintInfo>(WexoWindowSession&, const WexoPrintInfo&)>;
  static void setPrintPanel(PrintPanel panel);

  // An export row that needs a raster document, in a window that holds
  // none: the sentence shown in place of its panel. None for every other
  // row and window.
  std::optional<std::string> refusal(std::string_view action) const;
  // Shows the row's refusal on the window at once; starts nothing.
  void refuse(std::string_view action);

  // The engine's save text by default; tests put a fake here.
  static void setArtworkText(ArtworkText source);
  // An export's save panel (a Save To from the document's folder); none
  // when cancelled or the document is gone.
  static std::optional<std::filesystem::path> exportPanel(WexoWindowSession& manager, WexoSavePanelRequest request);
  // The document text as every export road asks for it.
  static std::optional<std::string> artworkText(WexoWindowSession& manager, std::string* error);

 private:
  WexoWindowSession& manager_;
};

}  // namespace brenlow
