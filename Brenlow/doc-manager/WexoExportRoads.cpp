/*
 * Turns the artwork of a vector window into PDF bytes, then either writes them to a file the user
 * picked or lays them on a sheet and passes that to a printer. Both paths draw their SVG from one
 * replaceable source, strip the guides layer and render through Skia before a panel opens, so a
 * failed render never asks the user for anything. The text source and the print panel are
 * process-wide statics, so replacing either affects all windows. PDF export is queued and ends in
 * a sentence for the window, while printing runs at once and reports to the error window.
 */
#include "Brenlow/doc-manager/WexoExportRoads.h"

#include <QMainWindow>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/WexoPrintRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "raster-formats/encode/print_page_pdf.h"
#include "vector-engine/commands/guides.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

namespace {

constexpr const char* kNoArtwork = "There is no artwork to export.";
constexpr const char* kPdfFailed = "Native PDF export failed.";

// The callback writes into locals captured by reference and the result is returned right after the
// call, so this depends on the engine answering before js_get_svg_string_block returns. A window
// without a vector document gives no text and leaves the error untouched, which callers read as
// nothing to report.
std::optional<std::string> engine_text(WexoWindowSession& manager, std::string* error) {
  if (!manager.has_vector_document()) return std::nullopt;
  std::optional<std::string> text;
  manager.vector().native_engine().js_get_svg_string_block(
      [&](const std::optional<std::string>& value, const std::optional<std::string>& failure) {
        text = value;
        if (failure && error != nullptr) *error = *failure;
      });
  return text;
}

// Handing out a reference lets setArtworkText assign to the same object the export and print paths
// call. The static is built on first use, so no initialisation order between files matters.
WexoExportRoads::ArtworkText& artwork_source() {
  static WexoExportRoads::ArtworkText source = engine_text;
  return source;
}

// QPrintDialog picks the printer and the paper; the printable part is the
// paper less the printer's margins.
std::optional<WexoPrintInfo> qt_print_panel(WexoWindowSession& manager, const WexoPrintInfo& start) {
  QPrinter printer(QPrinter::HighResolution);
  if (!start.printerName.empty()) printer.setPrinterName(QString::fromStdString(start.printerName));
  // FuzzyMatch lets a size that is off by a small rounding difference still be taken as the
  // standard paper, instead of becoming a custom size the printer may not offer.
  printer.setPageSize(QPageSize(QSizeF(start.paperWidth, start.paperHeight), QPageSize::Point, QString(),
                                QPageSize::FuzzyMatch));
  printer.setDocName(QString::fromStdString(manager.document().document_base_name()));
  QPrintDialog dialog(&printer, manager.document().current_vc().data());
  // The page goes out as a spooled PDF through sendJob, which takes a printer name, so the dialog
  // does not offer printing to a file.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  WexoPrintInfo info = start;
  info.printerName = printer.printerName().toStdString();
  const QPageLayout layout = printer.pageLayout();
  const QSizeF paper = layout.pageSize().size(QPageSize::Point);
  info.landscape = layout.orientation() == QPageLayout::Landscape;
  info.paperWidth = paper.width();
  info.paperHeight = paper.height();
  // The printer's limits give the printable part; the user's margins may
  // be wider, and the print keeps the wider of the two on each side.
  QPageLayout in_points = layout;
  // Minimum margins come back in the layout's own units, so a copy is switched to points first.
  // The chosen margins need no such step, because margins() converts by itself.
  in_points.setUnits(QPageLayout::Point);
  const QMarginsF least = in_points.minimumMargins();
  const QMarginsF chosen = layout.margins(QPageLayout::Point);
  // The rectangle is origin then size, measured from the bottom left. On a portrait sheet of 612
  // by 792 points with 18 point limits on all sides it becomes {18, 18, 576, 756}.
  info.imageable = {least.left(), least.bottom(), paper.width() - least.left() - least.right(),
                    paper.height() - least.top() - least.bottom()};
  info.margins = {chosen.left(), chosen.bottom(), chosen.right(), chosen.top()};
  info.copies = std::max(1, printer.copyCount());
  return info;
}

WexoExportRoads::PrintPanel& print_panel() {
  static WexoExportRoads::PrintPanel panel = qt_print_panel;
  return panel;
}

// The prefix tells print failures apart from other lines in the shared error window.
void print_failed(const std::string& sentence) { WexoErrorWindow::report("Print: " + sentence); }

}  // namespace

