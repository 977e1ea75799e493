#include "Brenlow/doc-manager/WexoExportRoads.h"

#include <QMainWindow>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <utility>

#include "Brenlow/Document.h"
#include "Brenlow/WexoDocManager.h"
#include "Brenlow/WexoDocWindowController.h"
#include "Brenlow/WexoSaveRoadUI.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/WexoPrintRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "vector-engine/commands/guides.h"

namespace brenlow {

namespace {

constexpr const char* kNoArtwork = "There is no artwork to export.";
constexpr const char* kPdfFailed = "Native PDF export failed.";

std::optional<std::string> engine_text(WexoDocManager& manager, std::string* error) {
  if (!manager.has_vector_document()) return std::nullopt;
  std::optional<std::string> text;
  manager.native_engine().js_get_svg_string_block(
      [&](const std::optional<std::string>& value, const std::optional<std::string>& failure) {
        text = value;
        if (failure && error != nullptr) *error = *failure;
      });
  return text;
}

WexoExportRoads::ArtworkText& artwork_source() {
  static WexoExportRoads::ArtworkText source = engine_text;
  return source;
}

// QPrintDialog picks the printer and the paper; the printable part is the
// paper less the printer's margins.
std::optional<WexoPrintInfo> qt_print_panel(WexoDocManager& manager, const WexoPrintInfo& start) {
  QPrinter printer(QPrinter::HighResolution);
  if (!start.printerName.empty()) printer.setPrinterName(QString::fromStdString(start.printerName));
  printer.setPageSize(QPageSize(QSizeF(start.paperWidth, start.paperHeight), QPageSize::Point, QString(),
                                QPageSize::FuzzyMatch));
  printer.setDocName(QString::fromStdString(manager.document_base_name()));
  QPrintDialog dialog(&printer, manager.current_vc.data());
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  WexoPrintInfo info = start;
  info.printerName = printer.printerName().toStdString();
  const QPageLayout layout = printer.pageLayout();
  const QSizeF paper = layout.pageSize().size(QPageSize::Point);
  info.landscape = layout.orientation() == QPageLayout::Landscape;
  info.paperWidth = paper.width();
  info.paperHeight = paper.height();
  const QMarginsF margins = layout.margins(QPageLayout::Point);
  info.imageable = {margins.left(), margins.bottom(), paper.width() - margins.left() - margins.right(),
                    paper.height() - margins.top() - margins.bottom()};
  info.copies = std::max(1, printer.copyCount());
  return info;
}

WexoExportRoads::PrintPanel& print_panel() {
  static WexoExportRoads::PrintPanel panel = qt_print_panel;
  return panel;
}

void print_failed(const std::string& sentence) { WexoErrorWindow::report("Print: " + sentence); }

}  // namespace

void WexoExportRoads::setPrintPanel(PrintPanel panel) {
  print_panel() = panel ? std::move(panel) : PrintPanel(qt_print_panel);
}

bool WexoExportRoads::runPrintVector() {
  std::string failure;
  const std::optional<std::string> text = artwork_source()(manager_, &failure);
  if (!text) {
    if (!failure.empty()) print_failed(failure);
    return false;
  }
  if (text->empty()) {
    print_failed("Native print rendering failed.");
    return false;
  }
  const std::optional<WexoPrintInfo> info = print_panel()(manager_, WexoPrintRoads::sharedPrintInfo());
  if (!info) return false;
  const std::array<double, 2> paper = orientedPaper(*info, info->landscape);
  const WexoPrintRect box = orientedImageable(*info, info->landscape);
  svgexport::PdfSheet sheet;
  sheet.width = paper[0];
  sheet.height = paper[1];
  // The printable part never reaches past the sheet.
  sheet.box_x = std::clamp(box.x, 0.0, paper[0]);
  sheet.box_y = std::clamp(box.y, 0.0, paper[1]);
  sheet.box_width = std::clamp(box.width, 0.0, paper[0] - sheet.box_x);
  sheet.box_height = std::clamp(box.height, 0.0, paper[1] - sheet.box_y);
  std::string why;
  const std::optional<skiabridge::WexoSkiaExport::Bytes> pdf = skiabridge::WexoSkiaExport::pdfSheetForSVG(
      svgscene::strip_guides_layer(*text), manager_.document_color_mode == WexoColorMode::cmyk, sheet,
      manager_.vector_base_dir, &why);
  if (!pdf) {
    print_failed("Native print rendering failed." + (why.empty() ? std::string() : " (" + why + ")"));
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
  if (!platform::write_file_atomically(file, std::string_view(reinterpret_cast<const char*>(pdf->data()), pdf->size()),
                                       &error)) {
    error = "The page could not be spooled: " + error;
  } else {
    const std::string title = manager_.xdoc ? manager_.xdoc->displayName() : manager_.document_base_name();
    sent = WexoPrintRoads::sendJob(info->printerName, file, title,
                                   static_cast<int>(std::clamp<std::int64_t>(info->copies, 1, 999)), &error);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!sent) print_failed(error.empty() ? std::string("The page could not be printed.") : error);
  return sent;
}

void WexoExportRoads::setArtworkText(ArtworkText source) {
  artwork_source() = source ? std::move(source) : WexoExportRoads::ArtworkText(engine_text);
}

bool WexoExportRoads::canExportPdf() const { return manager_.has_vector_document() && !manager_.has_raster_document(); }

void WexoExportRoads::exportPdf() {
  std::weak_ptr<WexoDocManager> weak = manager_.weak_from_this();
  platform::main_queue_post([weak] {
    const std::shared_ptr<WexoDocManager> self = weak.lock();
    if (!self) return;
    if (const std::optional<std::string> sentence = self->export_roads().runExportPdf()) self->present_error(*sentence);
  });
}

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
  const bool cmyk = manager_.document_color_mode == WexoColorMode::cmyk;
  std::string why;
  const std::optional<skiabridge::WexoSkiaExport::Bytes> pdf =
      skiabridge::WexoSkiaExport::pdfDataForSVG(art, cmyk, manager_.vector_base_dir, &why);
  if (!pdf) {
    *sentence = kPdfFailed;
    if (!why.empty()) utilities::QiroLogger::shared().warning("vector PDF export: " + why);
    return std::nullopt;
  }
  // A rewrite that gave up leaves the swatch colours RGB: said once, the PDF
  // is still good.
  if (!why.empty()) utilities::QiroLogger::shared().warning("vector PDF export: " + why);
  return std::string(pdf->begin(), pdf->end());
}

std::optional<std::string> WexoExportRoads::runExportPdf() {
  std::string sentence;
  const std::optional<std::string> pdf = artworkPdf(&sentence);
  if (!pdf) return sentence;
  Document* document = manager_.xdoc.data();
  if (document == nullptr || !WexoSaveRoadUI::run_save_panel) return std::nullopt;
  WexoSavePanelRequest request;
  request.operation = WexoSaveOperation::saveTo;
  request.name = manager_.document_base_name() + ".pdf";
  if (!document->fileURL().empty()) request.directory = document->fileURL().parent_path();
  request.types = {"com.adobe.pdf"};
  request.initialType = "com.adobe.pdf";
  request.message = "Export a vector PDF of the artwork";
  request.filter = "PDF (*.pdf)";
  const std::optional<WexoSavePanelChoice> choice = WexoSaveRoadUI::run_save_panel(*document, request);
  if (!choice || choice->url.empty()) return std::nullopt;
  std::filesystem::path url = choice->url;
  if (!url.has_extension()) url += ".pdf";
  std::string error;
  if (!platform::write_file_atomically(url, *pdf, &error, 0644))
    return "The PDF could not be written to " + url.string() + ": " + error;
  utilities::QiroLogger::shared().debug("Exported vector PDF to " + url.string());
  return std::nullopt;
}

}  // namespace brenlow
