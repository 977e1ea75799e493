/*
 * Turns a vector window's artwork into PNG, TIFF, PSD and Illustrator files, and runs Create
 * Outlines. Each file road takes the engine's SVG text, strips the guides layer, renders the whole
 * file in memory and only then writes it, so a failed render leaves the target untouched. The
 * export commands run later from the main queue, ask for a place in a save panel and return a
 * sentence to show on failure. The save methods are handed a path and return an Outcome; their
 * static halves take a weak window and text already fetched.
 */
#include "Brenlow/doc-manager/WexoArtworkExportRoads.h"

#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QWidget>

#include <string_view>
#include <utility>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/doc-manager/WexoExportAccessories.h"
#include "Brenlow/doc-manager/WexoExportRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/export/source_svg_markers.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

namespace {

using skiabridge::WexoArtworkLayerRenderer;
using skiabridge::WexoSkiaExport;
using skiabridge::WexoTIFFLayerMode;
using Outcome = WexoArtworkExportRoads::Outcome;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kNoArtwork = "There is no artwork to export.";
constexpr const char* kNoEngine = "We cannot find the connected editor window (WK View)";
constexpr const char* kRasterFailed = "Native raster export failed.";
constexpr const char* kTiffRenderFailed = "Native TIFF rendering failed.";
// This sentence and the next promise an unchanged file, so they may be returned only before the
// write.
constexpr const char* kNotRasterized = "The document could not be rasterized, so the TIFF on disk is unchanged.";
constexpr const char* kWindowClosed = "The window was closed before its artwork arrived, so the file on disk is unchanged.";
constexpr const char* kAiFailed = "Could not render the artwork to a PDF-based Illustrator file.";
// Used when saving to a known path, where no panel asks for a resolution; the exports read theirs
// from the accessory's popup.
constexpr double kTiffSaveDpi = 225;

utilities::QiroLogger& log() { return utilities::QiroLogger::shared(); }

Outcome failed(std::string sentence) {
  Outcome outcome;
  outcome.error = std::move(sentence);
  return outcome;
}

// Leaves error unset, so a caller can tell the user's own cancel from a failure that needs a
// message.
Outcome cancelled() {
  Outcome outcome;
  outcome.cancelled = true;
  return outcome;
}

// The engine's document text; `error` stays none when there simply was none.
std::optional<std::string> artwork_text(WexoWindowSession& manager, std::optional<std::string>* error) {
  std::string failure;
  std::optional<std::string> text = WexoExportRoads::artworkText(manager, &failure);
  // Copied only when there is something to say. Callers use the unset state to choose between the
  // engine's sentence and their own.
  if (!failure.empty()) *error = failure;
  return text;
}

// Written whole or not at all: an earlier file at the place stays intact.
std::optional<std::string> write_bytes(const std::filesystem::path& url, std::string_view bytes, const char* what) {
  std::string error;
  // The result is inverted compared with the bool it wraps: an empty optional is success, and a
  // value is the sentence to show, such as "The PNG could not be written to /a/b.png: " followed
  // by the reason.
  if (platform::write_file_atomically(url, bytes, &error, platform::kUserFileMode)) return std::nullopt;
  return std::string("The ") + what + " could not be written to " + url.string() + ": " + error;
}

// Views the bytes as characters without copying them; the vector only has to live until this call
// returns.
std::optional<std::string> write_bytes(const std::filesystem::path& url, const Bytes& bytes, const char* what) {
  return write_bytes(url, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), what);
}

// The cast drops the fraction, so 225.0 reads "225 DPI"; to_string on the double itself would
// print "225.000000".
std::string dpi_text(double dpi) { return std::to_string(static_cast<long long>(dpi)) + " DPI"; }

int mode_number(WexoTIFFLayerMode mode) { return static_cast<int>(mode); }

// Whatever is neither perLayer nor perObject becomes flatten, and that includes cancelled. Callers
// must deal with a cancel before they convert.
WexoTIFFLayerMode layer_mode(WexoTiffLayersMode mode) {
  return mode == WexoTiffLayersMode::perLayer    ? WexoTIFFLayerMode::perLayer
         : mode == WexoTiffLayersMode::perObject ? WexoTIFFLayerMode::perObject
                                                 : WexoTIFFLayerMode::flatten;
}

