#pragma once

// What a canvas tool sees of its canvas: the camera as far as tools use it,
// the pointer and frame requests. The canvas (WexoSkiaView) implements it;
// tests give tools a fake. Main thread only.

#include <string>

#include "SkiaBridge/WexoPoint.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

class LiveInfoBox;

class ToolCanvas {
 public:
  virtual ~ToolCanvas() = default;

  // The grid point nearest `world` while snapping is on, else `world`.
  virtual WexoPoint gridSnap(WexoPoint world) const = 0;
  // View points per world unit at the current camera; 0 without a page.
  virtual double viewPointsPerUnit() const = 0;
  // Device pixels per view point.
  virtual double backingScale() const = 0;

  // The left button is down on the canvas.
  virtual bool leftButtonDown() const = 0;
  // A host shows the canvas; a detached canvas takes no gesture further.
  virtual bool attachedToHost() const = 0;

  // An editable scene is shown.
  virtual bool sceneShown() const = 0;
  // Every selected element is a picture.
  virtual bool selectionIsAllImages() const = 0;
  // The union of the selected elements' visual bounds, world units; empty
  // without a selection.
  virtual svgscene::Rect selectionInkBox() const = 0;

  // A coalesced frame request, a frame now, and a frame over the document
  // raster as it is cached.
  virtual void setNeedsRender() = 0;
  virtual void renderNow() = 0;
  virtual void presentFromCache() = 0;
  // The next frame is drawn whole, not only where something changed.
  virtual void markFullRedraw() = 0;
  // The current tool's overlay started or stopped animating.
  virtual void overlayAnimationChanged() = 0;
  // Where marching dashes of a `cycle` view points long pattern stand now,
  // in device pixels.
  virtual float antsPhaseForCycle(double cycle) const = 0;
  // Drops the pictures a live move drew of the selection and the rest.
  virtual void clearMovePreviewPictures() = 0;

  // What tools make goes to the window's model; world units.
  virtual void createLine(WexoPoint from, WexoPoint to) = 0;
  // Path data of absolute M, L and Z; `select` selects the new path.
  virtual void createPath(const std::string& d, bool select) = 0;

  // The window's box of live measurements, one per canvas.
  virtual LiveInfoBox& liveInfo() = 0;
};

}  // namespace skiabridge
