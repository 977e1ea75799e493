// The band worker of the compositor: evaluates a frame's plan of the layer
// tree over a few rows of the document. Bands are independent, so a frame
// runs them all in parallel.

#include <algorithm>
#include <span>
#include <cmath>
#include <cstring>

#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/layer_composite.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/pixel_layer.h"

namespace photodoc {

namespace {

// Scratch of one band: layer buffers of the band's size (one per nesting
// level in use), a coverage row and a content row.
class BandScratch {
 public:
  // The three row buffers are made at once; full band buffers wait until a nesting level first
  // asks for one.
  explicit BandScratch(const IRect& band)
      : cov(static_cast<std::size_t>(band.width())),
        row(static_cast<std::size_t>(band.width())),
        other(static_cast<std::size_t>(band.width())),
        band_(band) {}

  // Hands out buffers as a stack, with old pixels still in them, so callers must clear or
  // overwrite the area they use. Growing the outer vector moves the inner ones without moving
  // their pixels, so pointers held by outer levels stay valid.
  Argb32* acquire() {
    if (depth_ == buffers_.size()) {
      buffers_.emplace_back(static_cast<std::size_t>(band_.width()) * band_.height());
    }
    return buffers_[depth_++].data();
  }
  // Gives back the most recently acquired buffer, so releases must mirror acquires. The memory is
  // kept for the next level that needs it.
  void release() { --depth_; }
  std::size_t stride() const { return static_cast<std::size_t>(band_.width()); }
  const IRect& band() const { return band_; }

  std::vector<std::uint8_t> cov;
  // Shared by every node of the band, so its contents last only until the next row is built.
  // `other` serves when a second row is needed beside it.
  std::vector<Argb32> row;
  std::vector<Argb32> other;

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
  // When this is set, the target is itself a scratch buffer, so base and target share one stride.
  const Argb32* base_alpha = nullptr;  // band buffer of the base alone
};

// The buffer's first pixel is the band's top left corner. With band top 512, left 0 and stride
// 800, pixel (10, 514) is at 2 * 800 + 10 = 1610.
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
  // Clamping r to at least l leaves an empty middle when the plane misses the span. For columns 0
  // to 100 and a plane over 20 to 60, the parts are 20 outside, 40 from the plane and 40 outside;
  // a plane starting at 150 gives 100 outside.
  const std::int32_t l = std::clamp(left, x0, x1);
  const std::int32_t r = std::clamp(right, l, x1);
  multiply_coverage(cov, outside, l - x0);
  if (r > l) multiply_coverage(cov + (l - x0), row + (l - left), r - l);
  multiply_coverage(cov + (r - x0), outside, x1 - r);
}

// Returns the coverage of columns [x0, x1), or null when nothing masks the node, which the span
// functions take as full coverage.
const std::uint8_t* node_coverage(const PlanNode& n, const Paint& paint, const IRect& band,
                                  std::size_t stride, std::int32_t y, std::int32_t x0,
                                  std::int32_t x1, std::uint8_t* cov) {
  const std::uint8_t* masked = node_mask_coverage(n, y, x0, x1, cov);
  if (!paint.base_alpha) return masked;
  const int count = x1 - x0;
  // A null result means cov was never written and still holds an earlier row, so it needs full
  // coverage before the base's alpha is multiplied in.
  if (!masked) std::fill_n(cov, count, std::uint8_t{255});
  const Argb32* base = paint.base_alpha + static_cast<std::size_t>(y - band.top) * stride + (x0 - band.left);
  for (int i = 0; i < count; ++i) {
    cov[i] = static_cast<std::uint8_t>(div255(cov[i] * argb_alpha(base[i])));
  }
  return cov;
}

// Source-atop takes neither the blend mode nor the blend-if ranges; those count only for layers
// that blend by themselves.
void land_span(const Paint& paint, const Argb32* src, const std::uint8_t* cov, Argb32* dst,
               int count) {
  if (paint.atop) {
    atop_span(src, cov, paint.opacity, dst, count);
  } else {
    blend_span(paint.mode, src, cov, paint.opacity, paint.blend_if, dst, count);
  }
}

// Declared ahead because groups recurse: a group node renders its children through the function
// that draws the group.
void render_items(std::span<const PlanItem> items, Argb32* dst, std::size_t stride, BandScratch& scratch);

// Lands the passes of a layer style over the band: normal compositing at the
// layer's opacity, or source-atop for a clipped layer, never its blend mode.
void draw_effect_passes(const std::vector<EffectPass>& passes, Argb32* dst, std::size_t stride,
                        const Paint& paint, BandScratch& scratch) {
  const IRect& band = scratch.band();
  for (const EffectPass& pass : passes) {
    const IRect area = intersect(pass.coverage.rect, band);
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
      const std::uint8_t* cov = pass.coverage.row(y - pass.coverage.rect.top) + (area.left - pass.coverage.rect.left);
      Argb32* row = scratch.row.data();
      const int count = area.width();
      for (int i = 0; i < count; ++i) {
        // Colours are premultiplied, so alpha and all three channels are scaled by the coverage
        // alike. That is why the spans below get a null coverage.
        const Argb32 c = pass.gradient ? pass.colour_at(area.left + i, y) : pass.colour;
        const std::uint32_t k = cov[i];
        row[i] = make_argb(div255(argb_alpha(c) * k), div255(argb_red(c) * k), div255(argb_green(c) * k),
                           div255(argb_blue(c) * k));
      }
      Argb32* out = at(dst, stride, band, y, area.left);
      // A clipped layer with its own blend mode has base_alpha instead of atop; its effects must
      // also stay inside the base, so both cases land source-atop.
      if (paint.atop || paint.base_alpha) {
        atop_span(row, nullptr, paint.opacity, out, count);
      } else {
        blend_span(kBlendNormal, row, nullptr, paint.opacity, nullptr, out, count);
      }
    }
  }
}

