// The canvas's text measures: its measuring engine and the boxes and hits
// of the texts of the shown scene.

#include <algorithm>
#include <cmath>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/canvas_hit_visitors.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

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
