#pragma once

// A document window as its jobs, menu rows and palettes see it: the state
// they share (the document, the window, the canvas, the raster and vector
// models, the window's palette models) and the services they call on the
// window, as raster jobs see their document through the raster session.
// The window's controller implements it. Main thread only.

#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/settings/WexoColorMode.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/models/window-controller/WexoProofState.h"
#include "Brenlow/models/window-state/WexoFontCatalogLoader.h"
#include "Brenlow/views/canvas_view_host.h"
#include "SkiaBridge/canvas-tools/tool_roles.h"
#include "packages/utilities/settings/CRSettings.h"

class QMainWindow;
class QWidget;
namespace skiabridge {
class CanvasNavigation;
class CanvasRasterHost;
class RasterSession;
class WexoSkiaView;
class WexoSkiaViewWidget;
class WexoSkiaModel;
}  // namespace skiabridge

namespace brenlow {

namespace ai {
class WexoAIConsoleVM;
struct WexoAIConsoleWindow;
}  // namespace ai

class Document;
class WexoArtworkExportRoads;
class WexoArtworkPasteRoad;
class WexoCameraRawFilterCommand;
class WexoColorProofRoad;
class WexoDivuzLayersVM;
class WexoDocStateMemo;
class WexoDocumentSetupModel;
class WexoExportRoads;
class WexoFilterRoads;
class WexoFloatingDialog;
class WexoGPUWindowController;
class WexoLayerRoads;
class WexoLayersVM;
class WexoLinksVM;
class WexoMCPToolRoads;
class WexoMeasureVM;
class WexoPathfinderRoads;
class WexoPlaceRoads;
class WexoPrintRoads;
class WexoQuickSaveRoad;
class WexoRasterCommandRoads;
class WexoRasterExportRoads;
class WexoSelectCriteriaRoad;
class WexoSelectionQueries;
class WexoSelectionRefresh;
class WexoSkiaEngine;
class WexoSwatchesVM;
class WexoUndoPosition;
class WexoVectorEditRoads;
class WexoVectorObjectRoads;
class WexoVectorPlaceRoads;
class XColors;
class SVGBottomPanelVM;
class SVGInfoPanelVM;
class SVGToolVM;
struct WexoDialogUndoRouter;

class WexoWindowSession : public WexoCanvasViewHost {
 public:
  WexoWindowSession();
  ~WexoWindowSession() override;
  WexoWindowSession(const WexoWindowSession&) = delete;
  WexoWindowSession& operator=(const WexoWindowSession&) = delete;

  // The session while its window lives; commands that outlive the window
  // hold it weakly.
  virtual std::weak_ptr<WexoWindowSession> weak_session() = 0;

  // ---- State ----

  // The document that owns this window (weak).
  QPointer<Document> xdoc;
  // The document window; the stand-in of the window's view controller.
  QPointer<QMainWindow> current_vc;
  bool editor_ready = false;
  bool editor_data_loaded = false;
  const utilities::WexoRenderMaster engine_master = utilities::WexoRenderMaster::skia;
  // What the native vector engine answers about the selection; none while
  // the window has no vector engine, when every answer is its default.
  std::shared_ptr<WexoSelectionQueries> current_skia_engine;
  // The window's native vector engine, which owns the vector master; made
  // on first use of native_engine().
  std::shared_ptr<WexoSkiaEngine> skia_engine;
  bool is_direct_select = false;
  // The window's canvas (weak).
  QPointer<skiabridge::WexoSkiaViewWidget> main_skia_view;
  // The window's raster model, made on first use with its change callback.
  std::shared_ptr<skiabridge::RasterSession> divuz_model;
  // The window's vector model, whose master scene the canvas shows: the
  // native engine's master, set when the engine is made.
  std::shared_ptr<skiabridge::WexoSkiaModel> skia_model;
  // Folder of the opened vector document, for its relative image references.
  std::string vector_base_dir;
  // This window's own Color Proof state; none until recorded.
  std::optional<WexoProofState> proof_storage;
  // The window's AI console; made on first use of ai_console_vm().
  std::shared_ptr<ai::WexoAIConsoleVM> ai_console_storage;
  // A raster operation runs; an auxiliary dialog's close ends it.
  bool divuz_is_processing = false;
  bool rotate_preview_open = false;
  bool effect_preview_open = false;
  // Document text that seeds the vector master when the document's is empty.
  std::optional<std::string> native_boot_svg;
  // Magnification in percent, as the title shows it.
  float current_zoom = 100;
  bool is_wireframe = false;
  WexoColorMode document_color_mode = WexoColorMode::cmyk;
  // PDF bytes waiting for the page picker and the page to import (from 1);
  // the picker and every conversion of the import share this one copy.
  std::shared_ptr<const std::string> pending_pdf_data;
  std::int64_t pending_pdf_page = 1;
  // Set by a read from a file; consumed by the boot.
  bool opened_from_file = false;
  QPointer<QWidget> pending_open_reveal_window;
  std::optional<std::string> tiff_origin_bookmark;
  bool select_again_available = false;
  std::optional<std::string> last_select_kind;

