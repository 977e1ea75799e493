// The band worker of the compositor: evaluates a frame's plan of the layer
// tree over a few rows of the document. Bands are independent, so a frame
// runs them all in parallel.

#include <algorithm>
#include <cstring>

#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/rect_intersect.h"

namespace photodoc {

namespace {

// Scratch of one band: layer buffers of the band's size (one per nesting
// level in use), a coverage row and a content row.
class BandScratch {
 public:
  explicit BandScratch(const IRect& band)
      : cov(static_cast<std::size_t>(band.width())),
        row(static_cast<std::size_t>(band.width())),
        band_(band) {}

  Argb32* acquire() {
    if (depth_ == buffers_.size()) {
      buffers_.emplace_back(static_cast<std::size_t>(band_.width()) * band_.height());
    }
    return buffers_[depth_++].data();
  }
  void release() { --depth_; }
  std::size_t stride() const { return static_cast<std::size_t>(band_.width()); }
  const IRect& band() const { return band_; }

  std::vector<std::uint8_t> cov;
  std::vector<Argb32> row;

 private:
  IRect band_;
  std::vector<std::vector<Argb32>> buffers_;
  std::size_t depth_ = 0;
};

// Where and how a layer lands: its blend, or source-atop for a layer clipped
// to its base; optionally masked by the base's alpha.
struct Paint {
  std::uint8_t mode = kBlendNormal;
  float opacity = 1.0f;
  const BlendIf* blend_if = nullptr;
  bool atop = false;
  const Argb32* base_alpha = nullptr;  // band buffer of the base alone
};

Argb32* at(Argb32* buf, std::size_t stride, const IRect& band, std::int32_t y, std::int32_t x) {
  return buf + static_cast<std::size_t>(y - band.top) * stride + (x - band.left);
}

void clear_rows(Argb32* buf, std::size_t stride, const IRect& band, const IRect& area) {
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    std::fill_n(at(buf, stride, band, y, area.left), area.width(), 0u);
  }
}

void multiply_coverage(std::uint8_t* cov, const std::uint8_t* m, int count) {
  for (int i = 0; i < count; ++i) cov[i] = static_cast<std::uint8_t>(div255(cov[i] * m[i]));
}

void multiply_coverage(std::uint8_t* cov, std::uint8_t v, int count) {
  for (int i = 0; i < count; ++i) cov[i] = static_cast<std::uint8_t>(div255(cov[i] * v));
}

// Multiplies coverage of document columns [x0, x1) by a plane row that covers
// [left, right) and by `outside` elsewhere.
void multiply_coverage(std::uint8_t* cov, std::int32_t x0, std::int32_t x1, const std::uint8_t* row,
                       std::int32_t left, std::int32_t right, std::uint8_t outside) {
  const std::int32_t l = std::clamp(left, x0, x1);
  const std::int32_t r = std::clamp(right, l, x1);
  multiply_coverage(cov, outside, l - x0);
  if (r > l) multiply_coverage(cov + (l - x0), row + (l - left), r - l);
  multiply_coverage(cov + (r - x0), outside, x1 - r);
}

// The masks of a layer over [x0, x1) of document row y; null when nothing
// masks that span.
const std::uint8_t* node_coverage(const PlanNode& n, const Paint& paint, const IRect& band,
                                  std::size_t stride, std::int32_t y, std::int32_t x0,
                                  std::int32_t x1, std::uint8_t* cov) {
  const int count = x1 - x0;
  if (!n.mask && !n.vector_mask && !n.corner && !paint.base_alpha) return nullptr;
  std::fill_n(cov, count, std::uint8_t{255});
  if (n.mask) {
    const LayerMask& m = *n.mask;
    const std::uint8_t dv = m.default_value;
    if (y < m.bounds.top || y >= m.bounds.bottom) {
      multiply_coverage(cov, dv, count);
    } else {
      multiply_coverage(cov, x0, x1, m.plane.row(y - m.bounds.top), m.bounds.left, m.bounds.right, dv);
    }
  }
  if (n.vector_mask) {
    const auto* data = cairo_image_surface_get_data(n.vector_mask);
    const int s = cairo_image_surface_get_stride(n.vector_mask);
    multiply_coverage(cov, data + static_cast<std::size_t>(y) * s + x0, count);
  }
  if (n.corner) {
    const IRect& r = n.corner_rect;
    if (y < r.top || y >= r.bottom) {
      std::fill_n(cov, count, std::uint8_t{0});
    } else {
      const auto* data = cairo_image_surface_get_data(n.corner);
      const int s = cairo_image_surface_get_stride(n.corner);
      multiply_coverage(cov, x0, x1, data + static_cast<std::size_t>(y - r.top) * s, r.left, r.right, 0);
    }
  }
  if (paint.base_alpha) {
    const Argb32* base = paint.base_alpha + static_cast<std::size_t>(y - band.top) * stride +
                         (x0 - band.left);
    for (int i = 0; i < count; ++i) {
      cov[i] = static_cast<std::uint8_t>(div255(cov[i] * argb_alpha(base[i])));
    }
  }
  return cov;
}

void land_span(const Paint& paint, const Argb32* src, const std::uint8_t* cov, Argb32* dst,
               int count) {
  if (paint.atop) {
    atop_span(src, cov, paint.opacity, dst, count);
  } else {
    blend_span(paint.mode, src, cov, paint.opacity, paint.blend_if, dst, count);
  }
}

void render_items(const std::vector<PlanItem>& items, Argb32* dst, std::size_t stride,
                  BandScratch& scratch);

void draw_image_node(const PlanNode& n, Argb32* dst, std::size_t stride, const Paint& paint,
                     BandScratch& scratch) {
  const IRect& band = scratch.band();
  const IRect area = intersect(n.bounds, band);
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    std::int32_t x0 = area.left, x1 = area.right;
    const Argb32* src = nullptr;
    const bool image_row = n.pixels && y >= n.image_rect.top && y < n.image_rect.bottom;
    if (n.fill) {
      Argb32* row = scratch.row.data();
      const int count = x1 - x0;
      if (n.vector_mask) {
        const auto* data = cairo_image_surface_get_data(n.vector_mask);
        const std::uint8_t* m =
            data + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(n.vector_mask) + x0;
        for (int i = 0; i < count; ++i) {
          const std::uint32_t c = m[i];
          const Argb32 f = n.fill_color;
          row[i] = make_argb(c, div255(argb_red(f) * c), div255(argb_green(f) * c),
                             div255(argb_blue(f) * c));
        }
      } else {
        std::fill_n(row, count, n.fill_color);
      }
      if (image_row) {
        const std::int32_t l = std::max(x0, n.image_rect.left);
        const std::int32_t r = std::min(x1, n.image_rect.right);
        if (l < r) {
          const Argb32* p = n.pixels + static_cast<std::size_t>(y - n.image_rect.top) * n.pixel_stride +
                            (l - n.image_rect.left);
          blend_span(kBlendNormal, p, nullptr, 1.0f, nullptr, row + (l - x0), r - l);
        }
      }
      src = row;
    } else {
      if (!image_row) continue;
      x0 = std::max(x0, n.image_rect.left);
      x1 = std::min(x1, n.image_rect.right);
      if (x0 >= x1) continue;
      src = n.pixels + static_cast<std::size_t>(y - n.image_rect.top) * n.pixel_stride +
            (x0 - n.image_rect.left);
    }
    const std::uint8_t* cov = node_coverage(n, paint, band, stride, y, x0, x1, scratch.cov.data());
    land_span(paint, src, cov, at(dst, stride, band, y, x0), x1 - x0);
  }
}

