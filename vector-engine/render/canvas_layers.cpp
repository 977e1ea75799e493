/*
 * Draws content into an offscreen Cairo group and merges it back with an alpha, an operator or a
 * blend mode, and supplies the clip and matrix helpers around that. begin_layer makes one save and
 * one group push; the end functions pop that group and make the one restore, so layers nest like a
 * stack and the clip set by begin_layer also bounds the merge. end_layer_blend takes the operator
 * from the blend table, except for modulate, which modulate_into computes on the pixels.
 */
#include "vector-engine/render/canvas_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/render/cairo_objects.h"

namespace svgscene::renderer {

namespace {

// Multiplies every premultiplied channel of the group's target by the
// layer's (the layer being transparent where it has no pixels), inside the
// clip's box.
void modulate_into(cairo_t* cr, cairo_pattern_t* layer) {
  // Borrowed from the pattern without a new reference, so it must not be released here.
  cairo_surface_t* src = nullptr;
  cairo_surface_t* dst = cairo_get_group_target(cr);
  if (cairo_pattern_get_surface(layer, &src) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE || cairo_surface_get_type(dst) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(dst) != CAIRO_FORMAT_ARGB32 ||
      cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32) {
    // Not on pixels: multiply is the nearest drawable mode.
    cairo_set_source(cr, layer);
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_paint(cr);
    return;
  }
  const Rect clip = device_clip_box(cr);
  if (clip.empty()) return;
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty after they are
  // changed.
  cairo_surface_flush(src);
  cairo_surface_flush(dst);
  double sox = 0, soy = 0, dox = 0, doy = 0;
  cairo_surface_get_device_offset(src, &sox, &soy);
  cairo_surface_get_device_offset(dst, &dox, &doy);
  const int dw = cairo_image_surface_get_width(dst);
  const int dh = cairo_image_surface_get_height(dst);
  const int sw = cairo_image_surface_get_width(src);
  const int sh = cairo_image_surface_get_height(src);
  unsigned char* dd = cairo_image_surface_get_data(dst);
  const unsigned char* sd = cairo_image_surface_get_data(src);
  const int ds = cairo_image_surface_get_stride(dst);
  const int ss = cairo_image_surface_get_stride(src);
  // Device pixel (x, y) is pixel (x + offset) of each surface.
  const int y0 = std::max(static_cast<int>(clip.y0), static_cast<int>(-doy));
  // A target with offset -100 and 50 rows covers device rows 100 to 149; these limits keep the
  // loop inside them and inside the clip.
  const int y1 = std::min(static_cast<int>(clip.y1), static_cast<int>(dh - doy));
  const int x0 = std::max(static_cast<int>(clip.x0), static_cast<int>(-dox));
  const int x1 = std::min(static_cast<int>(clip.x1), static_cast<int>(dw - dox));
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* drow = reinterpret_cast<std::uint32_t*>(dd + static_cast<std::size_t>(y + static_cast<int>(doy)) * ds);
    const int sy = y + static_cast<int>(soy);
    const std::uint32_t* srow =
        (sy >= 0 && sy < sh) ? reinterpret_cast<const std::uint32_t*>(sd + static_cast<std::size_t>(sy) * ss) : nullptr;
    for (int x = x0; x < x1; ++x) {
      const int sx = x + static_cast<int>(sox);
      // A layer pixel outside its surface counts as 0, which clears the target there.
      const std::uint32_t s = (srow && sx >= 0 && sx < sw) ? srow[sx] : 0;
      std::uint32_t& d = drow[x + static_cast<int>(dox)];
      std::uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Adding 127 rounds to nearest: 255 times 200 is 51000, and 51127 / 255 gives 200, so a
        // full layer channel leaves the target as it was. Alpha goes through the same product,
        // which keeps the result premultiplied.
        const std::uint32_t v = ((s >> shift) & 255) * ((d >> shift) & 255);
        out |= ((v + 127) / 255) << shift;
      }
      d = out;
    }
  }
  cairo_surface_mark_dirty(dst);
}

}  // namespace