// Copies the pixels of `image` covering [x0, x1) of row y into `row`
// (transparent where the image does not reach).
void image_span(const Argb32* pixels, std::size_t pixel_stride, const IRect& rect, std::int32_t y,
                std::int32_t x0, std::int32_t x1, Argb32* row) {
  const int count = x1 - x0;
  if (y < rect.top || y >= rect.bottom) {
    std::fill_n(row, count, 0u);
    return;
  }
  const std::int32_t l = std::clamp(rect.left, x0, x1), r = std::clamp(rect.right, l, x1);
  std::fill_n(row, l - x0, 0u);
  if (r > l) {
    std::copy_n(pixels + static_cast<std::size_t>(y - rect.top) * pixel_stride + (l - rect.left), r - l, row + (l - x0));
  }
  std::fill_n(row + (r - x0), x1 - r, 0u);
}

// The node's own content over columns [x0, x1) of row y into `row`
// (transparent where it does not reach).
void content_span(const PlanNode& n, std::int32_t y, std::int32_t x0, std::int32_t x1, Argb32* row) {
  const int count = x1 - x0;
  // The caller passes empty ranges when a preview touches an edge of the span or there is none.
  if (count <= 0) return;
  if ((!n.pixels && !n.planes) || y < n.image_rect.top || y >= n.image_rect.bottom) {
    std::fill_n(row, count, 0u);
    return;
  }
  const std::int32_t l = std::clamp(n.image_rect.left, x0, x1), r = std::clamp(n.image_rect.right, l, x1);
  std::fill_n(row, l - x0, 0u);
  if (r > l) {
    Argb32* out = row + (l - x0);
    // content_row may return a pointer into stored pixels or convert into `out`; only the first
    // case still needs a copy.
    const Argb32* p = content_row(n, y, l, r, out);
    if (p != out) std::copy_n(p, r - l, out);
  }
  std::fill_n(row + (r - x0), x1 - r, 0u);
}