// Lands a band buffer holding the layer's own result onto dst over `area`.
void land_buffer(const PlanNode& n, const Argb32* buf, Argb32* dst, std::size_t stride,
                 const Paint& paint, const IRect& area, BandScratch& scratch) {
  const IRect& band = scratch.band();
  const std::size_t bs = scratch.stride();
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* cov =
        node_coverage(n, paint, band, bs, y, area.left, area.right, scratch.cov.data());
    const Argb32* src = buf + static_cast<std::size_t>(y - band.top) * bs + (area.left - band.left);
    land_span(paint, src, cov, at(dst, stride, band, y, area.left), area.width());
  }
}

void draw_group_node(const PlanNode& n, Argb32* dst, std::size_t stride, const Paint& paint,
                     BandScratch& scratch) {
  if (n.children_direct && !paint.atop && !paint.base_alpha) {
    render_items(n.children, dst, stride, scratch);
    return;
  }
  const IRect area = intersect(n.bounds, scratch.band());
  if (area.empty()) return;
  Argb32* tmp = scratch.acquire();
  clear_rows(tmp, scratch.stride(), scratch.band(), area);
  render_items(n.children, tmp, scratch.stride(), scratch);
  land_buffer(n, tmp, dst, stride, paint, area, scratch);
  scratch.release();
}

