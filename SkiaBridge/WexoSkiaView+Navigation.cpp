// The view options the window sets one at a time; the navigation that
// shared this file is CanvasNavigation's (canvas_navigation.cpp).

#include "SkiaBridge/WexoSkiaView.h"
#include "vector-engine/render/scene_renderer.h"

namespace skiabridge {

// ---- View options ----

void WexoSkiaView::setDisplayQuality(int quality) {
  WexoCanvasViewOptions next = viewOptions_;
  next.display_quality = quality == 0 || quality == 2 ? quality : 1;
  if (next.display_quality == viewOptions_.display_quality &&
      (!renderer_ || renderer_->quality == next.display_quality)) {
    return;
  }
  viewOptions_ = next;
  if (!renderer_) return;
  renderer_->quality = next.display_quality;
  ppImage_.reset();
  invalidateDocPicture();
  cacheDirtyFull_ = true;
  setNeedsRender();
}

void WexoSkiaView::setWireframe(bool on) {
  if (on == viewOptions_.wireframe) return;
  viewOptions_.wireframe = on;
  if (!on) outlineRaster_.drop();
  setNeedsRender();
}

void WexoSkiaView::setPixelPreview(bool on) {
  if (on == viewOptions_.pixel_preview) return;
  viewOptions_.pixel_preview = on;
  if (!on) ppImage_.reset();
  setNeedsRender();
}

void WexoSkiaView::setGridConfig(const WexoGridConfig& grid) {
  WexoCanvasViewOptions next = viewOptions_;
  next.grid = grid;
  next = clamped_view_options(next);
  if (next.grid == viewOptions_.grid) return;
  viewOptions_.grid = next.grid;
  if (viewOptions_.grid_visible) setNeedsRender();
}

void WexoSkiaView::setPageMargin(double margin) {
  margin = margin < 0 ? 0 : margin;
  if (margin == viewOptions_.page_margin) return;
  viewOptions_.page_margin = margin;
  setNeedsRender();
}

#define KORVI_PLAIN_OPTION(setter, field)    \
  void WexoSkiaView::setter(bool value) {    \
    if (viewOptions_.field == value) return; \
    viewOptions_.field = value;              \
    setNeedsRender();                        \
  }
KORVI_PLAIN_OPTION(setGridVisible, grid_visible)
KORVI_PLAIN_OPTION(setGuidesHidden, guides_hidden)
KORVI_PLAIN_OPTION(setBoundingBoxHidden, bounding_box_hidden)
KORVI_PLAIN_OPTION(setSelectionEdgesHidden, selection_edges_hidden)
KORVI_PLAIN_OPTION(setArtboardHidden, artboard_hidden)
KORVI_PLAIN_OPTION(setTransparencyVisible, transparency_visible)
#undef KORVI_PLAIN_OPTION

}  // namespace skiabridge