// Blends `row` towards `other` by the selection's coverage of each pixel.
void mix_by_selection(const PlanNode& n, std::int32_t y, std::int32_t x0, const Argb32* other, Argb32* row,
                      int count) {
  for (int i = 0; i < count; ++i) {
    const std::int32_t x = x0 + i;
    std::uint32_t s = 0;
    // Empty bounds select nothing, so the row keeps its values. Bounds without a plane select
    // their whole rectangle at 255.
    if (n.selection_bounds.empty()) {
      s = 0;
    } else if (y >= n.selection_bounds.top && y < n.selection_bounds.bottom && x >= n.selection_bounds.left &&
               x < n.selection_bounds.right) {
      s = n.selection_plane ? n.selection_plane->row(y - n.selection_bounds.top)[x - n.selection_bounds.left] : 255;
    }
    if (s == 0) continue;
    const Argb32 a = row[i], b = other[i];
    // A linear step on premultiplied channels: from 200 towards 100 at s = 128 gives (200 * 127 +
    // 100 * 128) / 255, about 150.
    const auto mix = [s](std::uint32_t u, std::uint32_t v) { return div255(u * (255 - s) + v * s); };
    row[i] = make_argb(mix(argb_alpha(a), argb_alpha(b)), mix(argb_red(a), argb_red(b)),
                       mix(argb_green(a), argb_green(b)), mix(argb_blue(a), argb_blue(b)));
  }
}

