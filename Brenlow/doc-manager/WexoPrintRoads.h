#pragma once

// A raster window's printing: File ▸ Print opens the Print Settings dialog
// in the window's floating dialog; its Print button runs the print run,
// which reads the stored settings back, prepares the picture, lays out one
// page as a PDF and hands it to the printing service. Page Setup edits the
// document's paper. The Halftone Screen and Transfer dialogs open here too.
// Failures are one line in the Errors window. Main thread only; the hooks
// hold the window's controller weakly.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/doc-manager/cups_print_queue.h"
#include "Brenlow/models/geometry/print_page_layout.h"
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace skiabridge {
class RasterSession;
struct WexoPrintImage;
}  // namespace skiabridge

namespace brenlow {

class Document;
class WexoWindowSession;

class WexoPrintRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  // Hands a finished page to a queue (empty: the default queue), with the
  // page's sheet.
  using JobSender = std::function<bool(const std::string& printer, const std::filesystem::path& pdf,
                                       const std::string& title, int copies, const WexoPrintSheet& sheet,
                                       std::string* error)>;

  // Save as PDF's save panel: the chosen file, nothing when cancelled.
  using PDFPathAsker = std::function<std::optional<std::filesystem::path>(const std::string& proposed)>;

  explicit WexoPrintRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoPrintRoads(const WexoPrintRoads&) = delete;
  WexoPrintRoads& operator=(const WexoPrintRoads&) = delete;

  void printDocument();
  // Prints from the stored settings with `info` (a copy the run may change).
  // False when nothing was printed; the reason is in the Errors window.
  bool runPrintOperation(const std::shared_ptr<skiabridge::RasterSession>& model, WexoPrintInfo info);
  // The same page written to `file` instead: the road without a printer.
  bool savePrintPDF(const std::shared_ptr<skiabridge::RasterSession>& model, WexoPrintInfo info,
                    const std::filesystem::path& file);
  // Page Setup on `info`; 1 when the user confirmed.
  int runPageSetup(WexoPrintInfo& info);
  // File ▸ Page Setup of the window's document; a confirmed change edits it.
  void pageLayout();
  Document* printingDocument() const;
  void storePrintInfo(const WexoPrintInfo& info);
  void showHalftoneScreens();
  void showTransferFunctions();

  // What a window without its own page setup starts from: the default
  // queue's default paper, else US Letter.
  static WexoPrintInfo sharedPrintInfo();
  // The printing service by default; tests put a file catcher here.
  static void setJobSender(JobSender sender);
  // Hands a spooled page to the current sender.
  static bool sendJob(const std::string& printer, const std::filesystem::path& pdf, const std::string& title,
                      int copies, const WexoPrintSheet& sheet, std::string* error);
  // The page a print with `info` draws: the sheet at its orientation.
  static WexoPrintSheet sheetOf(const WexoPrintInfo& info);
  // Page Setup without a person: tests answer the panel.
  static void setPageSetupRunner(std::function<int(WexoPrintInfo&)> runner);
  // Save as PDF's panel without a person; none restores the panel.
  static void setPDFPathAsker(PDFPathAsker asker);

  // The page the run prints, as PDF bytes.
  static bool makePrintPage(const WexoPrintInfo& info, const skiabridge::WexoPrintImage& image, std::int64_t cols,
                            std::int64_t rows, double dpi, const WexoStoredPrintSettings& settings,
                            const std::string& label, std::string* pdf, std::string* error);

 private:
  // The page a run prints, made from the stored settings; none after the
  // reason went to the Errors window.
  struct Page {
    std::string pdf;
    std::string label;
    int copies = 1;
  };
  std::optional<Page> preparePage(const std::shared_ptr<skiabridge::RasterSession>& model, WexoPrintInfo& info);

  WexoWindowSession& manager_;
};

}  // namespace brenlow
