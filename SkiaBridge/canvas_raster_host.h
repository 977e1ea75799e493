#pragma once

// The raster tools' side of a canvas: the pointer and keys offered to them
// first while a raster document is bound, what they ask of the canvas
// (camera, snapping, colours, refreshes, the road of a refused command),
// Free Transform, the Transform palette's edits and percentage scaling.
// It owns the tools' dispatch and the typed opacity digits. Main thread only.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "SkiaBridge/canvas-tools/raster_keys.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/canvas-tools/raster_transform_fields.h"
#include "SkiaBridge/values/WexoPoint.h"

namespace skiabridge {

class CanvasToolSeat;
class RasterToolDispatch;
class WexoSkiaView;

// The window's sinks for what the raster tools ask of it; a sink not set is
// skipped.
struct CanvasRasterSinks {
  // The raster tools' foreground and background (0xRRGGBB); black and
  // white when unset.
  std::function<void(std::uint32_t* foreground, std::uint32_t* background)> rtToolboxColours;
  // The eyedropper's colour for the toolbox (the background when asked).
  std::function<void(std::uint32_t rgb, bool background)> onRasterColourPicked;
  // A raster tool's command was refused: the Errors window shows
  // "<operation>: <reason>"; a beep asks for attention.
  std::function<void(const std::string& operation, const std::string& error)> onRasterToolFailure;
  std::function<void()> onBeep;
  // A tool letter chose a raster tool by its id.
  std::function<void(const std::string& tool)> onRasterSelectTool;
  // D (default colours) and X (swapped colours).
  std::function<void(bool swap)> onRasterToolColours;
  // A bracket key's new brush diameter or hardness; true when the window
  // applied it (without an answer the canvas stores it itself).
  std::function<bool(std::optional<double> diameter, std::optional<double> hardness)> onRasterBrushStep;
  // A Free Transform box or the scale cage began, changed or ended.
  std::function<void()> onDivuzTransformChanged;
};

class CanvasRasterHost final : public RasterToolCanvas {
 public:
  // The tool and cursor change through `seat`; `paths` is the raster
  // document's paths scene as the view holds it.
  CanvasRasterHost(WexoSkiaView& view, CanvasToolSeat& seat, void* const& paths);
  ~CanvasRasterHost() override;
  CanvasRasterHost(const CanvasRasterHost&) = delete;
  CanvasRasterHost& operator=(const CanvasRasterHost&) = delete;

  RasterToolDispatch& tools() { return *tools_; }
  const RasterToolDispatch& tools() const { return *tools_; }
  // A pending smart-object placement of the bound model is outlined and
  // waits for a click or Return (confirm) or Escape (cancel); false when
  // the layer is not the model's pending placement. `report` receives the
  // sentence of a confirmation that failed. rasterEndPlacement confirms or
  // cancels it.
  bool beginPlacement(std::uint64_t layerId, std::function<void(const std::string&)> report = {});
  bool placementActive() const;

  // The raster road of the pointer; false where the vector road goes on.
  bool rasterMouseDown(const RasterPointer& event);
  bool rasterMouseDragged(const RasterPointer& event);
  bool rasterMouseUp(const RasterPointer& event);
  void rasterModifiersChanged(bool shift, bool alt, bool command);
  // Escape, a tool switch and an unbind: the gesture ends, nothing recorded.
  void rasterCancelGesture();
  bool hasDivuzPointPickHandler() const;
  RasterPointer rasterPointer(WexoPoint view, std::uint64_t flags, int clicks = 1, float pressure = 1) const;
  // A key outside text editing: Return and Escape for an open polygon or a
  // gesture, arrows nudge, tool letters, brush brackets, opacity digits.
  // `text` is the typed character; `seconds` the key's time.
  bool rasterKeyDown(RasterKey key, std::string_view text, std::uint64_t flags, double seconds);
  // The first opacity digit waiting for a second; -1 after a bind.
  std::int64_t rtOpacityFirstDigit() const { return opacityFirstDigit_; }
  // A document was bound: no digit waits.
  void documentBound();

  // Opens Free Transform on the active layer (true when one is open) and
  // asks whether one is open; Return commits it, Escape cancels it.
  bool divuzBeginFreeTransform();
  bool divuzFreeTransformActive() const;
  bool divuzCanBeginFreeTransform();
  // Return with no modifier: commits Free Transform or a placement, else
  // hides a shown scale cage; false leaves the key to the canvas.
  bool rasterSealTransformOnReturn();
  // The Transform palette's questions and edits (see RasterTransformFields).
  WexoDivuzTransformState divuzTransformStateForReferencePoint(std::int64_t reference);
  bool divuzTransformSetField(std::int64_t field, double value, std::int64_t reference, bool constrain);
  bool divuzTransformCommit();
  bool divuzTransformCancel();
  // Flips (0, 1) and turns (2 to 4) of the active layer or its mask.
  bool divuzTransformActiveLayer(std::int64_t kind);
  // Centred percentage scaling of the active layer (a copy of it with
  // `copy`), and its compositor preview.
  bool divuzScaleActiveLayer(double horizontal, double vertical, bool copy);
  void divuzPreviewScaleActiveLayer(double horizontal, double vertical);
  void divuzClearScalePreview();

  // What the raster tools ask of the canvas (RasterToolCanvas).
  std::shared_ptr<RasterSession> rasterModel() const override;
  photodoc::DivuzDocument* rasterDocument() const override;
  photodoc::RasterCompositor* rasterCompositor() const override;
  const std::string& rasterToolId() const override;
  WexoPoint rasterViewFromDoc(WexoPoint doc) const override;
  WexoPoint rasterSnap(WexoPoint doc, std::uint64_t flags) const override;
  std::uint32_t rasterForegroundRGB() const override;
  std::uint32_t rasterBackgroundRGB() const override;
  void rasterDocumentDidChange(double x, double y, double width, double height) override;
  void rasterPreviewChanged() override;
  void rasterPresentFromCache() override;
  void rasterRenderNow() override;
  void rasterUpdateAnts() override;
  void rasterInvalidateAnts() override;
  void rasterReportFailure(std::string_view operation, const std::string& error) override;
  void rasterBeep() override;
  std::uint64_t rasterClockMs() const override;
  std::uint64_t rasterPlacementLayer() const override;
  bool rasterEndPlacement(bool confirm) override;
  bool rasterPathsClaimDirectSelectPress(WexoPoint view, WexoPoint world) override;
  bool rasterHasVectorSelection() const override;
  svgscene::Scene* rasterPathsScene() override;
  std::uint64_t rasterShapePathNode() override;
  cairo_matrix_t rasterCamera() const override;
  double rasterBackingScale() const override;
  std::int64_t rasterShapeLayerArrowPress(WexoPoint view, WexoPoint world, bool white) override;
  std::int64_t rasterSelectShapeAnchors(const svgscene::Rect& rect, bool additive) override;
  void rasterDropPathSelection() override;
  void rasterCreatePath(const std::string& pathData, const std::string& label) override;
  void rasterColourPicked(std::uint32_t rgb, bool background) override;
  void rasterGeometryChanged() override;
  void rasterTransformChanged() override;
  bool rasterEditTypeLayerAt(WexoPoint doc) override;

 private:
  WexoSkiaView& view_;
  CanvasToolSeat& seat_;
  void* const& paths_;
  std::unique_ptr<RasterToolDispatch> tools_;
  RasterOpacityDigits opacityDigits_;
  std::int64_t opacityFirstDigit_ = 0;
};

}  // namespace skiabridge
