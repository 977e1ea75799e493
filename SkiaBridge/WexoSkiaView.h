#pragma once

// The document canvas of a window, without any toolkit: its state, camera,
// frame loop and CPU render backend. Frames are drawn by Cairo into a
// premultiplied ARGB32 image surface; the window's widget (the host) shows the
// presented surface. Main thread only.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SkiaBridge/values/WexoCanvasViewOptions.h"
#include "SkiaBridge/canvas-tools/canvas_context_menu.h"
#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas_camera.h"
#include "SkiaBridge/canvas_colour_proof.h"
#include "SkiaBridge/canvas_debug_dumps.h"
#include "SkiaBridge/canvas_drop_target.h"
#include "SkiaBridge/canvas_edit_commands.h"
#include "SkiaBridge/canvas_frame_painter.h"
#include "SkiaBridge/canvas_drawing_host.h"
#include "SkiaBridge/canvas_hit_visitors.h"
#include "SkiaBridge/canvas_navigation.h"
#include "SkiaBridge/canvas_path_host.h"
#include "SkiaBridge/canvas_picking.h"
#include "SkiaBridge/canvas_raster_host.h"
#include "SkiaBridge/canvas_raster_paths.h"
#include "SkiaBridge/canvas_text_host.h"
#include "SkiaBridge/canvas_text_measures.h"
#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/raster_keys.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/canvas-tools/raster_transform_fields.h"
#include "SkiaBridge/canvas-tools/temp_tool_hold.h"
#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_picking.h"
#include "SkiaBridge/canvas-tools/tool_roles.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_text_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas-tools/vector_keys.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "SkiaBridge/canvas_seats.h"
#include "SkiaBridge/canvas_selection.h"
#include "SkiaBridge/canvas_selection_host.h"
#include "SkiaBridge/canvas_sinks.h"
#include "SkiaBridge/canvas_vector_commands.h"
#include "SkiaBridge/canvas_view_options.h"
#include "SkiaBridge/document_raster_cache.h"
#include "SkiaBridge/master_model_ref.h"
#include "SkiaBridge/page_furniture.h"
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/values/WexoGestureRecord.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "platform/notification_center.h"
#include "vector-engine/render/cairo_objects.h"

namespace photodoc {
class RasterCompositor;
}

namespace svgscene {
class Scene;
class SceneRenderer;
class HitIndex;
class TextEngine;
struct Node;
}  // namespace svgscene

namespace skiabridge {

class WexoSkiaView;
class WexoSkiaModel;
class RasterToolDispatch;
class ViewRepaintObserver;

// What the widget that shows the canvas gives it. Sizes are view points (top
// left origin, y down); device pixels are view points times the backing scale.
// A host shows one canvas at a time and holds it weakly; going away, it
// detaches that canvas, which a pending render may keep alive after the host.
class WexoSkiaViewHost {
 public:
  WexoSkiaViewHost() = default;
  virtual ~WexoSkiaViewHost();
  WexoSkiaViewHost(const WexoSkiaViewHost&) = delete;
  WexoSkiaViewHost& operator=(const WexoSkiaViewHost&) = delete;
  virtual double hostBoundsWidth() const = 0;
  virtual double hostBoundsHeight() const = 0;
  // Device pixels per view point of the host's window; 0 without a window.
  virtual double hostWindowBackingScale() const = 0;
  virtual bool hostIsInWindow() const = 0;
  virtual bool hostWindowIsVisible() const = 0;
  // A new frame is in presentedFrame(); the host shows it on its next paint.
  virtual void hostShowFrame() = 0;