// Draws the effects below, then the content row by row, then the effects above. A content row
// comes from one of three routes: a solid fill with the pixels over it, an altered row built in
// scratch, or the stored content directly.
void draw_image_node(const PlanNode& n, Argb32* dst, std::size_t stride, const Paint& paint,
                     BandScratch& scratch) {
  const IRect& band = scratch.band();
  if (n.styles) draw_effect_passes(n.styles->below, dst, stride, paint, scratch);
  const IRect area = intersect(n.bounds, band);
  const bool altered = n.preview_image || n.content_filter || n.filtered;
  Paint content_paint = paint;
  // Fill opacity fades only the content. The effects are drawn with the unchanged paint, so a
  // layer at fill opacity 0 still shows them.
  content_paint.opacity = paint.opacity * n.fill_opacity;
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    std::int32_t x0 = area.left, x1 = area.right;
    const Argb32* src = nullptr;
    const bool image_row = (n.pixels || n.planes) && y >= n.image_rect.top && y < n.image_rect.bottom;
    if (n.fill) {
      Argb32* row = scratch.row.data();
      const int count = x1 - x0;
      if (n.vector_mask) {
        const auto* data = cairo_image_surface_get_data(n.vector_mask);
        // The vector mask is addressed by document coordinates with no offset, so its surface has
        // to start at the document origin and cover the drawn area.
        const std::uint8_t* m =
            data + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(n.vector_mask) + x0;
        for (int i = 0; i < count; ++i) {
          const std::uint32_t c = m[i];
          const Argb32 f = n.fill_color;
          // Alpha comes from the mask alone and the colour is premultiplied by it: red 200 at
          // coverage 128 becomes about 100.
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
          // The pixels are converted into `other` because `row` already holds the fill they are
          // blended over.
          const Argb32* p = content_row(n, y, l, r, scratch.other.data());
          blend_span(kBlendNormal, p, nullptr, 1.0f, nullptr, row + (l - x0), r - l);
        }
      }
      src = row;
    } else if (altered) {
      Argb32* row = scratch.row.data();
      const int count = x1 - x0;
      // A filtered image without a selection replaces the node's content outright. With a
      // selection, the normal row is built first and the filtered one is mixed in further down.
      if (n.filtered && !n.filtered_in_selection) {
        image_span(n.filtered->pixels.data(), static_cast<std::size_t>(n.filtered->rect.width()), n.filtered->rect,
                   y, x0, x1, row);
      } else {
        // Columns the planes preview draws over need none of the layer's own.
        std::int32_t covered_left = x1, covered_right = x1;
        // Without a preview on this row both limits stay at x1, so the first content_span fills
        // everything and the second gets an empty range. For columns 0 to 100 and a preview over
        // 30 to 70, content is fetched for 0 to 30 and 70 to 100.
        if (n.preview_image && y >= n.preview_rect.top && y < n.preview_rect.bottom) {
          covered_left = std::clamp(n.preview_rect.left, x0, x1);
          covered_right = std::clamp(n.preview_rect.right, covered_left, x1);
        }
        content_span(n, y, x0, covered_left, row);
        content_span(n, y, covered_right, x1, row + (covered_right - x0));
      }
      const IRect& pr = n.preview_rect;
      if (n.preview_image && y >= pr.top && y < pr.bottom) {
        // The planes preview, stretched from its own size over its rectangle.
        const ArgbImage& image = *n.preview_image;
        const std::int32_t l = std::max(x0, pr.left), r = std::min(x1, pr.right);
        const std::int32_t pw = image.rect.width(), ph = image.rect.height();
        // Maps pixel centres to pixel centres. With 100 preview rows over 200 document rows, row 3
        // maps to 3.5 * 0.5 - 0.5 = 1.25, a quarter of the way from preview row 1 to row 2.
        const double fy = (y + 0.5 - pr.top) * ph / pr.height() - 0.5;
        for (std::int32_t x = l; x < r; ++x) {
          const double fx = (x + 0.5 - pr.left) * pw / pr.width() - 0.5;
          Argb32 value;
          // At equal sizes the mapping lands on whole pixels, so interpolation would only repeat
          // the nearest sample at greater cost.
          if (n.preview_nearest || (pw == pr.width() && ph == pr.height())) {
            const auto sx = std::clamp(static_cast<std::int32_t>(std::floor(fx + 0.5)), 0, pw - 1);
            const auto sy = std::clamp(static_cast<std::int32_t>(std::floor(fy + 0.5)), 0, ph - 1);
            value = image.row(sy)[sx];
          } else {
            // Clamping first repeats the border pixels outwards and keeps the values non-negative,
            // so the casts below round down as intended.
            const double cx = std::clamp(fx, 0.0, pw - 1.0), cy = std::clamp(fy, 0.0, ph - 1.0);
            const auto ix = static_cast<std::int32_t>(cx), iy = static_cast<std::int32_t>(cy);
            const std::int32_t jx = std::min(ix + 1, pw - 1), jy = std::min(iy + 1, ph - 1);
            const double tx = cx - ix, ty = cy - iy;
            const Argb32 p00 = image.row(iy)[ix], p01 = image.row(iy)[jx], p10 = image.row(jy)[ix],
                         p11 = image.row(jy)[jx];
            std::uint32_t channels[4];
            for (int c = 0; c < 4; ++c) {
              // Shifts of 24, 16, 8 and 0 pick alpha, red, green and blue, the order make_argb
              // expects.
              const int shift = 24 - 8 * c;
              const double v = ((p00 >> shift) & 0xFF) * (1 - tx) * (1 - ty) + ((p01 >> shift) & 0xFF) * tx * (1 - ty) +
                               ((p10 >> shift) & 0xFF) * (1 - tx) * ty + ((p11 >> shift) & 0xFF) * tx * ty;
              channels[c] = static_cast<std::uint32_t>(v + 0.5);
            }
            value = make_argb(channels[0], channels[1], channels[2], channels[3]);
          }
          row[x - x0] = value;
        }
      }
      if (n.filtered && n.filtered_in_selection) {
        Argb32* other = scratch.other.data();
        image_span(n.filtered->pixels.data(), static_cast<std::size_t>(n.filtered->rect.width()), n.filtered->rect,
                   y, x0, x1, other);
        mix_by_selection(n, y, x0, other, row, count);
      }
      // Runs last, so the filter sees the preview and any filtered pixels already in the row.
      // `other` is free again by now.
      if (n.content_filter) {
        if (n.content_filter_in_selection) {
          // The filter works in place, so a copy is filtered and mixed back, leaving `row` as the
          // unfiltered side of the mix.
          Argb32* other = scratch.other.data();
          std::copy_n(row, count, other);
          n.content_filter->filter_argb32(other, count);
          mix_by_selection(n, y, x0, other, row, count);
        } else {
          n.content_filter->filter_argb32(row, count);
        }
      }
      src = row;
    } else {
      // Nothing but the stored content can show here, so the span shrinks to the image's columns
      // and rows outside it are skipped.
      if (!image_row) continue;
      x0 = std::max(x0, n.image_rect.left);
      x1 = std::min(x1, n.image_rect.right);
      if (x0 >= x1) continue;
      // Stored pixels are used in place without a copy; the scratch row is written only when the
      // content has to be converted from planes.
      src = content_row(n, y, x0, x1, scratch.row.data());
    }
    const std::uint8_t* cov = node_coverage(n, paint, band, stride, y, x0, x1, scratch.cov.data());
    land_span(content_paint, src, cov, at(dst, stride, band, y, x0), x1 - x0);
  }
  if (n.styles) draw_effect_passes(n.styles->above, dst, stride, paint, scratch);
}

