// The window's Image geometry road: Flip, Rotate (with the Rotate dialog's
// preview by undo), Image Size, Canvas Size and Crop, with their dialogs as
// the window's floating dialog.

#include <QApplication>

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/image/WexoCanvasSizeDialogWidget.h"
#include "Brenlow/dialogs/image/WexoImageSizeDialogWidget.h"
#include "Brenlow/dialogs/image/WexoRotateDialogWidget.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "SkiaBridge/WexoDivuzModel.h"

namespace brenlow {

namespace {

// Shows `widget` as the controller's floating dialog; false (the widget
// dropped, the open dialog brought forward) when one is open already.
bool present(const std::weak_ptr<WexoDocManager>& weak, QWidget* widget, const char* title,
             std::function<void()> closed) {
  auto self = weak.lock();
  // Nothing has taken the widget yet, so it must be freed here. On the other path
  // present_aux_dialog() takes it, and deletes it if a dialog is already open.
  if (!self) {
    delete widget;
    return false;
  }
  // Must be read before presenting. Afterwards aux_dialog is the newly opened dialog, so the same
  // test would report a successful presentation as refused.
  const bool free = !self->aux_dialog || self->aux_dialog->didClose();
  self->present_aux_dialog(widget, title, std::move(closed));
  return free;
}

}  // namespace

// Built once and kept in image_geometry_. Model access, recording and error reporting are copied
// from the raster command frame, so a change to those hooks there reaches this command too,
// provided it is made before the first call here.
WexoImageGeometry& WexoDocManager::image_geometry() {
  if (image_geometry_) return *image_geometry_;
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  WexoImageGeometry::Hooks hooks;
  // The shared raster command frame's hooks: facade, recorder, Errors window.
  const WexoRasterCommand::Hooks frame = raster_command().hooks();
  hooks.model = frame.model;
  // The frame's hook under another name: it clears the processing flag and drops the remembered
  // document state.
  hooks.previewCleared = frame.previewEnded;
  hooks.isRecording = frame.isRecording;
  hooks.isPlaying = frame.isPlaying;
  hooks.recordStep = frame.recordStep;
  hooks.reportError = frame.reportError;
  hooks.backgroundRGB = [weak] {
    auto self = weak.lock();
    return hex_to_rgb_default_white(self ? std::string(self->svg_info_panel_sui_vm->strokeHex.get()) : std::string());
  };
  // The widget is created before anyone knows whether a dialog is open, here and in the two hooks
  // below. They rely on present() to dispose of it on refusal.
  hooks.presentImageSize = [weak](std::shared_ptr<WexoImageSizeDialog> dialog, std::function<void()> closed) {
    return present(weak, new WexoImageSizeDialogWidget(std::move(dialog)), "Image Size", std::move(closed));
  };
  hooks.presentCanvasSize = [weak](std::shared_ptr<WexoCanvasSizeDialog> dialog, std::function<void()> closed) {
    return present(weak, new WexoCanvasSizeDialogWidget(std::move(dialog)), "Canvas Size", std::move(closed));
  };
  hooks.presentRotate = [weak](std::shared_ptr<WexoRotateDialog> dialog, std::function<void()> closed) {
    return present(weak, new WexoRotateDialogWidget(std::move(dialog)), "Rotate", std::move(closed));
  };
  hooks.closeDialog = [weak] {
    if (auto self = weak.lock()) self->close_aux_dialog();
  };
  hooks.syncCanvasSize = [weak] {
    if (auto self = weak.lock()) self->sync_canvas_size();
  };
  // A getter and setter pair over the window's own flag, so the window and the command share one
  // value. Once the window is gone the getter answers false and the setter does nothing.
  hooks.rotatePreviewOpen = {[weak] {
                               auto self = weak.lock();
                               return self && self->rotate_preview_open;
                             },
                             [weak](bool open) {
                               if (auto self = weak.lock()) self->rotate_preview_open = open;
                             }};
  image_geometry_ = WexoImageGeometry::create(std::move(hooks));
  return *image_geometry_;
}

void WexoDocManager::sync_canvas_size() {
  // Without a document there is no size to publish, and the panel keeps its last one.
  if (!divuz_model || !divuz_model->hasDocument()) return;
  svg_bottom_panel_sui_vm->svg_canvas_size.set(
      {static_cast<double>(divuz_model->cols()), static_cast<double>(divuz_model->rows())});
  // Dropped before the status text and titles are refreshed, so they are not built from the state
  // of the old size. The panel gets columns first, then rows: a document 800 wide and 600 high
  // publishes 800, 600.
  doc_state_memo_.reset();
  divuz_status_text();
  sync_window_titles();
  refresh_undo_titles();
}

}  // namespace brenlow