// An empty function puts the Qt dialog back. Storing the empty one instead would make the next
// print throw when it calls the panel.
void WexoExportRoads::setPrintPanel(PrintPanel panel) {
  print_panel() = panel ? std::move(panel) : PrintPanel(qt_print_panel);
}

// The info is taken by value because clamping rewrites its margins, and the caller still compares
// its own copy later. Clamping has to come before marginBox, which measures the room from those
// margins.
bool WexoExportRoads::pdfPrintPage(const std::string& pdf, WexoPrintInfo info, std::string* page) {
  clamp_margins_to_imageable(info);
  const std::array<double, 2> paper = orientedPaper(info, info.landscape);
  const WexoPrintRect box = marginBox(info);
  photodoc::PdfPageSheet sheet;
  sheet.paperWidth = paper[0];
  sheet.paperHeight = paper[1];
  sheet.boxX = box.x;
  sheet.boxY = box.y;
  sheet.boxWidth = box.width;
  sheet.boxHeight = box.height;
  return photodoc::fit_pdf_page_on_sheet(pdf, sheet, page);
}

// Returns true only when sendJob accepted the page. A missing text without a reason and a
// cancelled panel both end quietly with false; the other failures leave a line in the error window
// first.
bool WexoExportRoads::runPrintVector() {
  std::string failure;
  const std::optional<std::string> text = artwork_source()(manager_, &failure);
  if (!text) {
    if (!failure.empty()) print_failed(failure);
    return false;
  }
  std::string why;
  std::optional<skiabridge::WexoSkiaExport::Bytes> pdf;
  if (!text->empty()) {
    pdf = skiabridge::WexoSkiaExport::pdfDataForSVG(svgscene::strip_guides_layer(*text),
                                                    manager_.document().document_color_mode() == WexoColorMode::cmyk,
                                                    manager_.document().vector_base_dir(), &why);
  }
  if (!pdf) {
    print_failed("Native print rendering failed." + (why.empty() ? std::string() : " (" + why + ")"));
    return false;
  }
  const std::string bytes(pdf->begin(), pdf->end());
  // The page is made before the panel opens, so a PDF that cannot be
  // printed never asks for a printer.
  const WexoPrintInfo start = WexoPrintRoads::sharedPrintInfo();
  std::string page;
  if (!pdfPrintPage(bytes, start, &page)) {
    print_failed("Could not prepare the artwork for printing.");
    return false;
  }
  const std::optional<WexoPrintInfo> info = print_panel()(manager_, start);
  if (!info) return false;
  // The page made for the starting info is reused when the panel hands back an equal one. Any
  // difference, such as another paper, fits the same PDF bytes again, so the artwork is not
  // rendered twice.
  if (!(*info == start) && !pdfPrintPage(bytes, *info, &page)) {
    print_failed("Could not prepare the artwork for printing.");
    return false;
  }
  std::filesystem::path folder;
  std::string error;
  if (!platform::make_private_temp_dir("korvi-print", &folder, &error)) {
    print_failed("The page could not be spooled: " + error);
    return false;
  }
  const std::filesystem::path file = folder / "page.pdf";
  bool sent = false;
  if (!platform::write_file_atomically(file, page, &error)) {
    error = "The page could not be spooled: " + error;
  } else {
    const std::string title = manager_.document().xdoc() ? manager_.document().xdoc()->displayName()
                                                         : manager_.document().document_base_name();
    // The count is limited before it is narrowed to int: 0 becomes 1 and 5000 becomes 999, so a
    // huge 64-bit value cannot wrap.
    sent = WexoPrintRoads::sendJob(info->printerName, file, title,
                                   static_cast<int>(std::clamp<std::int64_t>(info->copies, 1, 999)),
                                   WexoPrintRoads::sheetOf(*info), &error);
  }
  // The folder goes whether or not the job was sent, so sendJob has to be finished with the file
  // when it returns. The separate error code keeps a failed removal from throwing or from
  // replacing the message reported below.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!sent) print_failed(error.empty() ? std::string("The page could not be printed.") : error);
  return sent;
}

