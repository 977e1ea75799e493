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

#include "SkiaBridge/WexoCanvasViewOptions.h"
#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoPoint.h"
#include "platform/timer.h"

namespace photodoc {
class RasterCompositor;
}

namespace skiabridge {

class WexoSkiaView;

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

class WexoSkiaView : public WexoDivuzCanvas, public std::enable_shared_from_this<WexoSkiaView> {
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
  double backingScale() const;
  void updateDrawableSize();
  double drawableWidth() const { return drawablePxW_; }
  double drawableHeight() const { return drawablePxH_; }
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
  cairo_surface_t* presentedFrame() const { return presented_; }

  // Frame loop.
  void setNeedsRender();
  void renderNow();
  bool canPresentFrame() const;
  // A frame surface of width x height device pixels, reused while the size holds.
  cairo_surface_t* acquireFrameSurface(int width, int height);
  void presentFrameSurface(cairo_surface_t* surface);
  void renderFrameDropped();
  void renderFramePresented();
  void renderDOM();
  void renderSceneIncremental();
  bool renderScheduled() const { return renderScheduled_; }
  int renderRetryCount() const { return renderRetryCount_; }
  double renderRetryDelay() const { return renderRetryDelay_; }

  // Camera. World units are document pixels of a raster document.
  cairo_matrix_t cameraMatrix() const;
  WexoPoint worldFromView(WexoPoint view) const;
  void setZoom(double zoom, WexoPoint pan);
  double zoom() const { return zoom_; }
  WexoPoint pan() const { return pan_; }
  double fitPointsPerUnit() const;
  // Zoom 0.9 of the fit scale, pan at the origin.
  void fitPage();
  // `zoom` times the fit scale, pan at the origin; the page stays fitted that
  // way while the drawable changes size (the window settling, the user
  // resizing it) until the camera is changed otherwise.
  void setFitZoom(double zoom);
  bool fitHeld() const { return fitHeld_; }
  bool rulerZoom(double* zoom, double* originX, double* originY) const;
  double zoomPercent() const;
  // Zooms by `factor` keeping the world point under the view point put.
  void zoomAroundView(WexoPoint view, double factor);
  // The next larger stop of the zoom ladder, around the view centre; at the
  // ladder's end the zoom stays.
  void zoomInStep();
  void notifyCameraChanged();
  void setPageRect(double x, double y, double width, double height);

  // View options, clamped to what the canvas accepts; a change redraws, the
  // same values again do not.
  void setViewOptions(const WexoCanvasViewOptions& options);
  const WexoCanvasViewOptions& viewOptions() const { return viewOptions_; }
  void setSnapConfig(const WexoSnapConfig& config) { snapConfig_ = config; }
  const WexoSnapConfig& snapConfig() const { return snapConfig_; }
  void setGuidesLocked(bool locked) { guidesLocked_ = locked; }
  bool guidesLocked() const { return guidesLocked_; }
  // The Text Pencil's fill ("#" and hexadecimal digits), or none.
  void setTextPencilFillHex(std::optional<std::string> hex) { textPencilFillHex_ = std::move(hex); }
  const std::optional<std::string>& textPencilFillHex() const { return textPencilFillHex_; }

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
  void divuzSetPathsScene(void* paths) override { divuzPaths_ = paths; }
  void* divuzPathsScene() const { return divuzPaths_; }
  // The five refreshes that follow a change of the bound document; each ends
  // in one coalesced render request. The rectangle is in document pixels.
  void divuzDocumentDidChange(double x, double y, double width, double height) override;
  void divuzSelectionOnlyDidChange() override;
  void divuzLayerPropsDidChange() override;
  void divuzLayerBoundsDidChange() override;
  void divuzDocumentDidChangeStructure() override;
  photodoc::RasterCompositor* divuzPreviewCompositor() override { return divuzCompositor_.get(); }
  void divuzSetNeedsRender() override { setNeedsRender(); }
  void divuzPreviewDidChange() override {
    divuzInvalidateDocPicture();
    setNeedsRender();
  }
  void divuzApplyPageRect();
  void divuzInvalidateDocPicture();
  bool divuzCameraIsMagnified() const;
  // Document length of one view point at the current camera.
  double nonScalingStrokeUnit() const;
  void drawDivuzCheckerboard(cairo_t* cr) const;
  std::int64_t rtOpacityFirstDigit() const { return rtOpacityFirstDigit_; }

  // Debug frame dumps: the next drawn frame, in full, goes to the path as a
  // PNG; one arming writes one frame.
  void divuzDebugDumpNextFrameTo(const std::string& path);
  // Called with each drawn frame before it is presented.
  void divuzDebugWriteFrame(cairo_surface_t* surface);
  const std::string& divuzDebugFramePath() const { return divuzDebugFramePath_; }

  // Callback blocks installed by the window controller; a block that is not
  // set is skipped.
  std::function<void()> onDocumentUndo;
  std::function<void()> onDocumentRedo;
  std::function<bool(bool redo)> onDivuzHistoryValidate;
  std::function<std::string(bool redo)> onDivuzHistoryLabel;
  std::function<void()> onCameraChanged;

 private:
  explicit WexoSkiaView(WexoSkiaViewHost* host);
  void setupRenderBackend();
  void setupCPURaster();
  void presentCPUFrame(cairo_surface_t* surface);
  void drawFrameContent(cairo_t* cr, const cairo_matrix_t& camera);

  WexoSkiaViewHost* host_ = nullptr;

  // Render backend: the CPU road only; the host widget stands for the layer.
  bool gpuPresent_ = false;
  bool cpuLayer_ = false;
  cairo_surface_t* cpuSurface_ = nullptr;
  int cpuW_ = 0;
  int cpuH_ = 0;
  cairo_surface_t* presented_ = nullptr;
  double drawablePxW_ = 0;
  double drawablePxH_ = 0;

  // Page and camera.
  double wx_ = 0, wy_ = 0, ww_ = 0, wh_ = 0;
  double docW_ = 0, docH_ = 0;
  double zoom_ = 1.0;
  WexoPoint pan_;
  bool fitHeld_ = false;
  // View points per document pixel at the start of a live resize; 0 outside one.
  double divuzResizeAnchorPPU_ = 0;

  // Frame loop.
  bool renderScheduled_ = false;
  double renderRetryDelay_ = 0;
  int renderRetryCount_ = 0;
  bool renderRetryArmed_ = false;
  platform::Timer renderRetryTimer_;
  bool cacheDirtyFull_ = true;

  // Raster document binding.
  photodoc::DivuzDocument* divuz_ = nullptr;
  std::unique_ptr<photodoc::RasterCompositor> divuzCompositor_;
  std::uint64_t divuzEpoch_ = 0;
  std::weak_ptr<WexoDivuzModel> divuzModel_;
  void* divuzPaths_ = nullptr;
  std::int64_t rtOpacityFirstDigit_ = 0;
  bool rtAntsValid_ = false;

  // Empty unless a frame dump is armed.
  std::string divuzDebugFramePath_;

  bool sceneMode_ = false;
  std::string activeTool_ = "select";

  WexoCanvasViewOptions viewOptions_;
  WexoSnapConfig snapConfig_;
  bool guidesLocked_ = false;
  std::optional<std::string> textPencilFillHex_;
};

}  // namespace skiabridge
