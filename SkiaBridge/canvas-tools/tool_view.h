#pragma once

// What a canvas tool sees of the view: the camera as far as tools use it,
// the pointer, frame requests, guides, the tool choice, the box of live
// measurements and the engine that measures text. Main thread only.

#include <string>
#include <string_view>

#include "SkiaBridge/values/WexoCanvasViewOptions.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/mat3.h"

namespace svgscene {
class TextEngine;
}  // namespace svgscene

namespace skiabridge {

class LiveInfoBox;

class ToolView {
 public:
  virtual ~ToolView() = default;

  // The grid point nearest `world` while snapping is on, else `world`.
  virtual WexoPoint gridSnap(WexoPoint world) const = 0;
  virtual const WexoSnapConfig& snapConfig() const = 0;
  // View points per world unit at the current camera; 0 without a page.
  virtual double viewPointsPerUnit() const = 0;
  // Device pixels per view point.
  virtual double backingScale() const = 0;
  // The camera from world units to device pixels.
  virtual svgscene::Mat3 worldToDevice() const { return {}; }

  // The left button is down on the canvas.
  virtual bool leftButtonDown() const = 0;
  // A host shows the canvas; a detached canvas takes no gesture further.
  virtual bool attachedToHost() const = 0;
  // An editable scene is shown.
  virtual bool sceneShown() const = 0;

  // A coalesced frame request, a frame now, and a frame over the document
  // raster as it is cached.
  virtual void setNeedsRender() = 0;
  virtual void renderNow() = 0;
  virtual void presentFromCache() = 0;
  // The next frame is drawn whole, not only where something changed.
  virtual void markFullRedraw() = 0;
  // The shown scene changed inside an open transaction: drawn again now.
  virtual void sceneEdited() {
    markFullRedraw();
    renderNow();
  }
  // The current tool's overlay started or stopped animating.
  virtual void overlayAnimationChanged() = 0;
  // Where marching dashes of a `cycle` view points long pattern stand now,
  // in device pixels.
  virtual float antsPhaseForCycle(double cycle) const = 0;
  // Drops the pictures a live move drew of the selection and the rest.
  virtual void clearMovePreviewPictures() = 0;

  // The window's box of live measurements, one per canvas.
  virtual LiveInfoBox& liveInfo() = 0;
  // The canvas's engine for measuring text; null without fonts.
  virtual svgscene::TextEngine* textEngine() { return nullptr; }

  // The current tool's name ("spray", "eraser", …).
  virtual std::string_view currentTool() const { return {}; }
  // A tool hands the choice back to another ("select" after a zoom drag).
  virtual void selectTool(std::string_view /*tool*/) {}
  // An edit ended by Escape or Ctrl+Return asks for the selection tool.
  virtual void requestSelectTool() { selectTool("select"); }
  // A tool's refusal, said to the user.
  virtual void reportToolFailure(const std::string& /*operation*/, const std::string& /*sentence*/) {}

  // The page, world units; empty without one.
  virtual svgscene::Rect pageBox() const { return {}; }
  // The guide under a view point; false without one.
  virtual bool guideAt(WexoPoint /*view*/, std::string* /*id*/, std::string* /*kind*/, double* /*coord*/) const {
    return false;
  }
  // A dragged guide shows at a coordinate (or, with an empty id, as it is).
  virtual void showGuideAt(const std::string& /*id*/, const std::string& /*kind*/, double /*coord*/) {}
  // Moves a guide as one undo step; false when nothing moved.
  virtual bool moveGuide(const std::string& /*id*/, double /*coord*/) { return false; }
  // The camera zooms to a world box, or by a factor about a view point.
  virtual void zoomToBox(const svgscene::Rect& /*box*/) {}
  virtual void zoomClick(bool /*out*/, WexoPoint /*view*/) {}
  // Pans the camera by a view offset.
  virtual void panBy(WexoPoint /*viewDelta*/) {}
};

}  // namespace skiabridge