void draw_adjustment_node(const PlanNode& n, Argb32* dst, std::size_t stride, const Paint& paint,
                          BandScratch& scratch) {
  if (!n.filter) return;
  const IRect area = intersect(n.bounds, scratch.band());
  if (area.empty()) return;
  const IRect& band = scratch.band();
  Argb32* tmp = scratch.acquire();
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    Argb32* t = at(tmp, scratch.stride(), band, y, area.left);
    std::copy_n(at(dst, stride, band, y, area.left), area.width(), t);
    n.filter->filter_argb32(t, area.width());
  }
  land_buffer(n, tmp, dst, stride, paint, area, scratch);
  scratch.release();
}

void draw_node(const PlanNode& n, Argb32* dst, std::size_t stride, const Paint& paint,
               BandScratch& scratch) {
  switch (n.kind) {
    case kGroupLayer:
      draw_group_node(n, dst, stride, paint, scratch);
      break;
    case kAdjustmentLayer:
      draw_adjustment_node(n, dst, stride, paint, scratch);
      break;
    default:
      draw_image_node(n, dst, stride, paint, scratch);
      break;
  }
}

Paint own_paint(const PlanNode& n) {
  Paint p;
  p.mode = n.mode;
  p.opacity = n.opacity;
  p.blend_if = n.blend_if_on ? &n.blend_if : nullptr;
  return p;
}

void render_items(const std::vector<PlanItem>& items, Argb32* dst, std::size_t stride,
                  BandScratch& scratch) {
  const IRect& band = scratch.band();
  for (const PlanItem& item : items) {
    const PlanNode& base = item.base;
    if (item.clipped.empty()) {
      draw_node(base, dst, stride, own_paint(base), scratch);
      continue;
    }
    const IRect area = intersect(base.bounds, band);
    if (area.empty()) continue;
    Argb32* tmp = scratch.acquire();
    const std::size_t ts = scratch.stride();
    clear_rows(tmp, ts, band, area);
    Paint base_paint;
    base_paint.blend_if = base.blend_if_on ? &base.blend_if : nullptr;
    draw_node(base, tmp, ts, base_paint, scratch);
    Argb32* base_copy = nullptr;
    if (item.base_picture) {
      base_copy = scratch.acquire();
      for (std::int32_t y = area.top; y < area.bottom; ++y) {
        std::copy_n(at(tmp, ts, band, y, area.left), area.width(), at(base_copy, ts, band, y, area.left));
      }
    }
    for (const PlanNode& c : item.clipped) {
      Paint p;
      p.opacity = c.opacity;
      const bool own_blend = c.mode != kBlendNormal && c.mode != kBlendPassThrough &&
                             c.mode != kBlendDissolve;
      if (base_copy && c.kind != kAdjustmentLayer && own_blend) {
        p.mode = c.mode;
        p.blend_if = c.blend_if_on ? &c.blend_if : nullptr;
        p.base_alpha = base_copy;
      } else {
        p.atop = true;
      }
      draw_node(c, tmp, ts, p, scratch);
    }
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
      blend_span(base.mode, at(tmp, ts, band, y, area.left), nullptr, base.opacity, nullptr,
                 at(dst, stride, band, y, area.left), area.width());
    }
    if (base_copy) scratch.release();
    scratch.release();
  }
}

}  // namespace

void composite_band(const std::vector<PlanItem>& items, const IRect& band, Argb32* dst,
                    std::size_t stride) {
  if (band.empty()) return;
  BandScratch scratch(band);
  clear_rows(dst, stride, band, band);
  render_items(items, dst, stride, scratch);
}

}  // namespace photodoc
