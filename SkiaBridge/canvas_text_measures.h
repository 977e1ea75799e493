#pragma once

// The canvas's text measures: its measuring engine, made on first use, and
// the hits and boxes of the texts of the shown scene. Main thread only.

#include <cstdint>
#include <memory>

#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

class CanvasTextMeasures {
 public:
  // `scene` is the view's shown scene, followed as it changes.
  explicit CanvasTextMeasures(svgscene::Scene* const& scene);
  ~CanvasTextMeasures();
  CanvasTextMeasures(const CanvasTextMeasures&) = delete;
  CanvasTextMeasures& operator=(const CanvasTextMeasures&) = delete;

  // Null when it cannot shape; made on first use, as it loads the fonts.
  svgscene::TextEngine* engine();
  // The topmost shown text within 3 of its own units of a world point, or 0.
  std::uint64_t textHitAtWorld(WexoPoint world);
  // A text's box as laid out, in its own user space and in the world.
  bool textLocalBoxFor(std::uint64_t id, svgscene::Rect* box);
  bool textWorldBBoxFor(std::uint64_t id, svgscene::Rect* box);
  // What the hits and the cage draws keep between them.
  TextHitCaches& caches() const { return caches_; }

 private:
  svgscene::Scene* const& scene_;
  std::unique_ptr<svgscene::TextEngine> engine_;
  mutable TextHitCaches caches_;
};

}  // namespace skiabridge
