/*
 * Turns presses and drags on the thumbnail into canvas movement. Each handled step picks a
 * geometry through effective(), clamps the pointer into the drawn page, then either reports a
 * document point to onCentre or a relative shift to onPan. Only the pan road uses centre_, which
 * press() and release() clear so that one gesture never continues from the last.
 */
#include "Brenlow/models/palettes/WexoNavigatorDrag.h"

#include <algorithm>

namespace brenlow {

std::optional<WexoNavigatorGeometry> WexoNavigatorDrag::effective(WexoSize size) const {
  if (targets_.liveCamera) {
    if (std::optional<WexoNavigatorCamera> camera = targets_.liveCamera()) {
      std::optional<WexoNavigatorGeometry> live = WexoNavigatorGeometry::make(*camera, size);
      if (live && live->hasCamera) return live;
    }
  }
  if (geometry_ && geometry_->hasCamera) return geometry_;
  return std::nullopt;
}

void WexoNavigatorDrag::press(skiabridge::WexoPoint p, WexoSize size) {
  active_ = true;
  centre_.reset();
  step(p, size, true);
}

void WexoNavigatorDrag::drag(skiabridge::WexoPoint p, WexoSize size) {
  if (active_) step(p, size, false);
}

void WexoNavigatorDrag::release() {
  active_ = false;
  centre_.reset();
}

void WexoNavigatorDrag::step(skiabridge::WexoPoint at, WexoSize size, bool starting) {
  const std::optional<WexoNavigatorGeometry> g = effective(size);
  if (!g) return;
  const WexoRect& page = g->pageRect;
  // std::clamp needs its lower bound not above its upper one, hence the inner max for a page of
  // negative extent.
  const skiabridge::WexoPoint p{std::clamp(at.x, page.minX(), std::max(page.minX(), page.maxX())),
                                std::clamp(at.y, page.minY(), std::max(page.minY(), page.maxY()))};
  std::optional<WexoNavigatorCamera> camera;
  if (targets_.liveCamera) camera = targets_.liveCamera();
  if (camera && g->scale > 0) {
    if (targets_.onCentre) {
      targets_.onCentre({camera->page.x + (p.x - page.x) / g->scale, camera->page.y + (p.y - page.y) / g->scale});
    }
    return;
  }
  const skiabridge::WexoPoint anchor =
      starting ? skiabridge::WexoPoint{g->viewRect.midX(), g->viewRect.midY()} : centre_.value_or(p);
  centre_ = p;
  const double dx = p.x - anchor.x, dy = p.y - anchor.y;
  if (dx == 0 && dy == 0) return;
  // The pan runs against the pointer: with zoom 2 and scale 0.5, moving 10 thumbnail points right
  // is 20 document units, so -40 view points.
  if (targets_.onPan) targets_.onPan({g->zoom * (-dx / g->scale), g->zoom * (-dy / g->scale)});
}

}  // namespace brenlow