void clip_rect(cairo_t* cr, const Rect& rect, bool antialias) {
  cairo_new_path(cr);
  cairo_rectangle(cr, rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
  // cairo_clip uses the context's antialiasing at the time of the call, so it is switched for the
  // clip and put back for later drawing.
  const cairo_antialias_t aa = cairo_get_antialias(cr);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr);
  cairo_set_antialias(cr, aa);
}

void clip_path_smooth(cairo_t* cr) {
  const cairo_antialias_t aa = cairo_get_antialias(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_clip(cr);
  cairo_set_antialias(cr, aa);
}

bool invertible(const Mat3& m) {
  cairo_matrix_t c = to_cairo_matrix(m);
  // The inversion overwrites `c`, so the finite checks look at the inverse's entries; a successful
  // status alone does not prove them finite.
  return cairo_matrix_invert(&c) == CAIRO_STATUS_SUCCESS && std::isfinite(c.xx) && std::isfinite(c.yx) &&
         std::isfinite(c.xy) && std::isfinite(c.yy) && std::isfinite(c.x0) && std::isfinite(c.y0);
}

bool transform_canvas(cairo_t* cr, const Mat3& m) {
  if (m.is_identity()) return true;
  const Mat3 product = current_matrix(cr) * m;
  // Both are tested because an invertible `m` can still give an unusable product under the
  // canvas's present matrix.
  if (!invertible(m) || !invertible(product)) return false;
  const cairo_matrix_t c = to_cairo_matrix(m);
  cairo_transform(cr, &c);
  return true;
}

Mat3 current_matrix(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

Rect device_box(cairo_t* cr, const Rect& user_box) {
  const Rect box = mapRect(user_box, current_matrix(cr));
  if (box.empty()) return box;
  // Rounding outwards keeps partly covered pixels: 10.2 to 19.5 becomes 10 to 20.
  return {std::floor(box.x0), std::floor(box.y0), std::ceil(box.x1), std::ceil(box.y1)};
}

Rect device_clip_box(cairo_t* cr) {
  double x0, y0, x1, y1;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  // Written as negated comparisons so that NaN extents also count as no clip area.
  if (!(x1 > x0) || !(y1 > y0)) return Rect{};
  return device_box(cr, {x0, y0, x1, y1});
}

void begin_layer(cairo_t* cr, const Rect* user_bounds) {
  cairo_save(cr);
  if (user_bounds != nullptr) {
    Rect box = device_box(cr, *user_bounds);
    // An empty box becomes a 2 by 2 pixel clip at the origin once the margin is added. The group
    // is still pushed, so the matching end has one to pop.
    if (box.empty()) box = {0, 0, 0, 0};
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    // One spare pixel on each side: a box from 10 to 20 clips from 9 to 21. The path is built
    // under the identity matrix because the box is in device pixels, and the user matrix returns
    // before drawing goes on.
    cairo_rectangle(cr, box.x0 - 1, box.y0 - 1, box.x1 - box.x0 + 2, box.y1 - box.y0 + 2);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
  }
  cairo_push_group(cr);
}

void end_layer_alpha(cairo_t* cr, double alpha) {
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
  // Undoes the save of begin_layer, and with it the layer's clip and the source just set.
  cairo_restore(cr);
}

void end_layer_operator(cairo_t* cr, cairo_operator_t op) {
  cairo_pop_group_to_source(cr);
  cairo_set_operator(cr, op);
  cairo_paint(cr);
  cairo_restore(cr);
}

void end_layer_blend(cairo_t* cr, BlendMode mode) {
  // The modulate row carries the multiply operator, so looking it up would bypass the pixel
  // kernel.
  if (mode != BlendMode::modulate) {
    int count = 0;
    const BlendEntry* table = blend_table(&count);
    for (int i = 0; i < count; ++i) {
      if (table[i].mode == mode) {
        end_layer_operator(cr, table[i].op);
        return;
      }
    }
  }
  const cairo::Pattern layer(cairo_pop_group(cr));
  modulate_into(cr, layer.get());
  cairo_restore(cr);
}

}  // namespace svgscene::renderer