  // The window's models, which the palettes read while it is the active
  // document window; made with the window, kept for its life.
  const std::shared_ptr<SVGToolVM> svg_tool_sui_vm;
  const std::shared_ptr<SVGBottomPanelVM> svg_bottom_panel_sui_vm;
  const std::shared_ptr<SVGInfoPanelVM> svg_info_panel_sui_vm;
  // Loaded when the vector master is seeded or booted again.
  WexoFontCatalogLoader font_catalogue;
  const std::shared_ptr<WexoMeasureVM> svg_measure_vm;
  const std::shared_ptr<WexoLayersVM> svg_layers_vm;
  const std::shared_ptr<WexoLinksVM> svg_links_vm;
  const std::shared_ptr<WexoSwatchesVM> svg_swatches_vm;

  wexo_tool current_tool() const;

  // Where look files are found and which settings stand behind the proof;
  // the installed folders and the shared settings unless a test sets them.
  WexoLookFolders look_folders = WexoLookFolders::standard();
  std::function<utilities::CRSettings()> settings_source;
  utilities::CRSettings settings() const;

  // The window's one auxiliary dialog; asking for another while it is open
  // brings the open one to the front.
  std::shared_ptr<WexoFloatingDialog> aux_dialog;
  // Document Setup's model, kept for the window's life, and its dialog
  // while open: a slot of its own beside the auxiliary dialog.
  const std::shared_ptr<WexoDocumentSetupModel> document_setup_model;
  std::shared_ptr<WexoFloatingDialog> document_setup_dialog;
  // The second editor window while it is open (WexoGPUWindowRoads.h).
  QPointer<WexoGPUWindowController> gpu_window;

  // The window's canvas; none before the boot or after the window closed.
  skiabridge::WexoSkiaView* canvas() const;
  // Parts of the same canvas, for roads that need no more of it: where it
  // looks, its raster tools, and the roles its vector tools are given.
  skiabridge::CanvasNavigation* canvas_navigation() const;
  skiabridge::CanvasRasterHost* canvas_raster() const;
  std::optional<skiabridge::ToolRoles> canvas_roles() const;

  // ---- Documents and models ----

  virtual bool has_vector_document() const = 0;
  virtual bool has_raster_document() const = 0;
  virtual skiabridge::RasterSession& ensure_divuz_model() = 0;
  // The native vector engine, made with its master on first use.
  virtual WexoSkiaEngine& native_engine() = 0;
  virtual std::shared_ptr<ai::WexoAIConsoleVM> ai_console_vm() = 0;
  virtual ai::WexoAIConsoleWindow ai_console_window() = 0;
  // The raster model reported a change of its document.
  virtual void divuz_document_did_change() = 0;
  virtual void divuz_undo() = 0;
  virtual void divuz_redo() = 0;
  virtual bool history_can_step(bool redo) const = 0;
  // The document's folder; empty while it is unsaved.
  virtual std::string document_folder() const = 0;
  // The file's base name without its last extension, or "Untitled".
  virtual std::string document_base_name() const = 0;
  // After a size or orientation change.
  virtual void sync_canvas_size() = 0;

  // ---- Selection and paint ----

  virtual void sync_text_pencil_fill() = 0;
  virtual void sync_text_edit_state() = 0;
  virtual void set_selection_paint(const std::optional<std::string>& fill,
                                   const std::optional<std::string>& stroke) = 0;
  virtual long long vector_selection_count() const = 0;
  virtual bool selection_includes_text() const = 0;
  virtual void bind_layers_engine() = 0;
  virtual void swapColors() = 0;
  virtual void defaultColors() = 0;
  virtual void setToolColor(const std::string& hex, bool background) = 0;
  virtual void x_mask_make() = 0;
  virtual void links_document_changed() = 0;

  // ---- Tools, titles, view ----

