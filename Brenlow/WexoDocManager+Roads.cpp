// The window's raster command roads (doc-manager/WexoRasterCommandRoads) and
// Filter menu roads (doc-manager/WexoFilterRoads), and what the window
// refreshes after a size or orientation change.

#include "Brenlow/WexoDocManager.h"

#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/doc-manager/WexoMCPToolRoads.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"
#include "Brenlow/models/window-controller/WexoImageGeometry.h"
#include "Brenlow/models/window-controller/WexoModeCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "platform/main_queue.h"

namespace brenlow {

// ---- Filter menu ----

WexoFilterRun& WexoDocManager::filter_run() { return filter_roads_->filterRun(); }

// The state is built by the filter roads object, like the rest of the Filter menu work.
// filter_roads_ is used without a check, so it must be set before any of these methods is called.
WexoFilterRun::DocState WexoDocManager::filter_doc_state() { return filter_roads_->filterDocState(); }

void WexoDocManager::run_filter(const std::string& id) { filter_roads_->runFilter(id); }

void WexoDocManager::apply_last_filter() { filter_roads_->applyLastFilter(); }

// Opens with empty arguments.
void WexoDocManager::open_filter_gallery() { filter_gallery().openFilterGallery({}); }

WexoFilterGalleryCommand& WexoDocManager::filter_gallery() { return filter_roads_->filterGallery(); }

// The setup and the callback are moved on, so the caller's copies must not be used afterwards.
bool WexoDocManager::present_filter_gallery(WexoFilterGallerySetup setup, std::function<void()> closed) {
  return filter_roads_->presentFilterGallery(std::move(setup), std::move(closed));
}

// Another name for mcp_bq_dispatch(), so both entry points accept the same tools and give the same
// answers.
nlohmann::json WexoDocManager::raster_tool(const std::string& tool, const nlohmann::json& args) {
  return mcp_bq_dispatch(tool, args);
}

// Picks nothing itself: the tool roads object matches the name and builds the JSON answer.
nlohmann::json WexoDocManager::mcp_bq_dispatch(const std::string& tool, const nlohmann::json& args) {
  return mcp_tool_roads().dispatch(tool, args);
}

// ---- Raster commands ----

WexoRasterCommand WexoDocManager::raster_command() { return raster_command_roads_->frame(); }

// Forwarded like the other raster commands. raster_command_roads_ must be set before any of them
// is called, since none checks it.
bool WexoDocManager::reportFailure(const std::string& operation, const std::optional<std::string>& message) {
  return raster_command_roads_->reportFailure(operation, message);
}

void WexoDocManager::showLayerNotChangedAlert(const std::string& operation, const std::string& message) {
  raster_command_roads_->showLayerNotChangedAlert(operation, message);
}

// Flip, rotate, effects, layer transforms, sizes and crop below all reach their command through
// this accessor, so a change here affects each of them.
WexoImageGeometry& WexoDocManager::image_geometry() { return raster_command_roads_->imageGeometry(); }

// The row string is passed on unchanged, here and in the three methods after it; its meaning is
// settled in the geometry command.
void WexoDocManager::flip_image(const std::string& row) { image_geometry().flipImage(row); }

void WexoDocManager::rotate_image(const std::string& row) { image_geometry().rotateImage(row); }

void WexoDocManager::show_image_effect(const std::string& row) { image_geometry().showImageEffect(row); }

void WexoDocManager::transform_layer(const std::string& row) { image_geometry().transformLayer(row); }

void WexoDocManager::show_image_size() { image_geometry().showImageSize(); }

void WexoDocManager::show_canvas_size() { image_geometry().showCanvasSize(); }

void WexoDocManager::crop_to_selection() { image_geometry().cropToSelection(); }

WexoSelectCommands& WexoDocManager::select_commands() { return raster_command_roads_->selectCommands(); }

void WexoDocManager::divuz_copy(bool merged) { raster_command_roads_->copy(merged); }

void WexoDocManager::divuz_cut() { raster_command_roads_->cut(); }

// The kind is passed on unchecked, so any range check belongs to the receiver.
void WexoDocManager::divuz_paste(int kind) { raster_command_roads_->paste(kind); }

WexoModeCommands& WexoDocManager::mode_commands() { return raster_command_roads_->modeCommands(); }

// Mode and depth rows go to the same command object, so both use one set of prompts and hooks.
void WexoDocManager::set_mode_row(const std::string& row) { mode_commands().setModeRow(row); }

void WexoDocManager::set_depth_row(const std::string& row) { mode_commands().setDepthRow(row); }

void WexoDocManager::show_separation_setup() { raster_command_roads_->showSeparationSetup(); }

// ---- After a size or orientation change ----

void WexoDocManager::sync_canvas_size() {
  // Without a document nothing is published and the zoom is left alone.
  if (!divuz_model || !divuz_model->hasDocument()) return;
  svg_bottom_panel_sui_vm->svg_canvas_size.set(
      {static_cast<double>(divuz_model->cols()), static_cast<double>(divuz_model->rows())});
  // Forgotten before the status text is refreshed, so that the text is not made from the state of
  // the old size.
  doc_state_memo_->forget();
  divuz_status_text();
  // A new size moves the fit the zoom is measured from: the field, the
  // readout, the title and the scrollbars read it again, now and once the
  // canvas has taken the new page.
  republish_zoom();
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  // The block holds the window weakly: a window closed before the queue reaches it is neither kept
  // alive nor touched.
  platform::main_queue_post([weak] {
    if (auto self = weak.lock()) self->republish_zoom();
  });
  refresh_undo_titles();
}

// Reads the zoom back from the canvas and sends it through set_zoom(), which stores it, updates
// the panel and refreshes the title. Without a canvas there is no zoom to read, so only the title
// is refreshed.
void WexoDocManager::republish_zoom() {
  if (skiabridge::WexoSkiaView* view = canvas()) {
    set_zoom(static_cast<float>(view->zoomPercent()));
  } else {
    sync_window_titles();
  }
}

}  // namespace brenlow
