/*
 * Reads one window's raster session into a flat WexoDocState value that menu rows can be enabled
 * from. current() hands out a stored copy while the input event number stays the same and
 * otherwise calls build(), which reads everything afresh and stores nothing itself. The gray
 * document count also looks through the other open documents, so the event number limits how long
 * such outside facts are kept.
 */
#include "Brenlow/doc-manager/WexoDocStateMemo.h"

#include <QCoreApplication>
#include <QThread>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {

namespace {

bool on_main_thread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Any enabled style or a non-empty filter list counts; a style that is set up but switched off
// does not.
bool has_effects(const photodoc::Layer& layer) {
  return layer.dropShadow.on || layer.outerGlow.on || layer.stroke.on || layer.innerShadow.on ||
         layer.innerGlow.on || layer.bevel.on || layer.satin.on || layer.colorOverlay.on ||
         layer.gradientOverlay.on || !layer.filters.empty();
}

}  // namespace

WexoDocState WexoDocStateMemo::current() {
  const std::uint64_t event = WexoInputEvent::current();
  // Without an event number there is nothing to tell an old memo by, and off the main thread memo_
  // must not be touched because nothing locks it, so both cases build without storing.
  if (!on_main_thread() || event == 0) return build();
  // Both tests are needed: forget() empties memo_ but leaves memoEvent_ as it was, so the number
  // alone could match with no value stored.
  if (memo_ && memoEvent_ == event) return *memo_;
  memo_ = build();
  memoEvent_ = event;
  return *memo_;
}

WexoDocState WexoDocStateMemo::build() const {
  // The dereferences below rely on this check: a session can exist without holding a document, and
  // both cases give the empty state.
  if (!manager_.raster().divuz_model() || !manager_.raster().divuz_model()->hasDocument()) return WexoDocState::empty();
  const skiabridge::RasterSession& model = *manager_.raster().divuz_model();
  photodoc::DivuzDocument& doc = *model.divuzDocument();
  WexoDocState s;
  s.mode = static_cast<photodoc::Mode>(model.mode());
  s.rows = model.rows();
  s.cols = model.cols();
  s.dpi = model.dpi();
  s.hasSelection = model.selection().hasSelection();
  s.isWholeImageSelection = model.selection().isWholeImageSelection();
  s.canReselect = !doc.last_selection.bounds.empty();
  s.isRectSelection = s.hasSelection && !doc.selection.mask.has_value();
  s.layerKind = model.activeLayerKind();
  s.layerCount = model.layerCount();
  s.visibleLayerCount = model.visibleLayerCount();
  s.channelCount = model.channelCount();
  s.alphaChannelCount = model.alphaChannelCount();
  s.hasLayerMask = model.activeLayerHasMask();
  s.hasPaths = !doc.paths_svg.empty();
  if (s.hasPaths) {
    for (const skiabridge::WexoDivuzPathInfo& path : model.pathsJob().list()) s.hasWorkPath = s.hasWorkPath || path.isWorkPath;
  }
  s.hasLayerStyleClipboard = WexoLayerStyleCommands::hasLayerStyleClipboard();
  s.canUndo = model.canUndo();
  s.canRedo = model.canRedo();
  s.isProcessing = manager_.dialogs().previews().divuz_is_processing;
  s.isDivuz = true;
  s.hasLastFilter = !model.filters().lastFilterId().empty();
  s.isChannelTarget = model.channelsAndMasks().activePaintTarget() != 0;
  s.isBackgroundLayer = model.activeLayerIsBackground();
  s.activeLayerId = doc.active_layer;
  if (photodoc::Layer* active = model.activeLayer()) {
    s.hasVectorMask = active->vectorMaskPathId.has_value();
    s.vectorMaskEnabled = active->vectorMaskEnabled;
    s.activeLayerClipped = active->clipToBelow;
    s.activeLayerHasEffects = has_effects(*active);
    if (active->is_pixel()) {
      const auto* pixels = static_cast<const photodoc::PixelLayer*>(active);
      s.activeLayerHasTransparency = pixels->alpha.has_value();
    }
    photodoc::LayerStack::Location at = doc.layers.locate(active->id);
    // The index counts within the list that holds the layer, so index 0 has nothing below it and
    // index 2 looks at index 1.
    if (at && at.index > 0) {
      s.hasLayerBelow = true;
      s.layerBelowIsPixel = (*at.list)[static_cast<std::size_t>(at.index - 1)]->is_pixel();
    }
  }
  std::int64_t palette_rows = 0;
  // An active layer id of 0 skips the palette, and palette_rows goes on as 0.
  if (const std::uint64_t active = model.layers().activeLayerId()) {
    palette_rows = static_cast<std::int64_t>(manager_.palettes().divuz_layers().selectedRows(active, true).size());
  }
  s.selectedLayerCount = snapshot_selected_layer_count(palette_rows, s.layerCount);
  s.bitDepth = doc.depth;
  if (s.mode == photodoc::Mode::Grayscale) {
    if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
      // This window's own document is counted too when the controller lists it: with two gray
      // documents of 600 by 800 and one of 300 by 800, a 600 by 800 one gets 2.
      for (Document* other : documents->documents()) {
        WexoWindowSession* controller = other ? other->session().get() : nullptr;
        if (!controller || !controller->raster().divuz_model() || !controller->raster().divuz_model()->hasDocument())
          continue;
        const skiabridge::RasterSession& m = *controller->raster().divuz_model();
        if (m.mode() == 1 && m.rows() == s.rows && m.cols() == s.cols) ++s.sameSizeGrayDocumentCount;
      }
    }
    // A missing controller, or one that does not list this document, can leave the count at 0; the
    // document matches itself, so 1 is the least.
    if (s.sameSizeGrayDocumentCount == 0) s.sameSizeGrayDocumentCount = 1;
  }
  return s;
}

}  // namespace brenlow
