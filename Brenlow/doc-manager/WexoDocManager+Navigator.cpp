// What the Navigator palette asks of its window: the canvas camera and a zoom.

#include <cmath>
#include <memory>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "SkiaBridge/canvas_navigation.h"
#include "platform/main_queue.h"

namespace brenlow {

// Answers nullopt when there is no canvas or its figures can't be used. The negated comparisons
// also turn away NaN. Corner pairs become origin and size: a page from x 10 to x 110 gives x 10,
// width 100.
std::optional<WexoNavigatorCamera> WexoDocManager::navigator_page_rect() const {
  const skiabridge::CanvasNavigation* navigation = canvas_navigation();
  if (!navigation) return std::nullopt;
  svgscene::Rect page, visible;
  double points_per_unit = 0;
  if (!navigation->navigatorPageRect(&page, &visible, &points_per_unit)) return std::nullopt;
  if (!(points_per_unit > 0) || !std::isfinite(points_per_unit)) return std::nullopt;
  const WexoRect page_rect{page.x0, page.y0, page.x1 - page.x0, page.y1 - page.y0};
  if (!(page_rect.width > 0) || !(page_rect.height > 0)) return std::nullopt;
  return WexoNavigatorCamera{page_rect, {visible.x0, visible.y0, visible.x1 - visible.x0, visible.y1 - visible.y0},
                             points_per_unit};
}

// Both steps wait for a later turn of the main queue, and a window closed by then is skipped.
// set_zoom runs even without canvas navigation, so the window's zoom figure still takes the new
// percent.
void WexoDocManager::set_navigator_zoom(float percent) {
  std::weak_ptr<WexoDocManager> weak = shared_from_this();
  platform::main_queue_post([weak, percent] {
    std::shared_ptr<WexoDocManager> self = weak.lock();
    if (!self) return;
    if (skiabridge::CanvasNavigation* navigation = self->canvas_navigation()) navigation->setZoomPercent(percent);
    self->set_zoom(percent);
  });
}

}  // namespace brenlow