 private:
  friend class WexoSkiaView;
  std::weak_ptr<WexoSkiaView> shownCanvas_;
};

class WexoSkiaView : public WexoDivuzCanvas,
                     public ToolView,
                     public CanvasSinks,
                     public CanvasSceneCommits,
                     public std::enable_shared_from_this<WexoSkiaView>,
                     private CanvasToolSeat {
 public:
  // Made by the widget that shows it; the backend exists when this returns.
  // A canvas the host showed before is detached from it.
  static std::shared_ptr<WexoSkiaView> create(WexoSkiaViewHost* host);
  ~WexoSkiaView() override;
  WexoSkiaView(const WexoSkiaView&) = delete;
  WexoSkiaView& operator=(const WexoSkiaView&) = delete;

  // The widget is going away: frames can no longer be presented.
  void detachHost();

  bool hasDocument() const;
  const std::string& activeTool() const { return activeTool_; }
  bool sceneMode() const { return sceneMode_; }

  // Render backend.
  std::string renderBackendName() const;
  double backingScale() const override;
  void updateDrawableSize();
  double drawableWidth() const { return camera_.drawableW; }
  double drawableHeight() const { return camera_.drawableH; }
  // The host changed size (after the change). A raster document keeps its
  // points per pixel: those of the live resize's start while one runs, else
  // those before this change; a held fit keeps the page fitted instead.
  void setFrameSize();
  // An interactive resize starts or ends; the host calls these around a run
  // of size changes.
  void viewWillStartLiveResize();
  void viewDidEndLiveResize();
  void viewDidMoveToWindow();
  void viewDidChangeBackingProperties();
  // The host's window became visible again: redraw what may be stale.
  void canvasMayBeStale();
  // The last presented frame, or null; valid until the next present.
  cairo_surface_t* presentedFrame() const { return painter_.presentedFrame(); }

  // Frame loop.
  void setNeedsRender() override;
  void renderNow() override;

  // Camera. World units are document pixels of a raster document.
  cairo_matrix_t cameraMatrix() const;
  WexoPoint worldFromView(WexoPoint view) const;
  void setZoom(double zoom, WexoPoint pan);
  double zoom() const { return camera_.zoom; }
  WexoPoint pan() const { return camera_.pan; }
  double fitPointsPerUnit() const;
  // Zoom 0.9 of the fit scale, pan at the origin.
  void fitPage();
  // `zoom` times the fit scale, pan at the origin; the page stays fitted that
  // way while the drawable changes size (the window settling, the user
  // resizing it) until the camera is changed otherwise.
  void setFitZoom(double zoom);
  // Fitted, but never above one view point per picture pixel: a picture
  // smaller than the view shows at 100 %. Held like `setFitZoom`.
  void setFitZoomAtMostActualSize();
  bool fitHeld() const { return camera_.fitHold != CanvasCamera::FitHold::none; }
  bool rulerZoom(double* zoom, double* originX, double* originY) const;
  // Zooms by `factor` keeping the world point under the view point put.
  void zoomAroundView(WexoPoint view, double factor);
  void notifyCameraChanged();
  void setPageRect(double x, double y, double width, double height);

  // View options, snapping, guides and the Text Pencil's settings.
  CanvasViewOptions& options() { return options_; }
  const CanvasViewOptions& options() const { return options_; }
  const WexoSnapConfig& snapConfig() const override { return options_.snapConfig(); }

  // Raster face: one bound raster document, drawn through the canvas's own
  // compositor. The document and its paths scene belong to the raster model.
  bool isDivuzDocument() const { return divuz_ != nullptr; }
  photodoc::DivuzDocument* divuzDocument() const override { return divuz_; }
  photodoc::RasterCompositor* divuzCompositor() const { return divuzCompositor_.get(); }
  std::uint64_t divuzEpoch() const { return divuzEpoch_; }
  void bindDivuzDocument(photodoc::DivuzDocument* document) override;
  void unbindDivuzDocument() override;
  void divuzSetModel(std::weak_ptr<WexoDivuzModel> model) override { divuzModel_ = std::move(model); }
  std::shared_ptr<WexoDivuzModel> divuzModel() const { return divuzModel_.lock(); }
  // The raster model's paths scene (not owned; null to let go), bound as
  // the scene the canvas shows, hit-tests and edits.
  void divuzSetPathsScene(void* paths) override;
  void* divuzPathsScene() const { return divuz_ ? divuzPaths_ : nullptr; }
  // The five refreshes that follow a change of the bound document; each ends
  // in one coalesced render request. The rectangle is in document pixels.
  void divuzDocumentDidChange(double x, double y, double width, double height) override;
  void divuzSelectionOnlyDidChange() override;
  void divuzSelectionDisplayDidChange() override;
  void divuzLayerPropsDidChange() override;
  void divuzLayerBoundsDidChange() override;
  void divuzDocumentDidChangeStructure() override;
  photodoc::RasterCompositor* divuzPreviewCompositor() override { return divuzCompositor_.get(); }
  // Color Proof: a look drawn over the raster document, or a profile
  // standing in for its own; kept across binds.
  CanvasColourProof& colourProof() { return colourProof_; }
  void divuzSetNeedsRender() override { setNeedsRender(); }
  bool divuzVisibleDocumentRect(double* rect4) const override { return navigation_.visibleDocumentRect(rect4); }
  void divuzPreviewDidChange() override {
    divuzInvalidateDocPicture();
    setNeedsRender();
  }
  void divuzApplyPageRect();
  void divuzInvalidateDocPicture();

  // ---- Raster tools ----
  // The raster tools' host: their pointer, keys and transform edits, and
  // what they ask of the canvas.
  CanvasRasterHost& rasterHost() { return raster_; }
  bool divuzSetPointPickHandler(
      std::function<void(std::int64_t x, std::int64_t y, std::uint64_t flags)> handler) override;

  // Debug frame dumps of the drawn frames.
  CanvasDebugDumps& debugDumps() { return debugDumps_; }


  // ---- Scene binding ----
  // The window's vector model; the canvas binds its master scene and follows
  // it. Held weakly when given by its owner, so the canvas may outlive it; by
  // address, the holder clears it before the model goes away.
  void setMasterModel(const std::shared_ptr<WexoSkiaModel>& model);
  void setMasterModel(WexoSkiaModel* model);
  WexoSkiaModel* masterModel() const { return masterModel_.get(); }
  bool isSkiaMaster() const { return masterModel_.get() != nullptr; }
  // Folder of a standalone document, for its relative image references;
  // empty: relative references load nothing.
  void setDocumentBaseDir(std::string folder) { documentBaseDir_ = std::move(folder); }
  const std::string& documentBaseDir() const { return documentBaseDir_; }
  // Mode false shows SVG text for display only; true makes it an editable
  // scene of the canvas's own. Switching reloads the last text.
  void setSceneMode(bool on);
  // Standalone canvases: show SVG text (ignored while a master is bound).
  void loadSVGString(std::string_view svg);
  const std::string& lastSVG() const { return lastSVG_; }
  void bindMasterScene();
  bool ensureBoundToActiveScene();
  // Every canvas edit that committed announces it here.
  void fireMasterCommit() override;
  // Called (through the main queue) after every commit, undo and redo of
  // the bound master scene, whoever made it.
  void masterSceneMutated();
  void refreshAfterExternalPreview() { refreshAfterExternalPreviewPresentNow(false); }
  void refreshAfterExternalPreviewNow() { refreshAfterExternalPreviewPresentNow(true); }
  void refreshAfterExternalPreviewPresentNow(bool now);
  // The scene the canvas shows (own, master or display-only), or null.
  svgscene::Scene* scene() const { return scene_; }
  // Files and swatches dragged onto the canvas.
  CanvasDropTarget& drops() { return drops_; }
  svgscene::SceneRenderer* sceneRenderer() const { return renderer_.get(); }
  svgscene::HitIndex* hitIndex() const { return hit_.get(); }
  // An editable scene is shown: scene mode with a scene.
  bool sceneShown() const override { return sceneMode_ && scene_ != nullptr; }
  // Path edit changes the master only; a display-only scene is never edited.
  svgscene::Scene* editScene() override;
  svgscene::Mat3 worldToDevice() const override {
    const cairo_matrix_t m = cameraMatrix();
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  }
  double pageX() const { return camera_.pageX; }
  double pageY() const { return camera_.pageY; }
  double pageWidth() const { return camera_.pageW; }
  double pageHeight() const { return camera_.pageH; }

  // ---- Selection (node ids of the shown scene, reported as nids) ----
  const std::vector<std::uint64_t>& selection() const { return selection_.ids(); }
  void emitSelectionChanged() override;
  void applySelectionNids(const std::vector<std::string>& nids) override;
  const std::vector<std::string>& lastEmittedSelNids() const { return selection_.lastReported(); }
  void forceNextSelectionReport() { selection_.forceNextReport(); }
  // The selection's world box (geometry, transforms applied), or empty.
  svgscene::Rect selectionWorldBBox() const;
  // The same box as the cage draws it, kept while the scene picture is.
  svgscene::Rect selectionCageBoxWorld() const;

  // ---- Navigation beyond the camera's primitives: pans, fits, zoom steps,
  // the wheel, the pinch and the hands ----
  CanvasNavigation& navigation() { return navigation_; }
  const CanvasNavigation& navigation() const { return navigation_; }
  void setLeftMouseDown(bool down) { leftMouseDown_ = down; }

  // ---- Frames ----
  void presentFromCache() override;
  void markFullRedraw() override { painter_.markFullRedraw(); }
  void overlayAnimationChanged() override { painter_.updateAntsTimer(); }
  // The raster the frame blits; raised each time the document is drawn anew.
  std::uint64_t docPictureEpoch() const { return painter_.docPictureEpoch(); }
  void invalidateDocPicture() override;
  const DocumentRasterCache& docRaster() const { return painter_.docRaster(); }
  const DocumentRasterCache& outlineRaster() const { return painter_.outlineRaster(); }
  // The elements the renderer skipped at the last full draw.
  std::int64_t unsupportedElementCount() const { return painter_.unsupportedElementCount(); }

  // ---- Marching ants ----
  float antsPhaseForCycle(double cycle) const override;

  // ---- Tools ----
  // Chooses the current tool by name (none reads as "select"); the tool
  // chosen before ends what it left open.
  void setActiveTool(std::optional<std::string_view> tool);
  const std::shared_ptr<CanvasTool>& tool() const { return tool_; }
  // A tool session its caller made (a path's points edited) stands in for
  // the current tool until another tool is chosen.
  void beginToolSession(std::shared_ptr<CanvasTool> session);
  // The point editing the current tool reports; none outside it.
  PathEditReport pathEditState() const;
  // The modifier keys of a vector scene changed (Alt, Ctrl, Meta held):
  // a temporary hold swaps the tool or brings it back (see TempToolHold).
  void vectorModifiersChanged(bool alt, bool ctrl, bool meta);
  // The keys went elsewhere: a hold in force brings its tool back.
  void endTempHold();
  const TempToolHold& tempHold() const { return hold_; }
  // The current tool as a `Tool`, or null when it is another kind.
  template <class Tool>
  Tool* toolAs() const {
    return dynamic_cast<Tool*>(tool_.get());
  }
  bool toolIsCreation() const;
  bool toolIsDirectSelect() const;
  static bool toolIsArrow(std::string_view tool) { return tool == "select" || tool == "directselect"; }
  const std::string& lastArrowTool() const { return lastArrowTool_; }
  ToolPointer toolPointer(WexoPoint view, bool shift = false, bool alt = false, bool ctrl = false,
                          int clicks = 1) const;
  // Left-button presses, drags and releases at view points, handed to the
  // current tool; false when the tool does not take the press. `clicks` is
  // 2 for the press of a double click. A bound raster document offers them
  // to the raster tools first, with Ctrl (their Command) and the pen's pressure.
  bool pointerDown(WexoPoint view, bool shift = false, bool alt = false, bool ctrl = false, int clicks = 1,
                   float pressure = 1);
  void pointerDragged(WexoPoint view, bool shift = false, bool alt = false, bool ctrl = false,
                      float pressure = 1);
  void pointerUp(WexoPoint view, bool shift = false, bool alt = false, bool ctrl = false);
  // The keys and the right-click menu of a shown vector scene.
  CanvasVectorCommands& vectorCommands() { return vectorCommands_; }
  // The pointer moved over the canvas (no button): hover feedback.
  // `shift`, `alt` and `ctrl` are the keys held: the cursor says what a
  // press with them would do. The widget calls it again when they change.
  void mouseMoved(WexoPoint view, bool shift = false, bool alt = false, bool ctrl = false);
  void mouseExited();
  // The cursor the canvas wants now: a tool's cursor ("select", "pen",
  // "pen-close", "duplicate", "ring-12", …; vector_cursor.h), or a system
  // one ("arrow", "crosshair", "closedhand", "openhand", …).
  const std::string& canvasCursor() const { return cursor_; }

  // What the tools ask of the canvas (their roles, tool_roles.h); picking
  // is the canvas's picker's.
  ToolPicking& picking() { return picking_; }
  ToolRoles toolRoles() { return {*this, selectionHost_, picking_, drawing_, text_, paths_}; }
  // The selection and transform tools' side of the canvas, and the Select
  // menu's.
  CanvasSelectionHost& selectionHost() { return selectionHost_; }
  WexoPoint gridSnap(WexoPoint world) const override;
  double viewPointsPerUnit() const override;
  bool leftButtonDown() const override { return leftMouseDown_; }
  bool attachedToHost() const override { return host_ != nullptr; }
  LiveInfoBox& liveInfo() override { return liveInfo_; }
  std::string_view currentTool() const override { return activeTool_; }
  // The spray's or the eraser's width changed: the ring follows.
  void brushWidthChanged();
  void selectTool(std::string_view tool) override;
  void reportToolFailure(const std::string& operation, const std::string& sentence) override;
  // The texts' hits and boxes and the view's measuring engine.
  CanvasTextMeasures& textMeasures() { return textMeasures_; }
  svgscene::TextEngine* textEngine() override { return textMeasures_.engine(); }
  // The frame drawn again inside a typing burst.
  void sceneEdited() override;
  void requestSelectTool() override;
  svgscene::Rect pageBox() const override { return camera_.pageBox(); }
  // The guide under a view point (within 5 view points); false when guides
  // are locked, hidden or absent.
  bool guideAt(WexoPoint view, std::string* id, std::string* kind, double* coord) const override;
  void showGuideAt(const std::string& id, const std::string& kind, double coord) override;
  bool moveGuide(const std::string& id, double coord) override;
  void zoomToBox(const svgscene::Rect& box) override { navigation_.zoomToWorldRect(box); }
  void zoomClick(bool out, WexoPoint view) override { navigation_.zoomToolClickOut(out, view); }
  void panBy(WexoPoint viewDelta) override { navigation_.panByViewDelta(viewDelta); }

  // ---- Edit menu: undo, redo, the clipboard and their menu rows ----
  CanvasEditCommands& editCommands() { return editCommands_; }

  // ---- Frames: drawn, presented and retried; the document, the chrome, the
  // live move preview, the ants ----
  CanvasFramePainter& painter() { return painter_; }
  void clearMovePreviewPictures() override;

  // ---- Raster paths: overlay, hit tests and path creation ----
  void divuzEnsureBoundToPathsScene();
  // The raster face's paths drawn, hit-tested and made.
  CanvasRasterPaths& rasterPaths() { return rasterPaths_; }

 private:
  explicit WexoSkiaView(WexoSkiaViewHost* host);
  void buildSceneFrom(const std::string& svg, bool displayOnly);
  void computePageRectFromRoot();
  void makeSceneServices(svgscene::Scene& scene, bool master);
  void unbindScene(bool sceneStillAlive);
  void rebindMaster(MasterModelRef model);
  // A tracked model that went away takes its scene with it: let go of both.
  void releaseGoneMaster();
  // The helpers' tool seat (canvas_seats.h).
  void applyCursor(const std::string& cursor) override;
  void showToolCursor() override { applyCursor(toolCursor()); }
  void switchTool(const std::string& name) override;
  void seatTool(std::shared_ptr<CanvasTool> tool) override { tool_ = std::move(tool); }
  void restoreChosenTool() override;
  // The current tool's cursor, else its catalogue row's.
  std::string toolCursor() const;
  // The same for a pointer and its keys over a vector scene.
  std::string toolCursorAt(const ToolPointer& pointer) const;

  WexoSkiaViewHost* host_ = nullptr;

  // The page, the drawable and the camera framing one in the other.
  CanvasCamera camera_;

  // Raster document binding.
  photodoc::DivuzDocument* divuz_ = nullptr;
  std::unique_ptr<photodoc::RasterCompositor> divuzCompositor_;
  CanvasColourProof colourProof_{divuzCompositor_, divuz_, *this};
  // Frees the compositor's caches when memory runs short.
  platform::ObserverToken memoryPressureToken_;
  std::uint64_t divuzEpoch_ = 0;
  std::weak_ptr<WexoDivuzModel> divuzModel_;
  void* divuzPaths_ = nullptr;

  CanvasDebugDumps debugDumps_{*this};

  bool sceneMode_ = false;
  std::string activeTool_ = "select";

  // Scene binding.
  MasterModelRef masterModel_;
  std::uint64_t masterGeneration_ = 0;
  std::string documentBaseDir_;
  std::unique_ptr<svgscene::Scene> localScene_;
  svgscene::Scene* scene_ = nullptr;
  bool displayOnly_ = false;
  std::unique_ptr<svgscene::SceneRenderer> renderer_;
  std::unique_ptr<svgscene::HitIndex> hit_;
  std::unique_ptr<ViewRepaintObserver> masterRepaint_;
  std::string lastSVG_;

  // The selection and its reports.
  CanvasSelection selection_{scene_, *this};

  CanvasTextMeasures textMeasures_{scene_};

  // Frames: drawn, presented and retried, with the document's rasters.
  CanvasFramePainter painter_{*this, camera_, host_, displayOnly_};
  CanvasViewOptions options_{*this, *this, renderer_, painter_.pixelPreviewImage(), painter_.outlineRaster()};
  // Navigation.
  CanvasPicking picking_{*this, scene_, hit_, masterModel_};
  CanvasDrawingHost drawing_{*this, activeTool_, *options_.textPencilSettings()};
  CanvasPathHost paths_{*this, *this, scene_, masterModel_, selection_.ids()};
  CanvasSelectionHost selectionHost_{*this, *this, selection_, displayOnly_};
  CanvasRasterHost raster_{*this, *this, divuzPaths_};
  CanvasRasterPaths rasterPaths_{*this, selection_};
  CanvasVectorCommands vectorCommands_{*this, *this};
  CanvasEditCommands editCommands_{*this, selection_};
  CanvasTextHost text_{*this, {scene_, masterModel_, divuz_, divuzModel_}, *this, raster_, selectionHost_};
  CanvasNavigation navigation_{*this, camera_, host_, *this, toolRoles()};
  bool leftMouseDown_ = false;


  // Tools. Dispatch holds its own reference: a tool may be replaced while
  // one of its handlers runs.
  std::shared_ptr<CanvasTool> tool_;
  std::string lastArrowTool_ = "select";
  TempToolHold hold_;
  std::string cursor_ = "arrow";
  LiveInfoBox liveInfo_{&onLiveMetrics};


  CanvasDropTarget drops_{*this};
};

}  // namespace skiabridge