// The replacement serves PDF export, printing and artworkText alike; an empty function restores
// the engine.
void WexoExportRoads::setArtworkText(ArtworkText source) {
  artwork_source() = source ? std::move(source) : WexoExportRoads::ArtworkText(engine_text);
}

// The operation is overwritten whatever the caller set, while the directory is replaced only when
// the document already has a file. For an unsaved document the request's own directory stands.
std::optional<std::filesystem::path> WexoExportRoads::exportPanel(WexoWindowSession& manager,
                                                                 WexoSavePanelRequest request) {
  Document* document = manager.document().xdoc().data();
  if (document == nullptr || !WexoSaveRoadUI::run_save_panel) return std::nullopt;
  request.operation = WexoSaveOperation::saveTo;
  if (!document->fileURL().empty()) request.directory = document->fileURL().parent_path();
  const std::optional<WexoSavePanelChoice> choice = WexoSaveRoadUI::run_save_panel(*document, request);
  if (!choice || choice->url.empty()) return std::nullopt;
  return choice->url;
}

std::optional<std::string> WexoExportRoads::artworkText(WexoWindowSession& manager, std::string* error) {
  return artwork_source()(manager, error);
}

// The menu uses the mere presence of a sentence as its enabled test, so an action missing from the
// table can be neither refused nor enabled through here.
std::optional<std::string> WexoExportRoads::refusal(std::string_view action) const {
  if (manager_.has_raster_document()) return std::nullopt;
  struct Gate {
    std::string_view action;
    const char* sentence;
  };
  static constexpr Gate kGates[] = {
      {"x_export_icon", "Icon export needs a raster document."},
      {"x_export_heics", "HEIF sequence export needs a raster document."},
      {"x_export_animation", "Animation export needs a raster document."},
      {"x_export_as", "Export As needs a raster document."},
  };
  for (const Gate& gate : kGates) {
    if (gate.action == action) return std::string(gate.sentence);
  }
  return std::nullopt;
}

void WexoExportRoads::refuse(std::string_view action) {
  if (const std::optional<std::string> sentence = refusal(action)) manager_.dialogs().present_error(*sentence);
}

bool WexoExportRoads::canExportPdf() const { return manager_.has_vector_document() && !manager_.has_raster_document(); }

// Posting lets the menu action finish before a modal panel opens. The session may close in
// between, in which case the lock fails and nothing happens.
void WexoExportRoads::exportPdf() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  platform::main_queue_post([weak] {
    const std::shared_ptr<WexoWindowSession> self = weak.lock();
    if (!self) return;
    if (const std::optional<std::string> sentence = self->roads().export_roads().runExportPdf())
      self->dialogs().present_error(*sentence);
  });
}

// There are three outcomes: no value with a sentence, bytes with the sentence left alone, and
// bytes with a sentence that is only a warning. Callers should test the returned value first, and
// must pass a non-null pointer, since it is written unchecked.
std::optional<std::string> WexoExportRoads::artworkPdf(std::string* sentence) {
  std::string failure;
  const std::optional<std::string> text = artwork_source()(manager_, &failure);
  if (!text) {
    *sentence = failure.empty() ? kNoArtwork : failure;
    return std::nullopt;
  }
  if (text->empty()) {
    *sentence = kNoArtwork;
    return std::nullopt;
  }
  const std::string art = svgscene::strip_guides_layer(*text);
  const bool cmyk = manager_.document().document_color_mode() == WexoColorMode::cmyk;
  std::string why;
  const std::optional<skiabridge::WexoSkiaExport::Bytes> pdf =
      skiabridge::WexoSkiaExport::pdfDataForSVG(art, cmyk, manager_.document().vector_base_dir(), &why);
  if (!pdf) {
    *sentence = kPdfFailed;
    // The renderer's reason goes to the log only; the user gets the fixed sentence.
    if (!why.empty()) utilities::QiroLogger::shared().warning("vector PDF export: " + why);
    return std::nullopt;
  }
  // A rewrite that gave up leaves the swatch colours RGB: the PDF is still
  // good, and the user is told once it is written.
  if (!why.empty()) {
    utilities::QiroLogger::shared().warning("vector PDF export: " + why);
    *sentence = why;
  }
  return std::string(pdf->begin(), pdf->end());
}