// What the window knows that the render needs, read while it exists.
struct WindowFacts {
  // A copy, so the render can go on using it after the window's pointer has been released.
  std::string base_dir;
  bool cmyk = false;
};

// The window is held only while the facts are copied. An empty result means it has already closed.
std::optional<WindowFacts> facts_of(const std::weak_ptr<WexoWindowSession>& manager) {
  const std::shared_ptr<WexoWindowSession> window = manager.lock();
  if (!window) return std::nullopt;
  return WindowFacts{window->document().vector_base_dir(),
                     window->document().document_color_mode() == WexoColorMode::cmyk};
}

// For remarks about a file that was written, not for failures. The log gets the remark even when
// the window has closed and there is nowhere to present it.
void tell(const std::weak_ptr<WexoWindowSession>& manager, const std::string& notice) {
  if (notice.empty()) return;
  log().warning("artwork export: " + notice);
  if (const std::shared_ptr<WexoWindowSession> window = manager.lock()) window->dialogs().present_error(notice);
}

std::optional<WexoTIFFLayerMode> qt_ask_psd_layer_mode(QWidget* parent) {
  std::unique_ptr<QDialog> dialog = WexoExportAccessories::make_psd_layers_dialog(parent);
  // Blocks until the user answers. The dialog object must outlive this call, because the answer is
  // read from it afterwards.
  dialog->exec();
  const WexoTiffLayersMode answer = WexoExportAccessories::tiff_layers_answer(*dialog);
  // Caught before layer_mode, which would turn the cancel into a flattened export.
  if (answer == WexoTiffLayersMode::cancelled) return std::nullopt;
  return layer_mode(answer);
}

}  // namespace

// A replaceable question, with the Qt dialog as its default. The value is static, so a replacement
// applies to all windows until reset() is called.
std::function<std::optional<WexoTIFFLayerMode>(QWidget*)> WexoArtworkExportRoads::ask_psd_layer_mode =
    qt_ask_psd_layer_mode;

void WexoArtworkExportRoads::reset() { ask_psd_layer_mode = qt_ask_psd_layer_mode; }

// The common gate of exports, saves and Create Outlines: a window that has a raster document is
// refused even if it has a vector one too.
bool WexoArtworkExportRoads::canExport() const {
  return manager_.has_vector_document() && !manager_.has_raster_document();
}

// Returns at once and does the work on a later turn of the main queue. The closure captures the
// session weakly instead of this, so a window closed in between makes the command do nothing.
void WexoArtworkExportRoads::exportRaster(bool png) {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  platform::main_queue_post([weak, png] {
    const std::shared_ptr<WexoWindowSession> self = weak.lock();
    if (!self) return;
    // Success and a cancelled panel both come back empty, so only real failures are presented.
    if (const std::optional<std::string> sentence = self->roads().artwork_export_roads().runExportRaster(png))
      self->dialogs().present_error(*sentence);
  });
}

// Deferred like exportRaster, and for the same reason reaches this object again through the locked
// session.
void WexoArtworkExportRoads::exportPsd() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  platform::main_queue_post([weak] {
    const std::shared_ptr<WexoWindowSession> self = weak.lock();
    if (!self) return;
    if (const std::optional<std::string> sentence = self->roads().artwork_export_roads().runExportPsd())
      self->dialogs().present_error(*sentence);
  });
}

void WexoArtworkExportRoads::createOutlines() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // The returned bool is dropped here because runCreateOutlines presents its own message.
  platform::main_queue_post([weak] {
    if (const std::shared_ptr<WexoWindowSession> self = weak.lock())
      self->roads().artwork_export_roads().runCreateOutlines();
  });
}

