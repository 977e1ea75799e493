/*
 * Gathers the state of the open raster document into one WexoDocState, creates new raster
 * documents and refreshes the status text in the bottom panel. doc_state keeps one snapshot per
 * input event on the main thread, while build_doc_state reads the model afresh.
 * boot_new_divuz_document chooses the settings and passes them to create_new_divuz_document, which
 * tries a fixed small document when the requested one fails. The status text takes its dimensions
 * from doc_state.
 */
#include "Brenlow/WexoDocManager.h"

#include <QThread>
#include <QCoreApplication>

#include "Brenlow/Document.h"
#include "Brenlow/WexoDocWindowController.h"
#include "Brenlow/WexoNewDocumentController.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {

namespace {

// Also false while no application object exists, in which case doc_state builds without its memo.
bool on_main_thread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A layer with a non-empty filter list counts as having effects even when all the styles tested
// here are off.
bool has_effects(const photodoc::Layer& layer) {
  return layer.dropShadow.on || layer.outerGlow.on || layer.stroke.on || layer.innerShadow.on ||
         layer.innerGlow.on || layer.bevel.on || layer.satin.on || layer.colorOverlay.on ||
         layer.gradientOverlay.on || !layer.filters.empty();
}

}  // namespace

WexoDocState WexoDocManager::doc_state() {
  const std::uint64_t event = WexoInputEvent::current();
  // The memo has no lock, so calls from other threads must not touch it. Event number 0 gives
  // nothing to tie a snapshot to, so those calls build a fresh one as well.
  if (!on_main_thread() || event == 0) return build_doc_state();
  // Within one event a filled memo is returned without looking at the model again. A new event
  // number makes it stale.
  if (doc_state_memo_ && doc_state_memo_event_ == event) return *doc_state_memo_;
  doc_state_memo_ = build_doc_state();
  doc_state_memo_event_ = event;
  return *doc_state_memo_;
}

WexoDocState WexoDocManager::build_doc_state() const {
  if (!divuz_model || !divuz_model->hasDocument()) return WexoDocState::empty();
  const skiabridge::WexoDivuzModel& model = *divuz_model;
  photodoc::DivuzDocument& doc = *model.divuzDocument();
  WexoDocState s;
  s.mode = static_cast<photodoc::Mode>(model.mode());
  s.rows = model.rows();
  s.cols = model.cols();
  s.dpi = model.dpi();
  s.hasSelection = model.hasSelection();
  s.isWholeImageSelection = model.isWholeImageSelection();
  s.canReselect = !doc.last_selection.bounds.empty();
  // A selection that carries no mask is described by its bounds alone and counts as a rectangle.
  s.isRectSelection = s.hasSelection && !doc.selection.mask.has_value();
  s.layerKind = model.activeLayerKind();
  s.layerCount = model.layerCount();
  s.visibleLayerCount = model.visibleLayerCount();
  s.channelCount = model.channelCount();
  s.alphaChannelCount = model.alphaChannelCount();
  s.hasLayerMask = model.activeLayerHasMask();
  s.hasPaths = !doc.paths_svg.empty();
  s.canUndo = model.canUndo();
  s.canRedo = model.canRedo();
  s.isProcessing = divuz_is_processing;
  s.isDivuz = true;
  s.hasLastFilter = !model.lastFilterId().empty();
  s.isChannelTarget = model.activePaintTarget() != 0;
  s.isBackgroundLayer = model.activeLayerIsBackground();
  s.activeLayerId = doc.active_layer;
  // Without an active layer the fields set in this block keep their defaults.
  if (photodoc::Layer* active = model.activeLayer()) {
    s.hasVectorMask = active->vectorMaskPathId.has_value();
    s.vectorMaskEnabled = active->vectorMaskEnabled;
    s.activeLayerClipped = active->clipToBelow;
    s.activeLayerHasEffects = has_effects(*active);
    // The kind is tested first because the static cast is valid only for a pixel layer.
    if (active->is_pixel()) {
      const auto* pixels = static_cast<const photodoc::PixelLayer*>(active);
      s.activeLayerHasTransparency = pixels->alpha.has_value();
    }
    // The index counts within the list that holds the layer, so "below" means the previous entry
    // of that same list. A layer at index 2 looks at index 1, and one at index 0 reports no layer
    // below.
    photodoc::LayerStack::Location at = doc.layers.locate(active->id);
    if (at && at.index > 0) {
      s.hasLayerBelow = true;
      s.layerBelowIsPixel = (*at.list)[static_cast<std::size_t>(at.index - 1)]->is_pixel();
    }
  }
  s.selectedLayerCount = snapshot_selected_layer_count(0, s.layerCount);
  s.bitDepth = doc.depth;
  // The loop does not leave out this document, so the count is meant to include it: one other open
  // grayscale document with the same rows and columns gives 2.
  if (s.mode == photodoc::Mode::Grayscale) {
    if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
      for (Document* other : documents->documents()) {
        WexoDocManager* controller = other ? other->doc_gui.get() : nullptr;
        if (!controller || !controller->divuz_model || !controller->divuz_model->hasDocument()) continue;
        const skiabridge::WexoDivuzModel& m = *controller->divuz_model;
        if (m.mode() == 1 && m.rows() == s.rows && m.cols() == s.cols) ++s.sameSizeGrayDocumentCount;
      }
    }
    // A grayscale document counts at least itself, also when there is no document controller or no
    // listed document matched.
    if (s.sameSizeGrayDocumentCount == 0) s.sameSizeGrayDocumentCount = 1;
  }
  return s;
}

}  // namespace brenlow

