#pragma once

// The controller of one document window: it ties the window to its canvas
// and to the raster model, boots the window, keeps its title and edited state
// in step with the document, fans selection and undo reports out to the
// window's models and menus, and releases everything when the window closes.
// Engines and models are made when first needed. Main thread only; the tasks
// it starts hold it weakly and do nothing once it is gone.

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/doc-manager/WexoWindowRoles.h"
#include "Brenlow/models/palettes/WexoMeasureVM.h"
#include "Brenlow/models/palettes/WexoNavigatorGeometry.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/models/window-controller/WexoFilterRun.h"
#include "Brenlow/models/dialogs/WexoDocumentSetupModel.h"
#include "Brenlow/models/settings/WexoColorMode.h"
#include "Brenlow/models/window-controller/WexoLUTPreset.h"
#include "Brenlow/models/window-controller/WexoProofState.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include "Brenlow/models/window-controller/WexoSelectionQueries.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-state/WexoFontCatalogLoader.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "packages/utilities/settings/CRSettings.h"
#include "platform/timer.h"

#include <nlohmann/json.hpp>

namespace photodoc {
class DivuzDocument;
}

namespace brenlow {

class WexoBootWindow;
class WexoWindowRoads;
class WexoFilterGalleryCommand;
class WexoImageGeometry;
class WexoModeCommands;
class WexoSelectCommands;
struct WexoFilterGallerySetup;
struct WexoMenuAvailability;

class WexoDocManager : public std::enable_shared_from_this<WexoDocManager>,
                       public WexoWindowRoles,
                       public WexoDocManagerProtocol {
 public:
  using LUTPreset = WexoLUTPreset;
  using ProofState = WexoProofState;

  // A burst of selection reports closer than this yields one flag pass.
  static constexpr std::chrono::milliseconds kAvailabilityDebounce{100};
  // A burst of undo positions closer than this retitles Undo and Redo once.
  static constexpr std::chrono::milliseconds kUndoTitlesDebounce{200};

  WexoDocManager();
  ~WexoDocManager() override;
  WexoDocManager(const WexoDocManager&) = delete;
  WexoDocManager& operator=(const WexoDocManager&) = delete;

  std::weak_ptr<WexoWindowSession> weak_session() override;

  // ---- Life cycle ----

  // The window is closing: unbinds the raster model, stops the pending
  // tasks, hands the palettes to another window and resets the Edit menu's
  // Undo and Redo when no document window is left.
  void release_controller();
  // Shows an error on the window; nothing without a window or a message.
  void present_error(const std::string& message) override;

  // ---- Raster document ----

  skiabridge::RasterSession& ensure_divuz_model() override;
  skiabridge::WexoSkiaModel& ensure_skia_model();
  // The native vector engine, made with its master (no scene yet) and put
  // in the `current_skia_engine` seat on first use.
  WexoSkiaEngine& native_engine() override;
  // The window's AI console, made on first use: its transcript is the one
  // of the document's file, none while the document is unsaved.
  std::shared_ptr<ai::WexoAIConsoleVM> ai_console_vm() override;
  // What the console's Send needs of this window: the vector engine and
  // the raster model.
  ai::WexoAIConsoleWindow ai_console_window() override;
  bool has_vector_document() const override;
  // Opens image bytes as the window's raster document; `hint` is the file name.
  bool open_raster_image(const std::string& bytes, const std::string& hint, std::string* error);
  // A camera-raw file: the camera-raw window's stashed develop, else the raw decoder.
  bool open_camera_raw(const std::string& bytes, const std::filesystem::path& url, std::string* error);
  // Opens a document decoded ahead of the open (the launch prefetch).
  bool open_decoded_image(std::unique_ptr<photodoc::DivuzDocument> document, std::string* error);
  bool has_raster_document() const override;
  // What the open of the raster document could not read; empty when nothing.
  std::string open_note() const;
  // One line about the raster document ("no document" without one).
  std::string divuz_summary() const;
  // Gives a window without a raster document a new pixel document from the
  // pending or the last New Document settings. A pending vector record, or
  // vector text, leaves the window to the vector seeding.
  void boot_new_divuz_document();
  // Makes the raster document; a failure is reported once and retried with
  // a white 800 × 600 RGB document at 72 ppi.
  bool create_new_divuz_document(const WexoNewDocModel& settings);
  // Publishes the raster status (sizes, profile, dimensions) to the bottom
  // panel when it changed.
  void divuz_status_text();
  // The raster model reported a change of its document.
  void divuz_document_did_change() override;
  void divuz_undo() override;
  void divuz_redo() override;

  // What the canvas and the Edit menu ask of the raster history.
  bool history_can_step(bool redo) const override;
  std::string history_label(bool redo) const;

  // ---- Boot ----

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

  // ---- Undo position and the boot window ----

  // Every new undo position: advances the boot window, refreshes the rulers,
  // publishes the position and retitles Undo and Redo after a quiet moment.
  void note_undo_stack_pointer(std::optional<std::int64_t> pointer) override;

  // ---- Selection, paint and menu availability ----

  // The engine described the selection: publishes it, the paint and the
  // Layers palette selection, and recomputes the availability flags.
  void refresh_menu_availability(const std::optional<SVGSelectedPanel>& panel) override;
  void sync_text_pencil_fill() override;
  void sync_text_edit_state() override;
  // The selection's paint texts ("#rrggbb", "url(…)" or "mixed").
  void set_selection_paint(const std::optional<std::string>& fill,
                           const std::optional<std::string>& stroke) override;
  bool panel_has_selection() const;
  long long vector_selection_count() const override;
  bool selection_includes_text() const override;
  // The document changed: the Layers palette re-reads it when it shows this
  // window.
  void refresh_shown_palettes() override;
  // The Layers palette's model reads the window's vector engine afresh.
  void bind_layers_engine() override;
  // A booted or reloaded master: the Layers and Swatches models bind to the
  // engine afresh and the swatch library loads.
  void bind_master_models();
  // The raster foreground and background colours exchanged, or reset to
  // black and white, in the paint model and the raster tools' session.
  void swapColors() override;
  void defaultColors() override;
  // A colour picked for the raster foreground or background.
  void set_raster_colour(bool background, const std::string& hex) override;
  // The eyedropper's pick ("#rrggbb") as the foreground, or the background.
  void setToolColor(const std::string& hex, bool background) override;
  bool shows_raster_document() const override { return has_raster_document(); }
  // The engine's colour pick opens the window's picker.
  void present_color_picker(WexoColorPickRequest request) override;
  // Make Clipping Mask of the vector selection, on a later main-queue turn.
  void x_mask_make() override;
  // The engine's image list reaches the Links palette's model.
  void update_links_palette(const nlohmann::json& records) override;
  // While the Links palette shows this window, a refresh after the change.
  void links_document_changed() override;
  // What the vector engine's commit tail asks of the window.
  bool editor_is_ready() const override { return boot().editor_ready; }
  void set_document_edited(bool edited) override;
  void note_canvas_size(double width, double height) override;
  // What a script run reads of the window (WexoDocManager+Scripts.cpp).
  skiabridge::RasterSession* script_raster_model() override;
  std::string document_folder() const override;
  ScriptDocument script_document() const override;
  std::string script_host_colour(bool background) const override;
  nlohmann::json raster_tool(const std::string& tool, const nlohmann::json& args) override;
  std::string script_file_request(const std::string& request) override;

  // ---- Tools ----

  void select_tool(wexo_tool tool) override;
  void activate_tool(wexo_tool tool) override;
  // The editor page's tool request; "textedit" is never one.
  void select_tool_from_page(wexo_tool tool);
  void apply_page_tool_mode(const std::string& mode);

  // ---- Title, zoom, view ----

  // "name @ 33.3% (layer, RGB/8, profile)" for a raster document;
  // "name @ 150% (RGB/Outline) — GPU" for a vector one.
  std::string document_title_detail(const std::string& name, double zoom_percent, bool use_current_zoom) const override;
  std::string title_profile_label() const;
  WexoProofState proof_state() const override;
  std::string proof_name(const WexoProofState& state) const;
  // Resynchronises the window titles; true when the document is gone.
  bool sync_window_titles() override;
  // The file's base name without its last extension, or "Untitled".
  std::string document_base_name() const override;

  // Zooms the canvas around its centre and retitles (a task).
  void set_zoom_percent(float zoom_percent) override;
  // View ▸ Fit In Window: the whole image fills the canvas, and stays fitted
  // while the window changes size.
  void zoom_to_fit() override;
  // Publishes the canvas's zoom again (after the page size changed).
  void republish_zoom();
  // The canvas's camera changed: keeps the zoom and the title in step.
  void set_zoom(float zoom_percent);

  // The window's share of the process-wide view preferences, pushed to its
  // canvas; the same values again cause no redraw.
  void apply_view_preferences() override;
  void apply_snap_preferences() override;
  void refresh_title_and_view_preferences();
  // Every open document window's canvas.
  static void apply_view_preferences_to_all_windows();
  static bool bounding_box_hidden;

  using PageFrame = WexoCanvasViewHost::PageFrame;
  std::optional<PageFrame> canvas_page_frame() const override;
  // The canvas camera as the Navigator maps it; none without a canvas, a
  // positive finite zoom or a page of positive size.
  std::optional<WexoNavigatorCamera> navigator_page_rect() const;
  // Sets the canvas zoom (a task) and publishes it, also without a canvas.
  void set_navigator_zoom(float percent);
  void pan_by_view_delta(const PageFrame& frame, double x, double y) override;

  // ---- Rulers and guides ----

  RulerOrigin ruler_origin() const override;
  void set_ruler_origin(double x, double y) override;
  void push_ruler_origin() override;
  void add_guide(const std::string& axis, double coordinate) override;
  // The dialog a kind asks for (WexoDocManager+Guides.cpp): "guide:new-h" or
  // "guide:new-v" a new guide, "guide:<axis>:<id>" an existing one, each at
  // `x` (points); "areatext" Area Type Options; any other kind the shape
  // size dialog of that shape at (x, y), only while Alt (or Ctrl) is held.
  void open_shape_or_guide_dialog(const std::string& kind, double x, double y) override;
  void open_shape_or_guide_dialog(const std::string& kind, double x, double y, bool option_held) override;
  void move_guide(const std::string& id, double coordinate);
  // The shape dialog's OK: the values in points by name (w, h, rx, r, r2,
  // sides, points) made into the shape at (x, y), one undo step.
  void create_shape_from_dialog(const std::string& kind, const std::map<std::string, double>& values, double x,
                                double y) override;
  // "wexo_lock_guides" (absent: unlocked).
  static bool guides_locked_preference();
  // Flips the stored lock and applies it to the canvas of every open window.
  static void toggle_lock_guides();
  void create_guide_from_viewport(const std::string& axis, double x, double y);

  // The editor page: none exists, so nothing is evaluated; the road is
  // reported once per script.
  void evaluateJS(const std::string& script) override;
  void page_svg_string_saved(const std::string& text);
  void update_measurement(const std::map<std::string, double>& values) override;

  // ---- Palettes and the auxiliary dialog ----

  // Points the window models back at this controller and its engine, and
  // gives the canvas the keyboard unless another window is editing text.
  void bind_panel_models() override;
  void refresh_workarea_scroll() override;
  // The window became main: the palettes follow it, its titles and the
  // Undo and Redo titles are read again. Key: the canvas takes the keys
  // (WexoDocManager+NativeCommands.cpp).
  void window_did_become_main();
  void window_did_become_key();
  void focus_canvas() override;

  // ---- Named edit commands (WexoDocManager+NativeCommands.cpp) ----

  // Runs a named command ("tool_cut", "group", "opacity_50"); false when no
  // native action answers the name. Cut, copy, paste, delete and clone run
  // on a later turn.
  bool perform_native_command(const std::string& name);
  // The same; a name without a native action is reported and logged.
  void exec_command(const std::string& name);

  // After a size or orientation change: status bar size, status text,
  // window titles, Undo and Redo titles.
  void sync_canvas_size() override;

  // Shows `content` as the window's auxiliary dialog, titled `title`;
  // `on_closed` runs after the dialog closed, however it closed.
  void present_aux_dialog(QWidget* content, const std::string& title, std::function<void()> on_closed = nullptr) override;
  // The same for a dialog with a canvas of its own (Liquify, Pin Warp):
  // resizable with its size remembered, no text field focused, and the
  // window's Undo and Redo sent to `router`.
  void present_canvas_aux_dialog(QWidget* content, const std::string& title,
                                 std::shared_ptr<WexoDialogUndoRouter> router, std::function<void()> on_closed = nullptr) override;
  // Closes the auxiliary dialog unless it closed already.
  void close_aux_dialog() override;
  // The auxiliary dialog closed: the slot empties and the window's live
  // previews end; `follow_up` runs last.
  void aux_dialog_did_close(const std::function<void()>& follow_up = nullptr) override;

  // ---- The job types ----

  // Each owns one job of the window (doc-manager/); callers reach a menu
  // road through the session's roads(), the others through their role.
  WexoDocStateMemo& doc_state_memo() override { return *doc_state_memo_; }
  WexoUndoPosition& undo_position() override { return *undo_position_; }
  WexoSelectionRefresh& selection_refresh() override { return *selection_refresh_; }
  WexoWindowRoads& roads() const override { return *roads_; }
  // The window's colour picker window.
  XColors& color_picker() override { return *color_picker_; }

  // The raster Layers palette's model of this window, made on first use.
  WexoDivuzLayersVM& divuz_layers() override;
  // The same, shared for views that must not outlive it; null before first use.
  std::shared_ptr<WexoDivuzLayersVM> divuz_layers_model() const override { return divuz_layers_vm_; }
  // Tells the Layers, Channels, Paths and History palettes of a change.
  void notify_raster_palettes() override;
  // A Window menu palette toggle: points the palette's model at this window
  // first, makes it the active document, then shows or hides the palette.
  void toggle_palette(const std::string& name) override;
  // Layer ▸ New Adjustment Layer ▸ HSL Curves: the palette shown beside this
  // window and a new HSL Curves layer of its pending curves.
  void new_hsl_curves_layer() override;
  // Image ▸ Adjust ▸ Color Wheels… and Layer ▸ New Adjustment Layer ▸ Color
  // Wheels: the palette shown beside this window, bound to it; with
  // `newLayer` a Color Wheels layer of the palette's values.
  void show_color_wheels(bool newLayer) override;
  // The palettes whose model a toggle points at the sending window.
  static bool binds_palette(const std::string& name);

  // Services the job types share.
  // The handlers of a canvas of this window's document (its own, the second window's).
  void install_canvas_callbacks(skiabridge::WexoSkiaView& canvas) override;

 private:
  void install_window_notifications();
  void run_async_boot(std::shared_ptr<skiabridge::WexoSkiaView> canvas);
  // The boot after the master holds its document: canvas, titles, reveal.
  void finish_async_boot(std::shared_ptr<skiabridge::WexoSkiaView> canvas);

  // The canvas the window booted with; outlives its widget while a render is queued.
  std::weak_ptr<skiabridge::WexoSkiaView> booted_canvas_;
  bool window_observers_installed_ = false;
  // The settings record's observer that re-applies the view preferences.
  std::optional<std::uint64_t> settings_observer_;
  platform::Timer reveal_check_timer_;
  // The window's AI console; made on first use of ai_console_vm().
  std::shared_ptr<ai::WexoAIConsoleVM> ai_console_;
  // The window the boot reveals once its first content is ready.
  QPointer<QWidget> pending_reveal_window_;
  const std::unique_ptr<WexoDocStateMemo> doc_state_memo_;
  const std::unique_ptr<WexoUndoPosition> undo_position_;
  const std::unique_ptr<WexoSelectionRefresh> selection_refresh_;
  const std::unique_ptr<WexoWindowRoads> roads_;
  const std::unique_ptr<XColors> color_picker_;
  std::shared_ptr<WexoDivuzLayersVM> divuz_layers_vm_;
};

}  // namespace brenlow
