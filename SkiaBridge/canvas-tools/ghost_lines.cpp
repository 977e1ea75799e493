#include "SkiaBridge/canvas-tools/ghost_lines.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/worker_pool.h"

namespace skiabridge {

namespace {

// Coverage of a pixel whose centre lies `d` from the line's spine, for a
// line `half` wide on each side: a box filter one pixel across.
inline double coverage(double d, double half) { return std::clamp(half + 0.5 - d, 0.0, 1.0); }

// Mask rows a band of the mask is written in: segments are handed to every
// band their reach touches, and each band writes only its own rows.
constexpr int kMinBandRows = 32;

struct MaskView {
  unsigned char* data;
  int stride, w, h;
};

// Lays one segment (mask coordinates) into rows [row0, row1) of the mask;
// where lines overlap the greater coverage wins.
void rasterise(svgscene::Point a, svgscene::Point b, double half, const MaskView& m, int row0, int row1) {
  const double reach = half + 0.5;
  const double ax = a.x, ay = a.y;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 < 1e-18) return;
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
  // Rows are v along x, u along y.
  const int u_lo = along_x ? 0 : row0, u_hi = along_x ? m.w - 1 : row1 - 1;
  const int v_lo = along_x ? row0 : 0, v_hi = along_x ? row1 - 1 : m.w - 1;
  // Clamped as doubles: a point far off the mask must not overflow an int.
  const double first_u = std::max(std::ceil(u0 - 0.5), static_cast<double>(u_lo));
  const double last_u = std::min(std::floor(u1 - 0.5), static_cast<double>(u_hi));
  if (!(first_u <= last_u)) return;
  const double base = along_x ? ay - ax * slope : ax - ay * slope;
  for (int u = static_cast<int>(first_u); u <= static_cast<int>(last_u); ++u) {
    const double v = base + (u + 0.5) * slope;
    const double lo = std::max(std::ceil(v - across - 0.5), static_cast<double>(v_lo));
    const double hi = std::min(std::floor(v + across - 0.5), static_cast<double>(v_hi));
    if (!(lo <= hi)) continue;
    const int vlo = static_cast<int>(lo), vhi = static_cast<int>(hi);
    for (int k = vlo; k <= vhi; ++k) {
      const double c = coverage(std::fabs(k + 0.5 - v) * cos_t, half);
      if (c <= 0) continue;
      unsigned char& px = along_x ? m.data[static_cast<std::ptrdiff_t>(k) * m.stride + u]
                                  : m.data[static_cast<std::ptrdiff_t>(u) * m.stride + k];
      const auto cov = static_cast<unsigned char>(c * 255 + 0.5);
      if (cov > px) px = cov;
    }
  }
}

// The image rows the mask may be laid straight onto: the context draws in
// device pixels onto an image of its own (no group, no offset), with OVER,
// under a clip that is one rectangle. Otherwise cairo composites the mask.
struct DirectTarget {
  unsigned char* data = nullptr;
  int stride = 0;
};

bool direct_target(cairo_t* cr, DirectTarget* out) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  double dx = 0, dy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(target, &dx, &dy);
  cairo_surface_get_device_scale(target, &sx, &sy);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (dx != 0 || dy != 0 || sx != 1 || sy != 1 || m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != 0 ||
      m.y0 != 0) {
    return false;
  }
  cairo_rectangle_list_t* rects = cairo_copy_clip_rectangle_list(cr);
  const bool one = rects->status == CAIRO_STATUS_SUCCESS && rects->num_rectangles == 1;
  cairo_rectangle_list_destroy(rects);
  if (!one) return false;
  cairo_surface_flush(target);
  out->data = cairo_image_surface_get_data(target);
  out->stride = cairo_image_surface_get_stride(target);
  return out->data != nullptr;
}

