/*
 * Computes where the page and the visible part land in the thumbnail. make() and from_panel() both
 * start from fit(), which yields the scale and the page rectangle, then place the visible part
 * relative to that page. When this cannot be computed they still return a geometry, with viewRect
 * equal to pageRect and hasCamera false; they return none only when fit() does.
 */
#include "Brenlow/models/palettes/WexoNavigatorGeometry.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

bool finite_rect(const WexoRect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

}  // namespace

// A 208 × 156 area and 400 × 300 content give a margin of 6, scales 0.49 and 0.48, and so a 192 ×
// 144 page at (8, 6).
std::optional<WexoNavigatorFit> WexoNavigatorGeometry::fit(WexoSize container, WexoSize content) {
  const double W = container.width, H = container.height, w = content.width, h = content.height;
  // Written as a negated "greater than" so that NaN is refused as well.
  if (!(W > 1 && H > 1 && std::isfinite(W) && std::isfinite(H))) return std::nullopt;
  if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return std::nullopt;
  const double m = std::min(std::min(W, H) / 5, kMaxMargin);
  const double aw = W - 2 * m, ah = H - 2 * m;
  if (!(aw > 0) || !(ah > 0)) return std::nullopt;
  const double s = std::min(aw / w, ah / h);
  if (!(s > 0) || !std::isfinite(s)) return std::nullopt;
  return WexoNavigatorFit{s, {(W - w * s) / 2, (H - h * s) / 2, w * s, h * s}};
}

std::optional<WexoNavigatorGeometry> WexoNavigatorGeometry::make(const WexoNavigatorCamera& camera, WexoSize size) {
  const std::optional<WexoNavigatorFit> f = fit(size, camera.page.size());
  if (!f) return std::nullopt;
  WexoNavigatorGeometry g;
  g.scale = f->scale;
  g.pageRect = f->rect;
  const WexoRect candidate{g.pageRect.x + (camera.visible.x - camera.page.x) * g.scale,
                           g.pageRect.y + (camera.visible.y - camera.page.y) * g.scale,
                           camera.visible.width * g.scale, camera.visible.height * g.scale};
  if (finite_rect(candidate)) {
    g.viewRect = candidate;
    g.hasCamera = true;
    g.zoom = camera.pointsPerUnit;
  } else {
    g.viewRect = g.pageRect;
    // The floor keeps zoom above zero, and a NaN also ends up at 0.0001.
    g.zoom = camera.pointsPerUnit > 0.0001 ? camera.pointsPerUnit : 0.0001;
  }
  return g;
}

std::optional<WexoNavigatorGeometry> WexoNavigatorGeometry::from_panel(WexoSize canvas, double zoom_percent,
                                                                       const std::optional<WexoWorkareaScroll>& scroll,
                                                                       WexoSize size) {
  const std::optional<WexoNavigatorFit> f = fit(size, canvas);
  if (!f) return std::nullopt;
  const double g = zoom_percent / 100;
  WexoNavigatorGeometry out;
  out.scale = f->scale;
  out.pageRect = f->rect;
  out.viewRect = out.pageRect;
  if (scroll && std::isfinite(g) && g > 0 && scroll->content_w > 0 && scroll->content_h > 0 && scroll->view_w > 0 &&
      scroll->view_h > 0) {
    const double W = canvas.width, H = canvas.height;
    // The page is taken as centred in the scroll content. With W 400, g 2 and content_w 1000, 100
    // view points lie left of the page; scroll_x 300 is then 200 view points, or 100 document
    // units, into it, so the rectangle starts 100 * scale right of the page's edge.
    const WexoRect candidate{out.pageRect.x - ((scroll->content_w - W * g) / 2 - scroll->scroll_x) / g * out.scale,
                             out.pageRect.y - ((scroll->content_h - H * g) / 2 - scroll->scroll_y) / g * out.scale,
                             scroll->view_w / g * out.scale, scroll->view_h / g * out.scale};
    if (finite_rect(candidate)) {
      out.viewRect = candidate;
      out.hasCamera = true;
    }
    out.zoom = g;
  } else {
    out.zoom = g > 0.0001 ? g : 0.0001;
  }
  return out;
}

// Only the size grows; the top left corner stays put, so a tiny view extends right and down.
WexoRect WexoNavigatorGeometry::mark() const {
  return {viewRect.x, viewRect.y, std::max(viewRect.width, kSmallestMark), std::max(viewRect.height, kSmallestMark)};
}

}  // namespace brenlow
