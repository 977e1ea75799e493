// The canvas's view options: each change drops what was drawn with the old
// value and redraws once.

#include "SkiaBridge/canvas_view_options.h"

#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas_path_host.h"
#include "SkiaBridge/document_raster_cache.h"
#include "vector-engine/render/scene_renderer.h"

namespace skiabridge {

// Clamping comes before the comparison, so out-of-range input that clamps to the values already
// held returns without a redraw. The new values are stored before anything is dropped.
void CanvasViewOptions::setValues(const WexoCanvasViewOptions& options) {
  WexoCanvasViewOptions next = clamped_view_options(options);
  if (next == values_) return;
  const WexoCanvasViewOptions before = values_;
  values_ = next;
  // What the document raster or its stand-ins were drawn with.
  if (next.display_quality != before.display_quality && renderer_) {
    // `renderer_` is a reference to a pointer owned elsewhere and may be null. The quality is then
    // only kept in `values_`.
    renderer_->quality = next.display_quality;
    commits_.invalidateDocPicture();
  }
  if (!next.wireframe) outline_.drop();
  if (!next.pixel_preview) pixelPreview_.reset();
  repaint_.setNeedsRender();
}

void CanvasViewOptions::setDisplayQuality(int quality) {
  WexoCanvasViewOptions next = values_;
  // 0 and 2 are kept and every other number becomes 1, so 7 and -1 both give 1.
  next.display_quality = quality == 0 || quality == 2 ? quality : 1;
  // An equal stored quality is not enough to return: a renderer that still holds another quality
  // must be brought into line, and its old picture dropped.
  if (next.display_quality == values_.display_quality && (!renderer_ || renderer_->quality == next.display_quality)) {
    return;
  }
  values_ = next;
  if (!renderer_) return;
  renderer_->quality = next.display_quality;
  pixelPreview_.reset();
  commits_.invalidateDocPicture();
  repaint_.markFullRedraw();
  repaint_.setNeedsRender();
}

void CanvasViewOptions::setWireframe(bool on) {
  if (on == values_.wireframe) return;
  values_.wireframe = on;
  if (!on) outline_.drop();
  repaint_.setNeedsRender();
}

void CanvasViewOptions::setPixelPreview(bool on) {
  if (on == values_.pixel_preview) return;
  values_.pixel_preview = on;
  if (!on) pixelPreview_.reset();
  repaint_.setNeedsRender();
}

// `clamped_view_options` takes a whole set of options, so the grid is clamped inside a copy and
// only the grid is taken back. While the grid is hidden a change is stored without a redraw;
// `setGridVisible` requests one when it turns the grid on.
void CanvasViewOptions::setGridConfig(const WexoGridConfig& grid) {
  WexoCanvasViewOptions next = values_;
  next.grid = grid;
  next = clamped_view_options(next);
  if (next.grid == values_.grid) return;
  values_.grid = next.grid;
  if (values_.grid_visible) repaint_.setNeedsRender();
}

void CanvasViewOptions::setPageMargin(double margin) {
  // A negative margin counts as 0, so -5 on a page whose margin is already 0 changes nothing.
  margin = margin < 0 ? 0 : margin;
  if (margin == values_.page_margin) return;
  values_.page_margin = margin;
  repaint_.setNeedsRender();
}

// The member pointer picks the flag, so one body serves the flags that have no cached drawing to
// drop. Wireframe and pixel preview need their own setters because switching them off also frees a
// raster.
void CanvasViewOptions::setPlain(bool WexoCanvasViewOptions::*field, bool value) {
  if (values_.*field == value) return;
  values_.*field = value;
  repaint_.setNeedsRender();
}

void CanvasViewOptions::setGridVisible(bool on) { setPlain(&WexoCanvasViewOptions::grid_visible, on); }
void CanvasViewOptions::setGuidesHidden(bool hidden) { setPlain(&WexoCanvasViewOptions::guides_hidden, hidden); }
void CanvasViewOptions::setBoundingBoxHidden(bool hidden) {
  setPlain(&WexoCanvasViewOptions::bounding_box_hidden, hidden);
}
void CanvasViewOptions::setSelectionEdgesHidden(bool hidden) {
  setPlain(&WexoCanvasViewOptions::selection_edges_hidden, hidden);
}
void CanvasViewOptions::setArtboardHidden(bool hidden) { setPlain(&WexoCanvasViewOptions::artboard_hidden, hidden); }
void CanvasViewOptions::setTransparencyVisible(bool on) {
  setPlain(&WexoCanvasViewOptions::transparency_visible, on);
}

// There is no comparison with the previous guide here: each call requests a redraw, even for an
// unchanged coordinate.
void CanvasViewOptions::setGuideOverride(const GuideOverride& dragged) {
  guideOverride_ = dragged;
  repaint_.setNeedsRender();
}

}  // namespace skiabridge