std::optional<std::string> WexoArtworkExportRoads::runExportRaster(bool png) {
  if (!canExport()) return std::string(kNoArtwork);
  std::optional<std::string> engine_error;
  // The text is fetched before the panel opens. An empty document is thus reported without asking
  // for a place, and the file shows the artwork as it was at this moment.
  const std::optional<std::string> text = artwork_text(manager_, &engine_error);
  if (!text) return engine_error ? *engine_error : std::string(kNoArtwork);
  if (text->empty()) return std::string(kNoArtwork);
  // Guides sit in the document text as a layer of their own and would otherwise be drawn into the
  // picture.
  const std::string art = svgscene::strip_guides_layer(*text);

  // Both are declared outside the branches because the request holds only a raw pointer to the
  // view, and the popups are read after the panel has closed.
  WexoExportAccessories::DpiAccessory dpi_view;
  WexoExportAccessories::TiffAccessory tiff_view;
  WexoSavePanelRequest request;
  if (png) {
    dpi_view = WexoExportAccessories::dpi_accessory();
    request.accessory = dpi_view.view.get();
    request.types = {"public.png"};
    request.name = manager_.document().document_base_name() + ".png";
    request.message = "Export a PNG of the artwork";
    request.filter = "PNG (*.png)";
  } else {
    tiff_view = WexoExportAccessories::tiff_export_accessory();
    request.accessory = tiff_view.view.get();
    request.types = {"public.tiff"};
    request.name = manager_.document().document_base_name() + ".tiff";
    request.message = "Export a TIFF of the artwork";
    request.filter = "TIFF (*.tiff *.tif)";
  }
  request.initialType = request.types.front();
  std::optional<std::filesystem::path> url = WexoExportRoads::exportPanel(manager_, request);
  // A cancelled panel ends the export quietly.
  if (!url) return std::nullopt;
  // Added only when the name has no extension: "cat" becomes "cat.tiff", while "cat.tif" stays as
  // typed.
  if (!url->has_extension()) *url += png ? ".png" : ".tiff";
  const QComboBox* dpi_popup = png ? dpi_view.dpi : tiff_view.dpi;
  // Without a popup, index 1 picks the resolution.
  const double dpi = WexoExportAccessories::dpi_for_index(dpi_popup ? dpi_popup->currentIndex() : 1);
  const std::string& base = manager_.document().vector_base_dir();

  if (!png) {
    // Two steps: the popup's index becomes the accessory's mode, then the renderer's. A missing
    // popup counts as index 2.
    const WexoTIFFLayerMode mode =
        layer_mode(WexoExportAccessories::tiff_accessory_mode(tiff_view.layers ? tiff_view.layers->currentIndex() : 2));
    // A flattened TIFF skips this block and shares the plain render below with PNG.
    if (mode != WexoTIFFLayerMode::flatten) {
      std::string notice;
      if (const std::optional<Bytes> bytes = WexoArtworkLayerRenderer::assembleLayeredTIFF(art, mode, dpi, base, &notice)) {
        // A failed write ends the export here. The multi-page fallback is only for an assembly
        // that gave no bytes, since another layout would not help a place that cannot be written.
        if (std::optional<std::string> error = write_bytes(*url, *bytes, "TIFF")) return error;
        log().debug("Wexo-1743: exported PSD-layered TIFF (tag 37724, mode " + std::to_string(mode_number(mode)) +
                    ", " + dpi_text(dpi) + ") \u2192 " + url->string());
        tell(manager_.weak_session(), notice);
        return std::nullopt;
      }
      log().warning("Wexo-1743: PSD-layered assembly failed \u2014 falling back to multi-IFD pages");
      std::string error;
      // The second choice stores the layers as pages. Its own error is what the user sees if this
      // fails too; the notice of the first attempt is dropped.
      const std::optional<Bytes> pages = WexoArtworkLayerRenderer::assembleMultipageTIFF(art, mode, dpi, base, &error);
      if (!pages) return error;
      if (std::optional<std::string> failure = write_bytes(*url, *pages, "TIFF")) return failure;
      log().debug("Wexo-1743: exported layered TIFF (mode " + std::to_string(mode_number(mode)) + ", " +
                  dpi_text(dpi) + ") \u2192 " + url->string());
      return std::nullopt;
    }
  }
  // Reached by PNG and by flattened TIFF, with the same art, resolution and base folder.
  const std::optional<Bytes> bytes =
      png ? WexoSkiaExport::pngDataForSVG(art, dpi, base) : WexoSkiaExport::tiffDataForSVG(art, dpi, base);
  if (!bytes) return std::string(kRasterFailed);
  if (std::optional<std::string> error = write_bytes(*url, *bytes, png ? "PNG" : "TIFF")) return error;
  log().debug(std::string("exported ") + (png ? "PNG" : "TIFF") + " at " + dpi_text(dpi) + " \u2192 " + url->string());
  return std::nullopt;
}