// A returned sentence does not always mean failure: it may also report a written file with a
// colour warning. No value covers both a clean export and a cancelled panel.
std::optional<std::string> WexoExportRoads::runExportPdf() {
  std::string sentence;
  const std::optional<std::string> pdf = artworkPdf(&sentence);
  if (!pdf) return sentence;
  Document* document = manager_.document().xdoc().data();
  if (document == nullptr || !WexoSaveRoadUI::run_save_panel) return std::nullopt;
  WexoSavePanelRequest request;
  request.operation = WexoSaveOperation::saveTo;
  request.name = manager_.document().document_base_name() + ".pdf";
  if (!document->fileURL().empty()) request.directory = document->fileURL().parent_path();
  request.types = {"com.adobe.pdf"};
  request.initialType = "com.adobe.pdf";
  request.message = "Export a vector PDF of the artwork";
  request.filter = "PDF (*.pdf)";
  const std::optional<WexoSavePanelChoice> choice = WexoSaveRoadUI::run_save_panel(*document, request);
  if (!choice || choice->url.empty()) return std::nullopt;
  std::filesystem::path url = choice->url;
  // A bare "poster" becomes "poster.pdf", while a name that already has an extension is kept as
  // typed.
  if (!url.has_extension()) url += ".pdf";
  std::string error;
  if (!platform::write_file_atomically(url, *pdf, &error, platform::kUserFileMode))
    return "The PDF could not be written to " + url.string() + ": " + error;
  utilities::QiroLogger::shared().debug("Exported vector PDF to " + url.string());
  // Reached only after the write succeeded, so a warning from artworkPdf is joined to the path, as
  // in "The PDF was exported to /art/a.pdf, but ...".
  if (!sentence.empty()) return "The PDF was exported to " + url.string() + ", but " + sentence + ".";
  return std::nullopt;
}

// Each entry pairs an action with its enabled test. Both find the session from the widget at call
// time rather than capturing one, so a single table can serve all windows.
WexoMenuRowCommands WexoExportRoads::menuCommands() {
  WexoMenuRowCommands t;
  // File ▸ Print of vector windows.
  t["printDocument:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                           if (WexoWindowSession* c = document_controller(w))
                             c->roads().export_roads().runPrintVector();
                         },
                         [](const auto&, QWidget* w) {
                           WexoWindowSession* c = document_controller(w);
                           return c && c->roads().export_roads().canExportPdf();
                         }};
  t["x_export_pdf"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                         if (WexoWindowSession* c = document_controller(w)) c->roads().export_roads().exportPdf();
                       },
                       [](const auto&, QWidget* w) {
                         WexoWindowSession* c = document_controller(w);
                         return c && c->roads().export_roads().canExportPdf();
                       }};
  // Export As, the icon, HEIF sequence and animation exports run in a
  // raster window; a vector window answers them with one sentence.
  for (const char* action : {"x_export_as", "x_export_icon", "x_export_heics", "x_export_animation"}) {
    // The list keeps views of its keys: the literal, not a copy.
    const std::string name = action;
    // The name is captured by value because the command outlives this pass of the loop.
    t[action] = {[name](WexoMenuBuilder&, const auto&, QWidget* w) {
                   if (WexoWindowSession* c = document_controller(w)) c->roads().export_roads().refuse(name);
                 },
                 [name](const auto&, QWidget* w) {
                   WexoWindowSession* c = document_controller(w);
                   return c && c->roads().export_roads().refusal(name).has_value();
                 }};
  }
  return t;
}

}  // namespace brenlow