// a·b / 255, rounded, as pixman multiplies 8-bit channels.
inline std::uint32_t mul_255(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// OVER of the solid colour through the mask rows [row0, row1) onto the
// target's premultiplied pixels, the mask's (0, 0) at (ox, oy).
void blend_rows(const MaskView& m, const DirectTarget& t, int ox, int oy, int row0, int row1, std::uint32_t r,
                std::uint32_t g, std::uint32_t b) {
  for (int y = row0; y < row1; ++y) {
    const unsigned char* cov = m.data + static_cast<std::ptrdiff_t>(y) * m.stride;
    auto* px = reinterpret_cast<std::uint32_t*>(t.data + static_cast<std::ptrdiff_t>(y + oy) * t.stride) + ox;
    for (int x = 0; x < m.w; ++x) {
      // Most of a ghost's mask is empty: skip it eight pixels at a time.
      if ((x & 7) == 0) {
        std::uint64_t eight = 0;
        while (x + 8 <= m.w && (std::memcpy(&eight, cov + x, 8), eight == 0)) x += 8;
        if (x >= m.w) break;
      }
      const std::uint32_t a = cov[x];
      if (a == 0) continue;
      const std::uint32_t d = px[x];
      const std::uint32_t keep = 255 - a;
      const std::uint32_t da = mul_255(d >> 24, keep) + a;
      const std::uint32_t dr = mul_255((d >> 16) & 0xFF, keep) + mul_255(r, a);
      const std::uint32_t dg = mul_255((d >> 8) & 0xFF, keep) + mul_255(g, a);
      const std::uint32_t db = mul_255(d & 0xFF, keep) + mul_255(b, a);
      px[x] = (std::min(da, 255u) << 24) | (std::min(dr, 255u) << 16) | (std::min(dg, 255u) << 8) | std::min(db, 255u);
    }
  }
}

inline std::uint32_t channel(double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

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
    widen(last_, p);
  }
  last_ = p;
}

void GhostLines::widen(svgscene::Point a, svgscene::Point b) {
  boxX0_ = std::min({boxX0_, a.x, b.x});
  boxY0_ = std::min({boxY0_, a.y, b.y});
  boxX1_ = std::max({boxX1_, a.x, b.x});
  boxY1_ = std::max({boxY1_, a.y, b.y});
}

void GhostLines::closePath() {
  if (open_) lineTo(start_);
}