// Lands a band buffer holding the layer's own result onto dst over `area`.
void land_buffer(const PlanNode& n, const Argb32* buf, Argb32* dst, std::size_t stride,
                 const Paint& paint, const IRect& area, BandScratch& scratch) {
  const IRect& band = scratch.band();
  const std::size_t bs = scratch.stride();
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    // The buffer's stride is passed, not the target's, because base_alpha also lives in a scratch
    // buffer.
    const std::uint8_t* cov =
        node_coverage(n, paint, band, bs, y, area.left, area.right, scratch.cov.data());
    const Argb32* src = buf + static_cast<std::size_t>(y - band.top) * bs + (area.left - band.left);
    land_span(paint, src, cov, at(dst, stride, band, y, area.left), area.width());
  }
}

void draw_group_node(const PlanNode& n, Argb32* dst, std::size_t stride, const Paint& paint,
                     BandScratch& scratch) {
  // Children land straight on the target, and the group's own mask, mode and opacity are not
  // applied on this route. A clipped group cannot take it, since its combined result has to be
  // limited by the base.
  if (n.children_direct && !paint.atop && !paint.base_alpha) {
    render_items(n.children, dst, stride, scratch);
    return;
  }
  const IRect area = intersect(n.bounds, scratch.band());
  if (area.empty()) return;
  Argb32* tmp = scratch.acquire();
  // The buffer may hold an earlier node's pixels. Only `area` is cleared because only `area` is
  // landed, even if children draw beyond it.
  clear_rows(tmp, scratch.stride(), scratch.band(), area);
  render_items(n.children, tmp, scratch.stride(), scratch);
  land_buffer(n, tmp, dst, stride, paint, area, scratch);
  scratch.release();
}

// The layers under the adjustment composited plainly on the document's
// channels over the band's part of it, through its planes filter, converted
// as a pixel layer and landed by its mask and opacity.
void draw_adjustment_on_channels(const PlanNode& n, Argb32* dst, std::size_t stride, const Paint& paint,
                                 BandScratch& scratch) {
  const IRect area = intersect(n.bounds, scratch.band());
  if (area.empty() || n.backdrop_ids.empty() || !n.backdrop_document) return;
  PixelLayer adjusted;
  // The planes cover just this band's area. If they cannot be allocated or composited, the
  // adjustment is left out and the target stays as it was.
  if (!adjusted.allocate_planes(area, static_cast<std::int32_t>(n.backdrop_planes), true, 0, 0)) return;
  if (!layer_ops::composite_into(*n.backdrop_document, n.backdrop_ids, area, adjusted.planes, adjusted.alpha)) return;
  const std::size_t count = n.backdrop_planes;
  std::vector<std::uint8_t*> rows(count);
  for (std::int32_t y = 0; y < area.height(); ++y) {
    // The filter takes one row of all channels together and changes it in place, so the row
    // pointers are gathered again for each y.
    for (std::size_t k = 0; k < count; ++k) rows[k] = adjusted.planes[k].row(y);
    n.planes_filter->filter_planes(rows.data(), count, static_cast<std::size_t>(area.width()));
  }
  const IRect& band = scratch.band();
  const PlanesFormat& f = n.planes_format;
  Argb32* tmp = scratch.acquire();
  // The source starts at 0, 0 because the planes are area-sized, while the output goes to the
  // area's place in the band buffer. It fills the whole area, so no clearing is needed.
  planes_to_argb32(adjusted, f.mode, f.color_table, 0, 0, area.width(), area.height(),
                   at(tmp, scratch.stride(), band, area.top, area.left), scratch.stride(), f.channel_mask, f.cmyk);
  land_buffer(n, tmp, dst, stride, paint, area, scratch);
  scratch.release();
}