  virtual void select_tool(wexo_tool tool) = 0;
  virtual void activate_tool(wexo_tool tool) = 0;
  virtual std::string document_title_detail(const std::string& name, double zoom_percent,
                                            bool use_current_zoom) const = 0;
  virtual WexoProofState proof_state() const = 0;
  // Resynchronises the window titles; true when the document is gone.
  virtual bool sync_window_titles() = 0;
  virtual void apply_view_preferences() = 0;
  virtual void apply_snap_preferences() = 0;
  virtual void focus_canvas() = 0;
  virtual void bind_panel_models() = 0;

  // ---- Rulers, guides and shapes ----

  struct RulerOrigin {
    double x = 0;
    double y = 0;
  };
  virtual RulerOrigin ruler_origin() const = 0;
  virtual void set_ruler_origin(double x, double y) = 0;
  virtual void push_ruler_origin() = 0;
  virtual void add_guide(const std::string& axis, double coordinate) = 0;
  virtual void open_shape_or_guide_dialog(const std::string& kind, double x, double y) = 0;
  virtual void open_shape_or_guide_dialog(const std::string& kind, double x, double y, bool option_held) = 0;
  virtual void create_shape_from_dialog(const std::string& kind, const std::map<std::string, double>& values,
                                        double x, double y) = 0;
  virtual void evaluateJS(const std::string& script) = 0;
  virtual void update_measurement(const std::map<std::string, double>& values) = 0;

  // ---- Alerts and dialogs ----

  // Shows an error on the window; nothing without a window or a message.
  virtual void present_error(const std::string& message) = 0;
  // Shows `content` as the window's auxiliary dialog, titled `title`;
  // `on_closed` runs after the dialog closed, however it closed.
  virtual void present_aux_dialog(QWidget* content, const std::string& title,
                                  std::function<void()> on_closed = nullptr) = 0;
  virtual void present_canvas_aux_dialog(QWidget* content, const std::string& title,
                                         std::shared_ptr<WexoDialogUndoRouter> router,
                                         std::function<void()> on_closed = nullptr) = 0;
  virtual void close_aux_dialog() = 0;
  virtual void aux_dialog_did_close(const std::function<void()>& follow_up = nullptr) = 0;

  // ---- The window's jobs ----

  virtual WexoDocStateMemo& doc_state_memo() = 0;
  virtual WexoUndoPosition& undo_position() = 0;
  virtual WexoSelectionRefresh& selection_refresh() = 0;
  virtual WexoFilterRoads& filter_roads() = 0;
  virtual WexoRasterCommandRoads& raster_command_roads() = 0;
  virtual WexoColorProofRoad& color_proof() = 0;
  virtual WexoPlaceRoads& place_roads() = 0;
  virtual WexoCameraRawFilterCommand& camera_raw_filter() = 0;
  virtual WexoLayerRoads& layer_roads() = 0;
  virtual WexoPrintRoads& print_roads() = 0;
  virtual WexoExportRoads& export_roads() = 0;
  virtual WexoArtworkExportRoads& artwork_export_roads() = 0;
  virtual WexoMCPToolRoads& mcp_tool_roads() = 0;
  virtual WexoRasterExportRoads& raster_export_roads() = 0;
  virtual WexoQuickSaveRoad& quick_save_road() = 0;
  virtual WexoVectorEditRoads& vector_edit_roads() = 0;
  virtual WexoVectorObjectRoads& vector_object_roads() = 0;
  virtual WexoSelectCriteriaRoad& select_criteria() = 0;
  virtual WexoArtworkPasteRoad& artwork_paste() = 0;
  virtual WexoVectorPlaceRoads& vector_place_roads() = 0;
  virtual WexoPathfinderRoads& pathfinder_roads() = 0;
  virtual XColors& color_picker() = 0;
  // The raster Layers palette's model, made on first use; the shared one is
  // null before first use.
  virtual WexoDivuzLayersVM& divuz_layers() = 0;
  virtual std::shared_ptr<WexoDivuzLayersVM> divuz_layers_model() const = 0;

  // ---- The window's palettes ----

  // Tells the Layers, Channels, Paths and History palettes of a change.
  virtual void notify_raster_palettes() = 0;
  virtual void toggle_palette(const std::string& name) = 0;
  virtual void new_hsl_curves_layer() = 0;
  virtual void show_color_wheels(bool newLayer) = 0;
  // The handlers of a canvas of this window's document.
  virtual void install_canvas_callbacks(skiabridge::WexoSkiaView& canvas) = 0;
};

class WexoDocManager;
// The controller's window as a session, for code that holds the controller
// by its own type without knowing it; null for null.
std::shared_ptr<WexoWindowSession> window_session(const std::shared_ptr<WexoDocManager>& controller);

}  // namespace brenlow