void GhostLines::addPolylines(const std::vector<std::vector<svgscene::Point>>& lines, const svgscene::Mat3& m) {
  if (lines.empty()) return;
  mask_.reset();
  // Every line's segments get slots; one whose end is not finite is left
  // out afterwards, as lineTo leaves it out.
  std::vector<std::size_t> first(lines.size() + 1, segments_.size());
  for (std::size_t i = 0; i < lines.size(); ++i) first[i + 1] = first[i] + (lines[i].empty() ? 0 : lines[i].size() - 1);
  segments_.resize(first.back());
  const auto finite = [](svgscene::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  const svgscene::Point nowhere{std::nan(""), std::nan("")};
  std::atomic<bool> gaps{false};
  std::mutex merge;
  platform::parallel_for(
      0, static_cast<int>(lines.size()),
      [&](int begin, int end) {
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (int i = begin; i < end; ++i) {
          const std::vector<svgscene::Point>& line = lines[static_cast<std::size_t>(i)];
          if (line.empty()) continue;
          svgscene::Point last = m.apply(line[0]);
          Segment* out = segments_.data() + first[static_cast<std::size_t>(i)];
          for (std::size_t k = 1; k < line.size(); ++k) {
            const svgscene::Point p = m.apply(line[k]);
            if (finite(p) && finite(last)) {
              out[k - 1] = {last, p};
              x0 = std::min({x0, last.x, p.x});
              y0 = std::min({y0, last.y, p.y});
              x1 = std::max({x1, last.x, p.x});
              y1 = std::max({y1, last.y, p.y});
            } else {
              out[k - 1] = {nowhere, nowhere};
              gaps.store(true, std::memory_order_relaxed);
            }
            last = p;
          }
        }
        const std::lock_guard<std::mutex> hold(merge);
        boxX0_ = std::min(boxX0_, x0);
        boxY0_ = std::min(boxY0_, y0);
        boxX1_ = std::max(boxX1_, x1);
        boxY1_ = std::max(boxY1_, y1);
      },
      256);
  if (gaps.load()) {
    segments_.erase(std::remove_if(segments_.begin(), segments_.end(), [](const Segment& s) { return std::isnan(s.a.x); }),
                    segments_.end());
  }
  const std::vector<svgscene::Point>& tail = lines.back();
  if (!tail.empty()) {
    start_ = m.apply(tail[0]);
    last_ = m.apply(tail.back());
    open_ = true;
  }
}

void GhostLines::paint(cairo_t* cr, double r, double g, double b) const {
  if (segments_.empty() || !(width_ > 0)) return;
  const double half = width_ / 2;
  const double reach = half + 0.5;
  // Only what the clip lets through is rasterised.
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  const double bx0 = boxX0_, by0 = boxY0_, bx1 = boxX1_, by1 = boxY1_;
  const double x0 = std::max(std::floor(bx0 - reach), std::floor(cx0));
  const double y0 = std::max(std::floor(by0 - reach), std::floor(cy0));
  const double x1 = std::min(std::ceil(bx1 + reach), std::ceil(cx1));
  const double y1 = std::min(std::ceil(by1 + reach), std::ceil(cy1));
  if (!(x1 > x0) || !(y1 > y0)) return;
  // The clip is at most the drawable, so the mask is bounded by it.
  const int ox = static_cast<int>(x0), oy = static_cast<int>(y0);
  const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
  // Straight onto the target, in the bands that lay the mask, where it
  // allows; cairo's general compositing of a whole-view mask costs more than
  // laying the lines.
  DirectTarget direct;
  const bool straight = direct_target(cr, &direct);
  const std::uint32_t cr8 = channel(r), cg8 = channel(g), cb8 = channel(b);
  const platform::BandPlan plan = platform::plan_bands(h, kMinBandRows, platform::band_budget());
  auto composite = [&] {
    if (straight) {
      cairo_surface_t* target = cairo_get_target(cr);
      const MaskView kept{cairo_image_surface_get_data(mask_.get()), cairo_image_surface_get_stride(mask_.get()), w, h};
      platform::parallel_bands(h, plan, [&](int row0, int row1) { blend_rows(kept, direct, ox, oy, row0, row1, cr8, cg8, cb8); });
      cairo_surface_mark_dirty(target);
      return;
    }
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
  // A new image surface starts cleared.
  unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);

  const MaskView view{data, stride, w, h};
  if (plan.bands <= 1) {
    for (const Segment& s : segments_) rasterise({s.a.x - ox, s.a.y - oy}, {s.b.x - ox, s.b.y - oy}, half, view, 0, h);
    cairo_surface_mark_dirty(mask);
    composite();
    return;
  }
  {
    // Each band picks the segments whose reach touches its rows itself: a
    // pass over them all per band on the pool costs less than handing them
    // out on this thread.
    platform::parallel_bands(h, plan, [&](int row0, int row1) {
      for (const Segment& s : segments_) {
        const double top = std::min(s.a.y, s.b.y) - oy - reach - 1;
        const double bottom = std::max(s.a.y, s.b.y) - oy + reach + 1;
        if (!(bottom >= row0) || !(top < row1)) continue;
        rasterise({s.a.x - ox, s.a.y - oy}, {s.b.x - ox, s.b.y - oy}, half, view, row0, row1);
      }
      // A band's mask rows are final once its own segments are laid.
      if (straight) blend_rows(view, direct, ox, oy, row0, row1, cr8, cg8, cb8);
    });
  }
  cairo_surface_mark_dirty(mask);
  if (straight) {
    cairo_surface_mark_dirty(cairo_get_target(cr));
    return;
  }
  composite();
}

}  // namespace skiabridge
