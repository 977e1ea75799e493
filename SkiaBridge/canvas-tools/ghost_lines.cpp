#include "SkiaBridge/canvas-tools/ghost_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace skiabridge {

namespace {

// Coverage of a pixel whose centre lies `d` from the line's spine, for a
// line `half` wide on each side: a box filter one pixel across.
inline double coverage(double d, double half) { return std::clamp(half + 0.5 - d, 0.0, 1.0); }

}  // namespace

void GhostLines::moveTo(svgscene::Point p) {
  mask_.reset();
  start_ = last_ = p;
  open_ = true;
}

void GhostLines::lineTo(svgscene::Point p) {
  if (!open_) {
    moveTo(p);
    return;
  }
  if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(last_.x) && std::isfinite(last_.y)) {
    mask_.reset();
    segments_.push_back({last_, p});
  }
  last_ = p;
}

void GhostLines::closePath() {
  if (open_) lineTo(start_);
}

void GhostLines::paint(cairo_t* cr, double r, double g, double b) const {
  if (segments_.empty() || !(width_ > 0)) return;
  const double half = width_ / 2;
  const double reach = half + 0.5;
  // Only what the clip lets through is rasterised.
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  double bx0 = cx1, by0 = cy1, bx1 = cx0, by1 = cy0;
  for (const Segment& s : segments_) {
    bx0 = std::min({bx0, s.a.x, s.b.x});
    by0 = std::min({by0, s.a.y, s.b.y});
    bx1 = std::max({bx1, s.a.x, s.b.x});
    by1 = std::max({by1, s.a.y, s.b.y});
  }
  const double x0 = std::max(std::floor(bx0 - reach), std::floor(cx0));
  const double y0 = std::max(std::floor(by0 - reach), std::floor(cy0));
  const double x1 = std::min(std::ceil(bx1 + reach), std::ceil(cx1));
  const double y1 = std::min(std::ceil(by1 + reach), std::ceil(cy1));
  if (!(x1 > x0) || !(y1 > y0)) return;
  // The clip is at most the drawable, so the mask is bounded by it.
  const int ox = static_cast<int>(x0), oy = static_cast<int>(y0);
  const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
  auto composite = [&] {
    cairo_save(cr);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_mask_surface(cr, mask_.get(), ox, oy);
    cairo_restore(cr);
  };
  if (mask_ && maskX_ == ox && maskY_ == oy && maskW_ == w && maskH_ == h) return composite();
  mask_.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
  cairo_surface_t* mask = mask_.get();
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    mask_.reset();
    return;
  }
  maskX_ = ox;
  maskY_ = oy;
  maskW_ = w;
  maskH_ = h;
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  std::fill(data, data + static_cast<std::ptrdiff_t>(stride) * h, 0);

  for (const Segment& s : segments_) {
    // Mask coordinates.
    const double ax = s.a.x - ox, ay = s.a.y - oy;
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 < 1e-18) continue;
    const bool along_x = std::fabs(dx) >= std::fabs(dy);
    // Walk the major axis a pixel at a time, between the segment's ends
    // (butt ends, as cairo strokes them; the next segment of a polyline
    // covers what lies beyond). Across it, a pixel centre `o` off the spine
    // along the minor axis lies o·cos θ from it.
    const double u0 = along_x ? std::min(ax, ax + dx) : std::min(ay, ay + dy);
    const double u1 = along_x ? std::max(ax, ax + dx) : std::max(ay, ay + dy);
    const double slope = along_x ? dy / dx : dx / dy;
    const double cos_t = 1 / std::sqrt(1 + slope * slope);
    const double across = reach / cos_t;
    const int lim_u = along_x ? w : h, lim_v = along_x ? h : w;
    const int first = std::max(static_cast<int>(std::ceil(u0 - 0.5)), 0);
    const int last = std::min(static_cast<int>(std::floor(u1 - 0.5)), lim_u - 1);
    const double base = along_x ? ay - ax * slope : ax - ay * slope;
    for (int u = first; u <= last; ++u) {
      const double v = base + (u + 0.5) * slope;
      const int vlo = std::max(static_cast<int>(std::ceil(v - across - 0.5)), 0);
      const int vhi = std::min(static_cast<int>(std::floor(v + across - 0.5)), lim_v - 1);
      for (int k = vlo; k <= vhi; ++k) {
        const double c = coverage(std::fabs(k + 0.5 - v) * cos_t, half);
        if (c <= 0) continue;
        unsigned char& m = along_x ? data[static_cast<std::ptrdiff_t>(k) * stride + u]
                                   : data[static_cast<std::ptrdiff_t>(u) * stride + k];
        const auto cov = static_cast<unsigned char>(c * 255 + 0.5);
        if (cov > m) m = cov;
      }
    }
  }
  cairo_surface_mark_dirty(mask);
  composite();
}

}  // namespace skiabridge
