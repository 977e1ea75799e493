#include "Brenlow/doc-manager/WexoExportRoads.h"

#include <utility>

#include "Brenlow/Document.h"
#include "Brenlow/WexoDocManager.h"
#include "Brenlow/WexoSaveRoadUI.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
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

}  // namespace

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
