/*
 * Gives a window's vector master its content, either from text handed in or from one page of a
 * pending PDF. Both routes end in seed, which settles the text and the document's colour mode,
 * boots the engine's master, then updates the models, canvas size and boot text that depend on it.
 * The PDF route first turns the page into SVG through callbacks, trying vectors and then a
 * picture, and holds the window only weakly meanwhile.
 */
#include "Brenlow/doc-manager/WexoMasterSeeding.h"

#include <QMainWindow>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/dialogs/pdf_page_prompts.h"
#include "Brenlow/models/engine/WexoPDFVectorImporter.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/export/pdf_cmyk_rewrite.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

std::string WexoMasterSeeding::blank_page(long width, long height) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  return "<svg width=\"" + w + "\" height=\"" + h +
         "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"https://korvi.org/ns/se\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n <g class=\"layer\">\n  <title>Layer 1</title>\n </g>\n</svg>\n";
}

WexoColorMode WexoMasterSeeding::colour_mode_of(std::string_view svg) {
  // Without a say of its own, a document is CMYK when its drawing uses CMYK
  // swatches.
  const auto by_swatches = [svg] {
    // Any CMYK plate found in the drawing decides for CMYK; none at all means RGB.
    return svgexport::cmyk_plates(std::string(svg)).empty() ? WexoColorMode::rgb : WexoColorMode::cmyk;
  };
  constexpr std::string_view key = "data-wexo-color-mode";
  const std::size_t at = svg.find(key);
  if (at == std::string_view::npos) return by_swatches();
  // Steps over spaces and equals signs to the opening quote, so data-wexo-color-mode = 'CMYK'
  // yields CMYK, which is lowercased and matches. A missing quote on either side falls back to the
  // swatches.
  std::size_t p = at + key.size();
  while (p < svg.size() && (svg[p] == ' ' || svg[p] == '=')) ++p;
  if (p >= svg.size() || (svg[p] != '"' && svg[p] != '\'')) return by_swatches();
  const char quote = svg[p++];
  const std::size_t end = svg.find(quote, p);
  if (end == std::string_view::npos) return by_swatches();
  std::string value(svg.substr(p, end - p));
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes of
  // non-ASCII text can be.
  std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
  if (value == "cmyk") return WexoColorMode::cmyk;
  if (value == "rgb") return WexoColorMode::rgb;
  // An unknown value, such as "lab", counts as no say at all.
  return by_swatches();
}

void WexoMasterSeeding::seed(std::string_view given, bool force_colour_mode, bool reboot) {
  WexoSkiaEngine& engine = manager_.vector().native_engine();
  // Returning here also leaves a pending New Document record untaken. A reboot that brings text
  // still replaces the master.
  if (reboot && given.empty() && engine.native_model->hasMaster()) {
    utilities::WexoDebugLog::log("doc", "skipped empty re-boot — master already seeded (Wexo-1549)");
    return;
  }
  std::string text(given);
  if (text.empty()) {
    // Used when no record is pending; the document then keeps its present colour mode, which is
    // pushed to the master below.
    long width = 612, height = 792;
    if (std::optional<WexoNewDocModel> record = take_pending_new_document()) {
      manager_.document().set_document_color_mode(record->colorMode);
      // Each side is judged alone: NaN, infinity or a value below 1 keeps that side's default, and
      // fractions are cut, so 595.9 becomes 595.
      if (std::isfinite(record->pageWidth) && record->pageWidth >= 1) width = static_cast<long>(record->pageWidth);
      if (std::isfinite(record->pageHeight) && record->pageHeight >= 1) {
        height = static_cast<long>(record->pageHeight);
      }
    }
    text = blank_page(width, height);
  } else {
    manager_.document().set_document_color_mode(colour_mode_of(text));
  }
  engine.bootMaster(text);
  manager_.bind_master_models();
  // Read back from the engine after booting, so a given text's size reaches the panel too. A size
  // that isn't positive leaves the panel as it was.
  const auto [w, h] = engine.masterDocumentSize();
  if (w > 0 && h > 0) manager_.palettes().svg_bottom_panel_sui_vm()->svg_canvas_size.set(WexoSize{w, h});
  // A given text that isn't forced leaves the master's colour mode as booted.
  if (given.empty() || force_colour_mode) {
    engine.native_model->masterSetColorMode(manager_.document().document_color_mode() == WexoColorMode::rgb ? "rgb"
                                                                                                            : "cmyk");
  }
  // The boot text is kept only while the document has no text of its own; otherwise it is cleared.
  const bool document_has_text = manager_.document().xdoc() && !manager_.document().xdoc()->svg_string.empty();
  manager_.document().set_native_boot_svg(document_has_text ? std::nullopt : std::optional<std::string>(text));
}

namespace {

// Seeds the master with an imported page and shows it.
void apply_imported_page(WexoDocManager& manager, const std::string& svg) {
  // Forced, so the mode worked out from the imported SVG also reaches the master.
  WexoMasterSeeding(manager).seed(svg, true, false);
  if (auto* view = manager.canvas()) {
    view->setMasterModel(manager.vector().skia_model());
    view->bindMasterScene();
  }
  if (manager.document().xdoc()) manager.document().xdoc()->mark_edited();
}

}  // namespace

bool WexoMasterSeeding::seed_from_pending_pdf(std::function<void()> then) {
  if (!manager_.document().pending_pdf().data) return false;
  // One copy of the bytes serves the picker, the conversion and its fallback.
  std::shared_ptr<const std::string> pdf = std::move(manager_.document().pending_pdf().data);
  // Emptying the slot and putting the page back to 1 makes the request one-time: a second call
  // finds no data and returns false.
  manager_.document().pending_pdf().data.reset();
  const std::int64_t preset = manager_.document().pending_pdf().page;
  manager_.document().pending_pdf().page = 1;
  // Clamping before the narrowing keeps the sign and stops wrapping: 5000000000 becomes
  // 2147483647, and a negative page stays negative, so it still asks for the picker.
  const std::int32_t page =
      pdfImportPageNumber(pdf, static_cast<std::int32_t>(std::clamp<std::int64_t>(preset, INT32_MIN, INT32_MAX)),
                          manager_.document().current_vc());
  std::weak_ptr<WexoDocManager> weak = manager_.weak_from_this();
  WexoPDFVectorImporter::importPage(pdf, page, [weak, pdf, page, then](std::optional<std::string> svg) mutable {
    std::shared_ptr<WexoDocManager> self = weak.lock();
    // With the window gone, nothing is seeded and `then` is not called.
    if (!self) return;
    if (svg) {
      apply_imported_page(*self, *svg);
      if (then) then();
      return;
    }
    // The vector attempt gave nothing, so this callback is done with the bytes and hands them on;
    // that move is why the lambda is mutable.
    WexoPDFVectorImporter::importPageImage(std::move(pdf), page, [weak, then](std::optional<std::string> image) {
      std::shared_ptr<WexoDocManager> self = weak.lock();
      if (!self) return;
      if (image) {
        utilities::QiroLogger::shared().warning(
            "native PDF import: vector reconstruction unavailable for this page — imported as a rasterized image "
            "instead (fallback, Wexo-1136)");
        apply_imported_page(*self, *image);
      } else {
        showCouldNotOpenAlert(self->document().current_vc());
      }
      // Reached after the alert as well, so `then` can't take its call as proof of a seeded page.
      if (then) then();
    });
  });
  // True says only that a pending PDF was taken, not that its import succeeded.
  return true;
}

}  // namespace brenlow