void draw_adjustment_node(const PlanNode& n, Argb32* dst, std::size_t stride, const Paint& paint,
                          BandScratch& scratch) {
  if (n.planes_filter) {
    draw_adjustment_on_channels(n, dst, stride, paint, scratch);
    return;
  }
  if (!n.filter) return;
  const IRect area = intersect(n.bounds, scratch.band());
  if (area.empty()) return;
  const IRect& band = scratch.band();
  Argb32* tmp = scratch.acquire();
  // Filters a copy of what is already on the target and lands it over the original, so mask and
  // opacity decide how much of the change shows. Inside a group or clipping stack the target is
  // that stack's buffer, so only its layers are adjusted.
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
  // Points into the node, so the paint must not outlive the plan.
  p.blend_if = n.blend_if_on ? &n.blend_if : nullptr;
  return p;
}

// Draws items in order onto dst. A base with clipped layers is first assembled in its own buffer
// and then landed as one picture, so the clipped layers cannot reach what lies beneath.
void render_items(std::span<const PlanItem> items, Argb32* dst, std::size_t stride, BandScratch& scratch) {
  const IRect& band = scratch.band();
  for (const PlanItem& item : items) {
    const PlanNode& base = item.base;
    if (item.clipped.empty()) {
      draw_node(base, dst, stride, own_paint(base), scratch);
      continue;
    }
    const IRect area = intersect(base.bounds, band);
    // Outside the base's bounds there is nothing to clip to, so its clipped layers are skipped
    // too.
    if (area.empty()) continue;
    Argb32* tmp = scratch.acquire();
    const std::size_t ts = scratch.stride();
    clear_rows(tmp, ts, band, area);
    // The base goes in with normal blending at full opacity; its mode and opacity wait until the
    // finished stack lands. Its blend-if is applied here and not again at that point.
    Paint base_paint;
    base_paint.blend_if = base.blend_if_on ? &base.blend_if : nullptr;
    draw_node(base, tmp, ts, base_paint, scratch);
    Argb32* base_copy = nullptr;
    if (item.base_picture) {
      // Taken before any clipped layer is drawn, because those change the buffer and later ones
      // still need the alpha of the base alone.
      base_copy = scratch.acquire();
      for (std::int32_t y = area.top; y < area.bottom; ++y) {
        std::copy_n(at(tmp, ts, band, y, area.left), area.width(), at(base_copy, ts, band, y, area.left));
      }
    }
    for (const PlanNode& c : item.clipped) {
      Paint p;
      p.opacity = c.opacity;
      // Normal, pass-through and dissolve have no blend of their own here, so such layers take the
      // source-atop route.
      const bool own_blend = c.mode != kBlendNormal && c.mode != kBlendPassThrough &&
                             c.mode != kBlendDissolve;
      // A clipped layer blends in its own mode only when the base was kept, with that base's alpha
      // as an extra mask. Adjustments and all the others land source-atop.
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
      // The stack lands once with the base's mode and opacity, so lowering the base's opacity
      // fades its clipped layers with it.
      blend_span(base.mode, at(tmp, ts, band, y, area.left), nullptr, base.opacity, nullptr,
                 at(dst, stride, band, y, area.left), area.width());
    }
    if (base_copy) scratch.release();
    scratch.release();
  }
}

}  // namespace

