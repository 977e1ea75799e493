// The canvas's text measures: its measuring engine and the boxes and hits
// of the texts of the shown scene.

#include "SkiaBridge/canvas_text_measures.h"

#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

CanvasTextMeasures::CanvasTextMeasures(svgscene::Scene* const& scene) : scene_(scene) {}

CanvasTextMeasures::~CanvasTextMeasures() = default;

svgscene::TextEngine* CanvasTextMeasures::engine() {
  // Made on first use: it loads the fonts.
  if (!engine_) engine_ = std::make_unique<svgscene::TextEngine>();
  return engine_->ready() ? engine_.get() : nullptr;
}

std::uint64_t CanvasTextMeasures::textHitAtWorld(WexoPoint world) {
  svgscene::TextEngine* engine = scene_ ? this->engine() : nullptr;
  return engine ? te_text_hit_at_world(*scene_, *engine, {world.x, world.y}, &caches_.measures) : 0;
}

bool CanvasTextMeasures::textLocalBoxFor(std::uint64_t id, svgscene::Rect* box) {
  svgscene::TextEngine* engine = scene_ ? this->engine() : nullptr;
  const svgscene::Node* node = engine ? scene_->find(id) : nullptr;
  return node && te_text_local_box(scene_->root, *engine, *node, box);
}

bool CanvasTextMeasures::textWorldBBoxFor(std::uint64_t id, svgscene::Rect* box) {
  svgscene::TextEngine* engine = scene_ ? this->engine() : nullptr;
  return engine && te_text_world_box(*scene_, *engine, id, box);
}

}  // namespace skiabridge