// Unlike runExportRaster, this asks for the place and the layer mode first and fetches the text
// last, so the file shows the artwork as it is after both dialogs.
std::optional<std::string> WexoArtworkExportRoads::runExportPsd() {
  WexoSavePanelRequest request;
  request.types = {"com.adobe.photoshop-image"};
  request.initialType = request.types.front();
  request.name = manager_.document().document_base_name() + ".psd";
  request.message = "Export a PSD file of the artwork";
  request.filter = "Photoshop (*.psd)";
  std::optional<std::filesystem::path> url = WexoExportRoads::exportPanel(manager_, request);
  if (!url) return std::nullopt;
  if (!url->has_extension()) *url += ".psd";
  // Tested after the panel has closed, so it judges the window as it is then.
  if (!canExport()) return std::string(kNoEngine);
  // An empty function counts as a cancel, just like an empty answer from the dialog.
  const std::optional<WexoTIFFLayerMode> mode =
      ask_psd_layer_mode ? ask_psd_layer_mode(manager_.document().current_vc().data()) : std::nullopt;
  if (!mode) return std::nullopt;
  std::optional<std::string> engine_error;
  const std::optional<std::string> text = artwork_text(manager_, &engine_error);
  // The engine's error is handed on unchecked because the callee looks at it before the text.
  return exportArtworkAsPSD(manager_.weak_session(), text, engine_error, *mode, *url).error;
}

Outcome WexoArtworkExportRoads::exportArtworkAsPSD(const std::weak_ptr<WexoWindowSession>& manager,
                                                   const std::optional<std::string>& text,
                                                   const std::optional<std::string>& error, WexoTIFFLayerMode mode,
                                                   const std::filesystem::path& url) {
  // Comes first because a failed fetch also leaves the text empty, and the check below would then
  // hide the engine's reason behind a general sentence.
  if (error) return failed(*error);
  const std::optional<WindowFacts> facts = facts_of(manager);
  // A closed window, a missing text and an empty text share one sentence here.
  if (!facts || !text || text->empty()) return failed(kNoArtwork);
  std::string why;
  std::string notice;
  // Two separate messages: why explains a missing result, while notice remarks on a file that was
  // built.
  const std::optional<Bytes> psd = WexoArtworkLayerRenderer::buildArtworkPSD(svgscene::strip_guides_layer(*text), mode,
                                                                            72, facts->base_dir, &why, &notice);
  if (!psd) return failed(why);
  if (std::optional<std::string> failure = write_bytes(url, *psd, "PSD")) return failed(*failure);
  log().debug("exported artwork PSD (mode " + std::to_string(mode_number(mode)) + ") \u2192 " + url.string());
  // Told after the write, so the remark appears only when the file is in place.
  tell(manager, notice);
  return {};
}

// Asks for the layer mode before touching the engine, then sends flatten to one static save and
// the two layered modes to the other.
Outcome WexoArtworkExportRoads::saveTiff(const std::filesystem::path& url) {
  const WexoTiffLayersMode answer =
      WexoExportAccessories::ask_tiff_layers_mode
          ? WexoExportAccessories::ask_tiff_layers_mode(manager_.document().current_vc().data())
          : WexoTiffLayersMode::cancelled;
  // Must stay ahead of layer_mode, which would read a cancel as flatten and let the save overwrite
  // the file.
  if (answer == WexoTiffLayersMode::cancelled) return cancelled();
  if (!canExport()) return failed(kNoEngine);
  std::optional<std::string> engine_error;
  const std::optional<std::string> text = artwork_text(manager_, &engine_error);
  const WexoTIFFLayerMode mode = layer_mode(answer);
  if (mode == WexoTIFFLayerMode::flatten)
    return flattenedTiffSave(manager_.weak_session(), text, engine_error, kTiffSaveDpi, url);
  return layeredTiffSave(manager_.weak_session(), text, engine_error, mode, kTiffSaveDpi, url);
}