namespace brenlow {

void WexoDocManager::boot_new_divuz_document() {
  if (has_raster_document()) return;
  const std::optional<WexoNewDocModel>& pending = pending_new_document();
  if (pending && pending->isDivuz) {
    create_new_divuz_document(*take_pending_new_document());
    return;
  }
  // Existing SVG content means the window already has a vector document, so no raster one is made
  // beside it.
  if ((xdoc && !xdoc->svg_string.empty()) || native_boot_svg) return;
  // A pending record for a vector document belongs to the vector seeding.
  if (pending) return;
  // Reached only with no raster document, no SVG content and no pending record of either kind.
  WexoNewDocModel settings = new_divuz_settings_from_defaults("");
  platform::log(platform::LogLevel::Warn, "",
                "divuz new document: no raster settings were pending — creating the pixel document from the last "
                "New Document settings (" +
                    std::to_string(settings.pixelWidth) + "×" + std::to_string(settings.pixelHeight) + " @ " +
                    platform::format_shortest(settings.resolution) + " ppi)");
  create_new_divuz_document(settings);
}

bool WexoDocManager::create_new_divuz_document(const WexoNewDocModel& settings) {
  skiabridge::WexoDivuzModel& model = ensure_divuz_model();
  // The background is the panel's stroke colour if that normalizes to a hex colour, then the
  // session background, then white.
  std::optional<std::string> background = normalized_hex_color(svg_info_panel_sui_vm->strokeHex());
  if (!background) background = divuz_session_background();
  const std::uint32_t rgb = hex_to_rgb_default_white(background.value_or("#ffffff"));
  std::string error;
  bool made = model.newDocumentWithWidth(settings.pixelWidth, settings.pixelHeight, settings.resolution,
                                         settings.divuzMode, settings.contents, rgb, &error);
  if (!made) {
    platform::log(platform::LogLevel::Err, "", "divuz new document failed: " + (error.empty() ? "?" : error));
    WexoErrorWindow::report("New Document: " + (error.empty() ? std::string("could not create the raster document")
                                                               : error));
    // Cleared so that a failed fallback does not log the first attempt's message as its own.
    error.clear();
    // The fallback ignores the requested settings and the chosen background. If it succeeds the
    // method still returns true, so true means that a document exists, not that it has the
    // requested size.
    made = model.newDocumentWithWidth(800, 600, 72, 3, 0, 0xFFFFFF, &error);
    if (!made) {
      platform::log(platform::LogLevel::Err, "",
                    "divuz new document fallback failed: " + (error.empty() ? "?" : error));
      return false;
    }
  }
  platform::log(platform::LogLevel::Debug, "", "divuz new document: " + model.summary());
  return true;
}

void WexoDocManager::divuz_status_text() {
  // Stays empty without a raster document, which clears a status left in the panel.
  std::optional<WexoDivuzStatus> status;
  if (has_raster_document()) {
    status = WexoDivuzStatus{memory_size_text(divuz_model->flatBytes()) + "/" +
                                 memory_size_text(divuz_model->layeredBytes()),
                             divuz_model->titleProfileName(), doc_state().dimensions_text()};
  }
  // The value is set only when it differs, so repeated calls with the same figures leave the panel
  // alone.
  if (svg_bottom_panel_sui_vm->svg_divuz_status() != status) svg_bottom_panel_sui_vm->svg_divuz_status.set(status);
}

}  // namespace brenlow
