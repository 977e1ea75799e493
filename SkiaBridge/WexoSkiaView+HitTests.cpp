// What the tools ask the scene beyond the hit index: snapping a measure or
// a pivot to anchors, where a scissor cut would land, the texts a marquee
// meets and the text that runs along a clicked path.

#include <algorithm>
#include <cmath>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/canvas_hit_visitors.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

namespace {

// How near a pivot comes to an anchor before it snaps (view points).
constexpr double kAnchorSnapPoints = 8;

svgscene::Mat3 mat3_of(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

}  // namespace


bool WexoSkiaView::pivotSnapWorld(WexoPoint world, WexoPoint* snapped) const {
  if (!sceneShown() || selection_.empty()) return false;
  const svgscene::Mat3 camera = mat3_of(cameraMatrix());
  const svgscene::Point screen = camera.apply({world.x, world.y});
  double best = kAnchorSnapPoints * backingScale();
  svgscene::Point out;
  bool took = wexo_pivot_snap(scene_->root, selection_, camera, screen, &best, &out);
  // The selection box's nine points only when strictly nearer: an anchor
  // at the same distance keeps the pivot.
  const svgscene::Rect box = selectionWorldBBox();
  if (!box.empty()) {
    const double xs[3] = {box.x0, (box.x0 + box.x1) / 2, box.x1};
    const double ys[3] = {box.y0, (box.y0 + box.y1) / 2, box.y1};
    for (double y : ys) {
      for (double x : xs) {
        const svgscene::Point s = camera.apply({x, y});
        const double d = std::hypot(s.x - screen.x, s.y - screen.y);
        if (d < best) {
          best = d;
          out = {x, y};
          took = true;
        }
      }
    }
  }
  if (took) *snapped = {out.x, out.y};
  return took;
}




svgscene::TextEngine* WexoSkiaView::textEngine() {
  // Made on first use: it loads the fonts.
  if (!textMeasureEngine_) textMeasureEngine_ = std::make_unique<svgscene::TextEngine>();
  return textMeasureEngine_->ready() ? textMeasureEngine_.get() : nullptr;
}

std::uint64_t WexoSkiaView::textHitAtWorld(WexoPoint world) {
  svgscene::TextEngine* engine = scene_ ? textEngine() : nullptr;
  return engine ? te_text_hit_at_world(*scene_, *engine, {world.x, world.y}, &textHits_.measures) : 0;
}


bool WexoSkiaView::textLocalBoxFor(std::uint64_t id, svgscene::Rect* box) {
  svgscene::TextEngine* engine = scene_ ? textEngine() : nullptr;
  const svgscene::Node* node = engine ? scene_->find(id) : nullptr;
  return node && te_text_local_box(scene_->root, *engine, *node, box);
}

bool WexoSkiaView::textWorldBBoxFor(std::uint64_t id, svgscene::Rect* box) {
  svgscene::TextEngine* engine = scene_ ? textEngine() : nullptr;
  return engine && te_text_world_box(*scene_, *engine, id, box);
}

}  // namespace skiabridge