// Tries a TIFF with one layer per object first, despite the name, and falls back to a flat raster
// only if that assembly gives nothing.
Outcome WexoArtworkExportRoads::flattenedTiffSave(const std::weak_ptr<WexoWindowSession>& manager,
                                                  const std::optional<std::string>& text,
                                                  const std::optional<std::string>& error, double dpi,
                                                  const std::filesystem::path& url) {
  if (error) return failed(*error);
  // Read before the render, so a closed window is noticed while the file on disk is still
  // untouched.
  const std::optional<WindowFacts> facts = facts_of(manager);
  if (!facts) return failed(kWindowClosed);
  if (!text || text->empty()) return failed(kNotRasterized);
  const std::string art = svgscene::strip_guides_layer(*text);
  std::string notice;
  std::optional<Bytes> bytes =
      WexoArtworkLayerRenderer::assembleLayeredTIFF(art, WexoTIFFLayerMode::perObject, dpi, facts->base_dir, &notice);
  std::string kind = "PSD-layered per object in tag 37724";
  if (!bytes) {
    log().warning("Wexo-1760: PSD-layered in-place TIFF assembly failed \u2014 falling back to flat raster");
    bytes = WexoSkiaExport::tiffDataForSVG(art, dpi, facts->base_dir);
    if (!bytes) return failed(kTiffRenderFailed);
    kind = "flat";
    // The remark belonged to the layered attempt and would be wrong about the flat file that is
    // written instead.
    notice.clear();
  }
  // Embeds the full text, not art: the guides left out of the picture stay in the embedded source.
  // This has to happen before the write, since both go into one file.
  const Bytes file = svgexport::embedSourceSVGMarkers(*text, std::move(*bytes));
  if (std::optional<std::string> failure = write_bytes(url, file, "TIFF")) return failed(*failure);
  log().debug("Wexo-1563/1760: rewrote TIFF (" + kind + ", " + dpi_text(dpi) + ", embedded SVG) \u2192 " + url.string());
  tell(manager, notice);
  return {};
}

// Takes the PSD-layered form if it can be assembled and the multi-page form otherwise; both carry
// the embedded source.
Outcome WexoArtworkExportRoads::layeredTiffSave(const std::weak_ptr<WexoWindowSession>& manager,
                                                const std::optional<std::string>& text,
                                                const std::optional<std::string>& error, WexoTIFFLayerMode mode,
                                                double dpi, const std::filesystem::path& url) {
  if (error) return failed(*error);
  const std::optional<WindowFacts> facts = facts_of(manager);
  if (!facts) return failed(kWindowClosed);
  if (!text || text->empty()) return failed(kNoArtwork);
  const std::string art = svgscene::strip_guides_layer(*text);
  // saveTiff does not send flatten here. A direct call with it goes straight to the multi-page
  // assembly.
  if (mode != WexoTIFFLayerMode::flatten) {
    std::string notice;
    if (std::optional<Bytes> bytes = WexoArtworkLayerRenderer::assembleLayeredTIFF(art, mode, dpi, facts->base_dir, &notice)) {
      const Bytes file = svgexport::embedSourceSVGMarkers(*text, std::move(*bytes));
      // Returns instead of falling through, so a write error does not start a second render for
      // the same path.
      if (std::optional<std::string> failure = write_bytes(url, file, "TIFF")) return failed(*failure);
      log().debug("layered TIFF: wrote PSD-layered file (tag 37724 + embedded SVG, mode " +
                  std::to_string(mode_number(mode)) + ", " + dpi_text(dpi) + ") at " + url.string());
      tell(manager, notice);
      return {};
    }
    log().warning("layered TIFF: PSD-layered assembly failed \u2014 falling back to multi-IFD pages");
  }
  std::string why;
  // Filled by the assembler and used only in the log line below.
  std::int32_t pages = 0;
  std::optional<Bytes> bytes = WexoArtworkLayerRenderer::assembleMultipageTIFF(art, mode, dpi, facts->base_dir, &why, &pages);
  if (!bytes) return failed(why);
  // As in the layered branch, the unstripped text is embedded, so guides are kept in the source.
  const Bytes file = svgexport::embedSourceSVGMarkers(*text, std::move(*bytes));
  if (std::optional<std::string> failure = write_bytes(url, file, "TIFF")) return failed(*failure);
  log().debug("Wexo-1559: wrote layered TIFF (" + std::to_string(pages) + " pages + embedded SVG, mode " +
              std::to_string(mode_number(mode)) + ", " + dpi_text(dpi) + ") at " + url.string());
  return {};
}

