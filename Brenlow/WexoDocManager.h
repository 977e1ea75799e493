#pragma once

// The controller of one document window: it ties the window to its canvas
// and to the raster model, boots the window, keeps its title and edited state
// in step with the document, and releases everything when the window closes.
// Main thread only.

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "Brenlow/models/palettes/WexoMeasureVM.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "platform/timer.h"

class QMainWindow;
class QWidget;
namespace skiabridge {
class WexoDivuzModel;
class WexoSkiaView;
class WexoSkiaViewWidget;
}

namespace brenlow {

class Document;
class WexoFloatingDialog;

class WexoDocManager : public std::enable_shared_from_this<WexoDocManager>, public WexoDocManagerProtocol {
 public:
  WexoDocManager();
  ~WexoDocManager() override;
  WexoDocManager(const WexoDocManager&) = delete;
  WexoDocManager& operator=(const WexoDocManager&) = delete;

  // The document that owns this controller (weak).
  QPointer<Document> xdoc;
  // The window's canvas (weak).
  QPointer<skiabridge::WexoSkiaViewWidget> main_skia_view;
  // The document window; the stand-in of the window's view controller.
  QPointer<QMainWindow> current_vc;

  bool editor_ready = false;
  bool editor_data_loaded = false;
  // Set by a read from a file; consumed by the boot.
  bool opened_from_file = false;
  QPointer<QWidget> pending_open_reveal_window;
  // Magnification in percent, as the title shows it.
  float current_zoom = 100;
  bool boot_window_ended = false;
  bool boot_window_settling = false;
  std::optional<std::int64_t> undo_stack_pointer;

  // The window's models, which the palettes read while it is the active
  // document window; made with the controller, kept for its life.
  const std::shared_ptr<SVGToolVM> svg_tool_sui_vm = std::make_shared<SVGToolVM>();
  const std::shared_ptr<SVGBottomPanelVM> svg_bottom_panel_sui_vm = std::make_shared<SVGBottomPanelVM>();
  const std::shared_ptr<SVGInfoPanelVM> svg_info_panel_sui_vm = std::make_shared<SVGInfoPanelVM>();
  const std::shared_ptr<WexoMeasureVM> svg_measure_vm = std::make_shared<WexoMeasureVM>();
  const std::shared_ptr<WexoLayersVM> svg_layers_vm = std::make_shared<WexoLayersVM>();
  // The Color Proof state last recorded for the window; none until recorded.
  std::optional<bool> proof_state;
  // Points the window models back at this controller and its engine, and
  // gives the canvas the keyboard unless another window is editing text.
  void bind_panel_models();
  // Retitles the Edit menu's Undo and Redo for this window.
  void refresh_undo_titles();
  void refresh_workarea_scroll() override;

  // The window's one floating dialog; asking for another while it is open
  // brings the open one to the front.
  std::shared_ptr<WexoFloatingDialog> aux_dialog;
  // Shows `content` as the window's floating dialog, titled `title`.
  void present_aux_dialog(QWidget* content, const std::string& title);
  // Closes the floating dialog unless it closed already.
  void close_aux_dialog();
  // The floating dialog closed: the slot empties and the window's live
  // previews end; `follow_up` runs last.
  void aux_dialog_did_close(const std::function<void()>& follow_up = nullptr);

  // The window's raster model, made on first use with its change callback.
  std::shared_ptr<skiabridge::WexoDivuzModel> divuz_model;
  skiabridge::WexoDivuzModel& ensure_divuz_model();

  // Opens image bytes as the window's raster document; `hint` is the file name.
  bool open_raster_image(const std::string& bytes, const std::string& hint, std::string* error);
  bool has_raster_document() const;
  // What the open of the raster document left out; empty when nothing.
  std::string open_note() const;
  // One line about the raster document ("no document" without one).
  std::string divuz_summary() const;

  // Boots the window around its canvas: binds canvas and controller, installs
  // the canvas callbacks and window notifications, and starts the
  // asynchronous part that binds the raster document and reveals the window.
  void boot_native_document(skiabridge::WexoSkiaViewWidget* canvas);
  // Keeps a new window transparent until its first content is ready (at most 2 s).
  void hold_window_until_booted(QWidget* window);
  void reveal_booted_window();

  void bind_divuz_to_canvas(skiabridge::WexoSkiaViewWidget* canvas);
  // Sizes the window to the raster document within the screen and fits it.
  void fit_window_to_divuz(skiabridge::WexoSkiaViewWidget* canvas);

  // "name @ 50% (Background, RGB/8)"; a zoom from the controller when asked.
  std::string document_title_detail(const std::string& name, double zoom_percent, bool use_current_zoom) const;
  void sync_window_titles();
  void set_zoom(float zoom_percent);

  void note_undo_stack_pointer(std::optional<std::int64_t> pointer);
  // The document's boot window ends two seconds from now.
  void end_boot_window_soon();

  // The raster model reported a change of its document.
  void divuz_document_did_change();
  void divuz_undo();
  void divuz_redo();
  // What the canvas asks of the raster history for its Undo and Redo items.
  bool history_can_step(bool redo) const;
  std::string history_label(bool redo) const;

  void window_did_become_main();
  void window_did_become_key();
  void focus_canvas();

  // Unbinds the raster model from the canvas and drops the window observers.
  void release_controller();

 private:
  void install_canvas_callbacks(skiabridge::WexoSkiaView& canvas);
  void install_window_notifications();
  void run_async_boot(std::shared_ptr<skiabridge::WexoSkiaView> canvas);

  bool window_observers_installed_ = false;
  platform::Timer reveal_check_timer_;
  platform::Timer boot_settle_timer_;
};

}  // namespace brenlow