// Converts one row. Columns and row are made relative to the image rectangle, so the requested
// range must lie inside it.
const Argb32* planes_row(const PlanNode& n, std::int32_t y, std::int32_t x0, std::int32_t x1, Argb32* out) {
  const PlanesFormat& f = n.planes_format;
  planes_to_argb32(*n.planes, f.mode, f.color_table, x0 - n.image_rect.left, y - n.image_rect.top, x1 - x0, 1, out,
                   static_cast<std::size_t>(x1 - x0), f.channel_mask, f.cmyk);
  return out;
}

// The result may point into the node's stored pixels and not into `out`, so callers must use the
// returned pointer and not write through it. Row and columns must lie within image_rect.
const Argb32* content_row(const PlanNode& n, std::int32_t y, std::int32_t x0, std::int32_t x1, Argb32* out) {
  if (n.pixels) {
    return n.pixels + static_cast<std::size_t>(y - n.image_rect.top) * n.pixel_stride + (x0 - n.image_rect.left);
  }
  return planes_row(n, y, x0, x1, out);
}

const std::uint8_t* node_mask_coverage(const PlanNode& n, std::int32_t y, std::int32_t x0, std::int32_t x1,
                                       std::uint8_t* cov) {
  const int count = x1 - x0;
  // Null tells the caller there is no mask at all and that cov was left untouched.
  if (!n.mask_plane && !n.vector_mask && !n.corner) return nullptr;
  // Starts from full coverage because each mask present is multiplied in: 128 under a second mask
  // of 128 leaves about 64.
  std::fill_n(cov, count, std::uint8_t{255});
  if (n.mask_plane) {
    const IRect& b = n.mask_bounds;
    const std::uint8_t dv = n.mask_default;
    // Rows above or below the mask plane have no data to read, so the default value applies to the
    // full span, as it does beside the plane.
    if (y < b.top || y >= b.bottom) {
      multiply_coverage(cov, dv, count);
    } else {
      multiply_coverage(cov, x0, x1, n.mask_plane + static_cast<std::size_t>(y - b.top) * n.mask_stride, b.left,
                        b.right, dv);
    }
  }
  if (n.vector_mask) {
    const auto* data = cairo_image_surface_get_data(n.vector_mask);
    const int s = cairo_image_surface_get_stride(n.vector_mask);
    multiply_coverage(cov, data + static_cast<std::size_t>(y) * s + x0, count);
  }
  if (n.corner) {
    const IRect& r = n.corner_rect;
    // Unlike the layer mask, which has a default value, the corner shape hides everything outside
    // its rectangle.
    if (y < r.top || y >= r.bottom) {
      std::fill_n(cov, count, std::uint8_t{0});
    } else {
      const auto* data = cairo_image_surface_get_data(n.corner);
      const int s = cairo_image_surface_get_stride(n.corner);
      multiply_coverage(cov, x0, x1, data + static_cast<std::size_t>(y - r.top) * s, r.left, r.right, 0);
    }
  }
  return cov;
}

// dst points at the band's top left pixel, and earlier contents are wiped first. The scratch is
// local to the call, so bands running in parallel share no buffers.
void composite_band(const std::vector<PlanItem>& items, const IRect& band, Argb32* dst,
                    std::size_t stride) {
  if (band.empty()) return;
  BandScratch scratch(band);
  clear_rows(dst, stride, band, band);
  render_items(items, dst, stride, scratch);
}

// Leaves dst uncleared, so the single item blends onto the picture already there.
void composite_band_over(const PlanItem& item, const IRect& band, Argb32* dst, std::size_t stride) {
  if (band.empty()) return;
  BandScratch scratch(band);
  render_items(std::span<const PlanItem>(&item, 1), dst, stride, scratch);
}

}  // namespace photodoc
