/*
 * Spreads one description of the selection over the info panel, the Layers palette and the shared
 * stores, then brings the command flags up to date. refresh() publishes at once but puts the flags
 * of a real selection behind a timer, whose callback ends in refreshFlags(). Without a selection
 * the flags are reset directly and the crop marks follow on a later main-queue turn. Deferred work
 * holds the manager weakly and does nothing once it is gone.
 */
#include "Brenlow/doc-manager/WexoSelectionRefresh.h"

#include <memory>
#include <set>
#include <string>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "Brenlow/models/engine/WexoSkiaHatchCommands.h"
#include "Brenlow/models/hatches/WexoHatchStore.h"
#include "Brenlow/models/symbols/WexoSymbolsStore.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// The hatch controls show a selected hatch's own settings, and stop when
// nothing is selected.
void sync_hatch_store(WexoDocManager& manager) {
  std::shared_ptr<WexoHatchEngine> hatch;
  // A raster window or a missing engine leaves the pointer null, and the shared store is still
  // told so.
  if (!manager.has_raster_document() && manager.vector().skia_engine()) {
    hatch = std::make_shared<WexoSkiaHatchCommands>(manager.vector().skia_engine());
  }
  WexoHatchStore::shared().scheduleSync(hatch);
}

}  // namespace

void WexoSelectionRefresh::refresh(const std::optional<SVGSelectedPanel>& panel) {
  SVGInfoPanelVM& info = *manager_.palettes().svg_info_panel_sui_vm();
  info.set_svg_panel(panel);
  if (info.live_metrics()) info.clear_live_metrics();
  if (!panel || panel->tagName != "text") manager_.tools().sync_text_edit_state();

  if (manager_.has_raster_document()) {
    manager_.tools().sync_text_pencil_fill();
  } else if (panel) {
    // A mixed fill shows the word "mixed" and has no paint. An empty hex string leaves fillHex at
    // its former value, while fillPaint below is still replaced. The stroke follows the same
    // rules.
    if (panel->fill_mixed) {
      info.fillHex.set("mixed");
    } else if (std::string fill = panel->fillHexString(); !fill.empty()) {
      info.fillHex.set(fill);
    }
    manager_.tools().sync_text_pencil_fill();
    if (panel->stroke_mixed) {
      info.strokeHex.set("mixed");
    } else if (std::string stroke = panel->strokeHexString(); !stroke.empty()) {
      info.strokeHex.set(stroke);
    }
    info.fillPaint.set(panel->fill_mixed ? std::nullopt : panel->fill_paint);
    info.strokePaint.set(panel->stroke_mixed ? std::nullopt : panel->stroke_paint);
  } else {
    manager_.tools().sync_text_pencil_fill();
    info.fillPaint.set(std::nullopt);
    info.strokePaint.set(std::nullopt);
  }

  // The set keeps an id once even if the main element is listed again among the multiple ones.
  // Elements with a missing or empty id are left out.
  std::set<std::string> ids;
  if (panel && (panel->has_selection || panel->multiselected > 0)) {
    auto add = [&ids](const SVGElement& element) {
      if (element.attributes && element.attributes->id && !element.attributes->id->empty()) {
        ids.insert(*element.attributes->id);
      }
    };
    if (panel->svgElement) add(*panel->svgElement);
    for (const SVGElement& element : panel->svgMultiElements) add(element);
  }
  WexoLayersVM& layers = *manager_.palettes().svg_layers_vm();
  if (ids != layers.selected_ids()) layers.selected_ids.set(ids);
  layers.scheduleRefresh();

  if (!manager_.has_raster_document()) {
    // Break Link to Symbol follows the selection, not only the palette's showing.
    WexoSymbolsStore& symbols = WexoSymbolsStore::shared();
    const bool selected = manager_.tools().vector_selection_count() > 0;
    if (symbols.can_break_link() != selected) symbols.can_break_link.set(selected);
  }

  if (panel && panel->has_selection) {
    // The engine's colour sync describes the selection again; the same
    // selection at the same undo position needs no second pass, and a pass
    // still pending for another selection must not run.
    if (flagsPanel_ == panel && flagsUndoPosition_ == manager_.document().undo_position().position()) {
      flagsTask_.cancel();
      return;
    }
    std::weak_ptr<WexoDocManager> weak = manager_.weak_from_this();
    // A copy, because the panel reference need not outlive this call and the timer fires later.
    SVGSelectedPanel selection = *panel;
    flagsTask_ = platform::Timer::once(WexoDocManager::kAvailabilityDebounce, [weak, selection] {
      auto self = weak.lock();
      if (!self) return;
      WexoSelectionRefresh& job = self->tools().selection_refresh();
      // Recorded before the pass, since its colour sync makes the engine describe the selection
      // again: refresh() must already find this pair, or it would start another timer.
      job.flagsPanel_ = selection;
      job.flagsUndoPosition_ = self->document().undo_position().position();
      job.refreshFlags();
    });
    return;
  }
  // With the pair forgotten, the same object gets a full pass when it is selected again; its
  // earlier flags are reset just below.
  flagsPanel_.reset();
  flagsUndoPosition_.reset();
  availability_.reset_without_selection();
  sync_hatch_store(manager_);
  refreshCropMarks();
}

void WexoSelectionRefresh::refreshFlags() {
  ++passes_;
  if (manager_.vector().current_skia_engine()) manager_.vector().current_skia_engine()->sync_selection_color();
  availability_.store_engine_answers(manager_.vector().current_skia_engine().get());
  availability_.store_canvas_caps(canvasTextCaps());
  sync_hatch_store(manager_);
}

WexoCanvasTextCaps WexoSelectionRefresh::canvasTextCaps() const {
  // The canvas reports no text threads, wraps or fits yet: all false.
  return {};
}

void WexoSelectionRefresh::refreshCropMarks() {
  // shared_from_this() throws unless a shared_ptr already owns the manager, so this must not be
  // called from its constructor or destructor.
  std::weak_ptr<WexoDocManager> weak = manager_.shared_from_this();
  platform::main_queue_post([weak] {
    if (auto self = weak.lock()) {
      self->tools().selection_refresh().availability_.store_crop_marks(self->vector().current_skia_engine().get());
    }
  });
}

}  // namespace brenlow
