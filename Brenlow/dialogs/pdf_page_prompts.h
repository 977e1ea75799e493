#pragma once

// The PDF prompts: pages and resolution for opening pages as raster
// documents, one page for opening or importing a single page, and the
// alert of a PDF, .ai or .eps file that cannot be read. Page numbers are
// 1-based here. Main thread only; each prompt runs modally.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMessageBox;
class QWidget;

namespace photodoc {
class PdfPages;
}

namespace brenlow {

class WexoPDFPagePicker;
class WexoPDFImportResolutionRow;

struct WexoPDFOpenOptions {
  std::vector<std::int32_t> pages;  // ascending, at least one
  double dpi = 300;
};

// Pages and resolution ("Open" / "Cancel"); the resolution is remembered
// under "WexoPDFImportDPI". None when cancelled.
std::optional<WexoPDFOpenOptions> pdfOpenOptionsPrompt(std::shared_ptr<const photodoc::PdfPages> pdf,
                                                       const std::string& title, QWidget* parent = nullptr);

// One page of a PDF ("Open" / "Cancel", a double click opens); none when
// cancelled.
std::optional<std::int32_t> choosePDFPage(std::shared_ptr<const photodoc::PdfPages> pdf, const std::string& title,
                                          QWidget* parent = nullptr);

struct WexoPDFPageChoice {
  std::int32_t page = 1;
  bool cancelled = false;
};
// The page to open when a PDF becomes one document: asked ("Open PDF")
// only for more than one page.
WexoPDFPageChoice pdfOpenPageChoice(std::string_view data, QWidget* parent = nullptr);
// The same over a PDF already opened; null for one that cannot be read.
WexoPDFPageChoice pdfOpenPageChoice(std::shared_ptr<const photodoc::PdfPages> pdf, QWidget* parent = nullptr);
// The page to import into a vector document: a preset above 0 as it is,
// else asked ("Import PDF") for more than one page; 1 when cancelled.
std::int32_t pdfImportPageNumber(std::string_view data, std::int32_t preset, QWidget* parent = nullptr);
// The same over bytes the picker shares instead of copying.
std::int32_t pdfImportPageNumber(std::shared_ptr<const std::string> data, std::int32_t preset,
                                 QWidget* parent = nullptr);

// "Could not open this file", modal, one OK.
void showCouldNotOpenAlert(QWidget* parent = nullptr);

// Runs a prompt's alert and answers its button: 0 for the first ("Open"),
// anything else for Cancel. The picker is null without one. Replaceable so
// that tests and the look check can answer the prompt; null runs it modally.
using WexoPDFPromptRunner =
    std::function<int(QMessageBox& alert, WexoPDFPagePicker* picker, WexoPDFImportResolutionRow* row)>;
WexoPDFPromptRunner& pdf_prompt_runner();

}  // namespace brenlow
