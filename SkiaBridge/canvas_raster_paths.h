#pragma once

// The raster face's paths over the paths scene a canvas has bound: the
// outlines of the active, selected and edited paths, the type and placed art
// drawn over the composite, the path marquee, hit tests of raster paths and
// shape-layer anchors, and path creation from the pen and shape tools.
// Main thread only.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "SkiaBridge/values/WexoPoint.h"

namespace svgscene {
struct Node;
}  // namespace svgscene

namespace skiabridge {

class CanvasSelection;
class WexoSkiaView;

class CanvasRasterPaths {
 public:
  // Writes the selection of the paths scene through `selection`.
  CanvasRasterPaths(WexoSkiaView& view, CanvasSelection& selection) : view_(view), selection_(selection) {}
  CanvasRasterPaths(const CanvasRasterPaths&) = delete;
  CanvasRasterPaths& operator=(const CanvasRasterPaths&) = delete;

  bool divuzToolIsPathFamily() const;
  bool divuzToolIsTextFamily() const;
  // Outlines of the active, selected and edited paths (device pixels).
  void divuzDrawPathsOverlay(cairo_t* cr);
  // Type and placed art of the paths scene; `cr` has the camera applied.
  void divuzDrawTextOverlay(cairo_t* cr);
  void divuzDrawArtOverlay(cairo_t* cr);
  // Marching-ants rectangle between two document points (device pixels).
  void divuzDrawPathMarquee(cairo_t* cr, double fromX, double fromY, double toX, double toY);
  void divuzActivePathDidChange();
  // The "id" of the topmost raster path under the document point, or "".
  std::string divuzPathIdAtDocX(double x, double y);
  bool divuzPathsClaimPressAtView(WexoPoint view, WexoPoint world);
  bool divuzDirectSelectPressClaimedByPathsAtView(WexoPoint view, WexoPoint world);
  // A grip of the shape-layer path being edited is under the view point.
  bool divuzPathEditGripHitAtView(WexoPoint view);
  void divuzDropPathSelection();
  std::uint64_t divuzActiveShapePathNode();
  // 0 not a shape-layer press, 1 a grip, 2 the shape's path, 3 a miss.
  std::int64_t divuzShapeLayerArrowPressAtView(WexoPoint view, WexoPoint world, bool white);
  // The anchors of the active shape layer's path inside the rectangle
  // (document pixels); the number of points selected.
  std::int64_t divuzSelectShapeAnchorsInDocRect(double left, double top, double right, double bottom, bool additive);
  bool divuzPathEditHasSelectedPoints() const;
  bool divuzDirectSelectHasVectorSelection() const;
  void divuzCreatePathWithD(const std::string& d, bool select) { divuzCreatePathWithD(d, select, "Pen"); }
  // A shape layer filled with the toolbox foreground, or the work path where
  // the document takes no shape layers.
  void divuzCreatePathWithD(const std::string& d, bool select, const std::string& label);
  std::uint64_t divuzNodeIdForPathId(const std::string& pathId) const;

 private:
  // Draws the paths scene's items that `wanted` accepts (camera applied).
  void divuzDrawItems(cairo_t* cr, const std::function<bool(const svgscene::Node&)>& wanted);

  WexoSkiaView& view_;
  CanvasSelection& selection_;
};

}  // namespace skiabridge
