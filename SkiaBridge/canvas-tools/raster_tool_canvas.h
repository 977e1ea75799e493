#pragma once

// What the raster tools see of their canvas while a raster document is
// bound: the raster model, the compositor that previews a gesture, the
// camera in both directions, snapping, frame requests and one road for a
// refused command. The canvas implements it; tools reach the document only
// through the model. Main thread only.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "SkiaBridge/values/WexoPoint.h"
#include "SkiaBridge/canvas-tools/canvas_tool.h"

namespace photodoc {
class DivuzDocument;
class RasterCompositor;
}  // namespace photodoc

namespace svgscene {
class Scene;
struct Rect;
}  // namespace svgscene

namespace skiabridge {

class RasterSession;

// Modifier bits of a raster pointer event, the device-independent part of
// the desktop's flags; Command is Ctrl here, Control is Meta.
enum RasterFlag : std::uint64_t {
  kRasterShift = 0x20000,
  kRasterControl = 0x40000,
  kRasterOption = 0x80000,
  kRasterCommand = 0x100000,
  kRasterFlagMask = 0xffff0000,
};

// One pointer event of the raster road: the point (view and document), the
// modifiers, the click count of a press and the pen's pressure (1 for a
// mouse).
struct RasterPointer {
  WexoPoint view;
  WexoPoint world;
  std::uint64_t flags = 0;
  int clicks = 1;
  float pressure = 1.0F;

  bool shift() const { return (flags & kRasterShift) != 0; }
  bool option() const { return (flags & kRasterOption) != 0; }
  bool command() const { return (flags & kRasterCommand) != 0; }
  bool control() const { return (flags & kRasterControl) != 0; }
};

// The flags a plain tool pointer carries.
inline std::uint64_t raster_flags_of(const ToolPointer& pointer, bool command = false, bool control = false) {
  const auto bit = [](bool on, std::uint64_t flag) { return on ? flag : std::uint64_t{0}; };
  return bit(pointer.shift, kRasterShift) | bit(pointer.alt, kRasterOption) | bit(command, kRasterCommand) |
         bit(control, kRasterControl);
}

class RasterToolCanvas {
 public:
  virtual ~RasterToolCanvas() = default;

  // Null while no model is attached (tools then do nothing).
  virtual std::shared_ptr<RasterSession> rasterModel() const = 0;
  virtual photodoc::DivuzDocument* rasterDocument() const = 0;
  virtual photodoc::RasterCompositor* rasterCompositor() const = 0;
  virtual const std::string& rasterToolId() const = 0;
  virtual WexoPoint rasterViewFromDoc(WexoPoint doc) const = 0;
  // Guides and page edges within reach of `doc`; none while Control is held.
  virtual WexoPoint rasterSnap(WexoPoint doc, std::uint64_t flags) const = 0;
  // The toolbox colours, 0xRRGGBB.
  virtual std::uint32_t rasterForegroundRGB() const = 0;
  virtual std::uint32_t rasterBackgroundRGB() const = 0;
  // Pixels of the document changed inside the rectangle (document pixels);
  // an empty one refreshes the whole document.
  virtual void rasterDocumentDidChange(double x, double y, double width, double height) = 0;
  // The compositor's preview changed: pictures are dropped and a frame asked.
  virtual void rasterPreviewChanged() = 0;
  virtual void rasterPresentFromCache() = 0;
  virtual void rasterRenderNow() = 0;
  virtual void rasterUpdateAnts() = 0;
  // The selection outline moved with a preview: the ants are made anew.
  virtual void rasterInvalidateAnts() = 0;
  // A command the user asked for did nothing; the sentence goes to the log,
  // the Errors window and a beep.
  virtual void rasterReportFailure(std::string_view operation, const std::string& error) = 0;
  virtual void rasterBeep() = 0;
  // The smart object whose placement waits for its confirmation, 0 when
  // none; ending it confirms or drops it (false when none waits).
  virtual std::uint64_t rasterPlacementLayer() const = 0;
  virtual bool rasterEndPlacement(bool confirm) = 0;
  // A transform box (Free Transform, the scale cage) began, changed or
  // ended: the Transform palette follows.
  virtual void rasterTransformChanged() = 0;
  // The direct-select tool's press lands on a path of the document, which
  // the vector road edits; otherwise the path selection is dropped.
  virtual bool rasterPathsClaimDirectSelectPress(WexoPoint view, WexoPoint world) = 0;
  // The direct-select tool holds selected path points.
  virtual bool rasterHasVectorSelection() const = 0;
  // The paths scene as the canvas shows it (null when none is bound), the
  // node of the active shape layer's path in it (0 when none), and the
  // camera: document pixels to device pixels, device pixels per view point.
  virtual svgscene::Scene* rasterPathsScene() = 0;
  virtual std::uint64_t rasterShapePathNode() = 0;
  virtual cairo_matrix_t rasterCamera() const = 0;
  virtual double rasterBackingScale() const = 0;
  // An arrow's press on the active shape layer: 0 there is none, 1 a grip
  // of the edited path is under it, 2 it lands on the shape's path (the
  // white arrow: on a path of the document), 3 it misses.
  virtual std::int64_t rasterShapeLayerArrowPress(WexoPoint view, WexoPoint world, bool white) = 0;
  // The anchor marquee over the active shape layer's path; the number of
  // points selected. Dropping the path selection ends path editing too.
  virtual std::int64_t rasterSelectShapeAnchors(const svgscene::Rect& rect, bool additive) = 0;
  virtual void rasterDropPathSelection() = 0;
  // A shape tool's outline (path data in document pixels) becomes a shape
  // layer of the foreground, or a work path; not selected.
  virtual void rasterCreatePath(const std::string& pathData, const std::string& label) = 0;
  // The document's size or geometry changed (crop, straighten): the page
  // and the layer structure are read again.
  virtual void rasterGeometryChanged() = 0;
  // The eyedropper picked 0xRRGGBB: "WexoDivuzToolColorPicked" goes out
  // and the toolbox takes it as the foreground, or the background.
  virtual void rasterColourPicked(std::uint32_t rgb, bool background) = 0;
  // The type layer under a document point opened with the Type tool (the
  // Move tool's double click); false when there is none.
  virtual bool rasterEditTypeLayerAt(WexoPoint /*doc*/) { return false; }
  // Milliseconds of a monotonic clock.
  virtual std::uint64_t rasterClockMs() const = 0;
};

}  // namespace skiabridge