// Does the part that needs a live window, namely the text and the colour mode, and leaves
// rendering and writing to illustratorSave.
Outcome WexoArtworkExportRoads::saveIllustrator(const std::filesystem::path& url) {
  if (!canExport()) return failed(kNoEngine);
  std::optional<std::string> engine_error;
  const std::optional<std::string> text = artwork_text(manager_, &engine_error);
  return illustratorSave(manager_.weak_session(), text, engine_error,
                         manager_.document().document_color_mode() == WexoColorMode::cmyk, url);
}

Outcome WexoArtworkExportRoads::illustratorSave(const std::weak_ptr<WexoWindowSession>& manager,
                                                const std::optional<std::string>& text,
                                                const std::optional<std::string>& error, bool cmyk,
                                                const std::filesystem::path& url) {
  if (error) return failed(*error);
  const std::optional<WindowFacts> facts = facts_of(manager);
  if (!facts) return failed(kWindowClosed);
  if (!text || text->empty()) return failed(kNoArtwork);
  // The colour mode comes in as a parameter; only the base folder is taken from the window here.
  const std::optional<Bytes> pdf =
      WexoSkiaExport::pdfDataForSVG(svgscene::strip_guides_layer(*text), cmyk, facts->base_dir);
  if (!pdf) return failed(kAiFailed);
  // Joins the full document text with the PDF bytes, so guides missing from the rendered page are
  // still in the text. The view borrows from pdf, which lives to the end of the method.
  const std::string file =
      svgexport::ai_file_data(*text, std::string_view(reinterpret_cast<const char*>(pdf->data()), pdf->size()));
  if (std::optional<std::string> failure = write_bytes(url, file, "Illustrator file")) return failed(*failure);
  log().debug("Saved Illustrator (.ai, PDF-based) to " + url.string());
  return {};
}

// Returns true only if something was converted; each false has already been explained to the user,
// so callers need no message of their own.
bool WexoArtworkExportRoads::runCreateOutlines() {
  constexpr const char* kNothing = "Create Outlines: nothing to convert \u2014 select a text object.";
  if (!canExport()) {
    manager_.dialogs().present_error(kNothing);
    return false;
  }
  const std::int64_t made = manager_.vector().native_engine().js_create_outlines_a();
  // The engine answers with a count, and zero means the selection held nothing it could convert.
  if (made == 0) {
    manager_.dialogs().present_error(kNothing);
    return false;
  }
  return true;
}

WexoMenuRowCommands WexoArtworkExportRoads::menuCommands() {
  WexoMenuRowCommands t;
  // A vector window's artwork exports; a raster window's copies answer the
  // same rows.
  static constexpr std::pair<const char*, void (*)(WexoArtworkExportRoads&)> kImageExports[] = {
      {"x_export_png", [](WexoArtworkExportRoads& r) { r.exportRaster(true); }},
      {"x_export_tiff", [](WexoArtworkExportRoads& r) { r.exportRaster(false); }},
      {"x_export_psd", [](WexoArtworkExportRoads& r) { r.exportPsd(); }},
  };
  for (const auto& [action, run] : kImageExports) {
    // A plain copy of the function pointer, because a lambda cannot capture a structured binding
    // before C++20. Capturing by value also lets the command outlive this loop.
    auto* export_one = run;
    t[action] = {[export_one](WexoMenuBuilder&, const auto&, QWidget* w) {
                   if (WexoWindowSession* c = document_controller(w)) export_one(c->roads().artwork_export_roads());
                 },
                 menu_row_always, nullptr,
                 [](QWidget* w) {
                   // The row itself is not greyed out by this table, as menu_row_always is its
                   // enabled test. This check limits the command to vector windows and leaves the
                   // row to the raster copies otherwise.
                   WexoWindowSession* c = document_controller(w);
                   return c && c->roads().artwork_export_roads().canExport();
                 }};
  }
  // Type ▸ Create Outlines: enabled while the selection holds text.
  t["x_create_outlines"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                              if (WexoWindowSession* c = document_controller(w))
                                c->roads().artwork_export_roads().createOutlines();
                            },
                            [](const auto&, QWidget* w) {
                              // Tests the window before the selection, so tools() is not asked
                              // when there is no window or no exportable artwork.
                              WexoWindowSession* c = document_controller(w);
                              return c && c->roads().artwork_export_roads().canExport() &&
                                     c->tools().selection_includes_text();
                            }};
  return t;
}

}  // namespace brenlow
