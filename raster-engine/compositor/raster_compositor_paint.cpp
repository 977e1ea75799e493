// Painting a frame: background, checkerboard, the shown image at the
// context's zoom, and the quick-mask and selection overlays.

#include <algorithm>
#include <cmath>

#include "raster-engine/compositor/compositor_records.h"

namespace photodoc {

// Finds the deepest halving that still has at least one image pixel per device pixel. At scale
// 0.3, one halving gives 0.6 and passes, two give 1.2 and fail, so the level is 1. The small
// tolerance keeps a scale of 0.5 with rounding error at level 1. Nearest sampling stays at full
// size.
int shown_level_for(cairo_t* cr, bool nearest) {
  int level = 0;
  if (nearest) return level;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // These are the lengths of the transformed unit axes, so rotation does not change the level. The
  // larger one decides, which keeps detail along the less reduced axis.
  const double scale = std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
  while (scale > 0 && scale * static_cast<double>(1 << (level + 1)) <= 1.0 + 1e-9 && level < 12) ++level;
  return level;
}

// Paints from back to front, and each early return restores the context state saved at the top. A
// channel or mask view replaces the image and also skips both overlays.
void RasterCompositor::paint(cairo_t* cr, const DivuzDocument& document,
                             const CompositeOptions& options) {
  // IRect takes top, left, bottom, right, hence the height before the width.
  const IRect doc_rect{0, 0, document.height, document.width};
  cairo_save(cr);
  if (options.clip_to_document) {
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_clip(cr);
  }
  if (options.background >> 24) {
    const std::uint32_t c = options.background;
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                          (c & 0xFF) / 255.0, (c >> 24) / 255.0);
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_fill(cr);
  }
  if (options.checkerboard && options.checker_cell > 0) {
    draw_checkerboard(cr, doc_rect, options.checker_cell);
  }

  int level = shown_level_for(cr, nearest_sampling_);
  if (paint_channel_view(cr, document)) {
    cairo_restore(cr);
    return;
  }
  cairo_surface_t* shown = shown_level(level);
  // The level must drop to 0 together with the surface, or the full-size image would be sampled
  // with the matrix of a halved one.
  if (!shown) {
    shown = composite_.get();
    level = 0;
  }
  if (!shown) {
    cairo_restore(cr);
    return;
  }
  {
    const svgscene::cairo::Pattern pattern(cairo_pattern_create_for_surface(shown));
    cairo_matrix_t to_level;
    // A pattern matrix maps user space to image pixels, so it shrinks: at level 2, document x 400
    // reads column 100. At level 0 the window's corner is subtracted instead: with `window_.left`
    // at 512, x 600 reads column 88.
    cairo_matrix_init_scale(&to_level, 1.0 / (1 << level), 1.0 / (1 << level));
    // The full-size composite may hold only the window around what is shown.
    if (level == 0) cairo_matrix_translate(&to_level, -window_.left, -window_.top);
    cairo_pattern_set_matrix(pattern.get(), &to_level);
    cairo_pattern_set_filter(pattern.get(), nearest_sampling_ ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    // Padding repeats the edge pixels, so bilinear sampling does not fade the document's border
    // into transparency.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern.get());
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_fill(cr);
  }

  if (options.quick_mask_overlay) {
    const std::int32_t index = quick_mask_channel_index(document);
    if (index >= 0) {
      const AlphaChannel& channel = document.alpha_channels[static_cast<std::size_t>(index)];
      if (channel.plane.has_data() && channel.overlayOpacity != 0) {
        // The plane's address is the key: another plane marks the whole surface dirty before the
        // upload.
        if (overlay_key_plane_ != &channel.plane) {
          overlay_surface_.rect = doc_rect;
          overlay_surface_.mark_all_dirty();
          overlay_key_plane_ = &channel.plane;
        }
        if (overlay_surface_.ensure(doc_rect, true) &&
            overlay_surface_.upload_alpha(channel.plane, doc_rect)) {
          // Red is in the top byte here, unlike the ARGB background. The low byte is ignored, as
          // the opacity has its own field.
          const std::uint32_t c = channel.overlayRGBA;
          // The group keeps DEST_OUT away from the picture: it erases only the tint. With an
          // opacity of 128, a channel value of 128 leaves about 0.5 × 0.5 = 0.25 of it.
          cairo_push_group(cr);
          cairo_set_source_rgba(cr, (c >> 24) / 255.0, ((c >> 16) & 0xFF) / 255.0,
                                ((c >> 8) & 0xFF) / 255.0, channel.overlayOpacity / 255.0);
          cairo_rectangle(cr, 0, 0, document.width, document.height);
          cairo_fill(cr);
          // Fully opaque source: where the channel is 255 the tint goes entirely.
          cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
          cairo_set_source_rgba(cr, 0, 0, 0, 1);
          cairo_mask_surface(cr, overlay_surface_.snapshot(), 0, 0);
          cairo_pop_group_to_source(cr);
          cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
          cairo_paint(cr);
        }
      }
    }
  }

  const Selection& selection = document.selection;
  // Empty bounds draw no overlay at all, rather than tinting the whole document as unselected.
  if (options.selection_overlay && !selection.bounds.empty()) {
    cairo_push_group(cr);
    cairo_set_source_rgba(cr, 1, 0, 0, 128.0 / 255.0);
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    const IRect& b = selection.bounds;
    bool masked = false;
    if (selection.mask && selection.mask->has_data()) {
      // The surface covers only the selection's bounds, so the same plane with other bounds must
      // be uploaded again too.
      if (selection_key_plane_ != &*selection.mask || !(selection_key_rect_ == b)) {
        selection_surface_.rect = b;
        selection_surface_.mark_all_dirty();
        selection_key_plane_ = &*selection.mask;
        selection_key_rect_ = b;
      }
      if (selection_surface_.ensure(b, true) && selection_surface_.upload_alpha(*selection.mask, b)) {
        // The surface starts at the corner of the bounds, so it is placed there. Beyond its edges
        // the mask is transparent and the full tint remains.
        cairo_mask_surface(cr, selection_surface_.snapshot(), b.left, b.top);
        masked = true;
      }
    }
    // Without a mask, or when its surface could not be prepared, the whole bounds count as
    // selected.
    if (!masked) {
      cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
      cairo_fill(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

void draw_checkerboard(cairo_t* cr, const IRect& rect, double cell) {
  // Written as a negation so that a NaN cell size is refused as well.
  if (!cr || !(cell > 0)) return;
  // The 2 × 2 tile is made on the first call and then shared by all later ones, so it is never
  // destroyed.
  static cairo_surface_t* const tile = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    auto* r0 = reinterpret_cast<Argb32*>(data);
    auto* r1 = reinterpret_cast<Argb32*>(data + stride);
    r0[0] = 0xFFCCCCCCu;
    r0[1] = 0xFFFFFFFFu;
    r1[0] = 0xFFFFFFFFu;
    r1[1] = 0xFFCCCCCCu;
    cairo_surface_mark_dirty(s);
    return s;
  }();
  cairo_save(cr);
  const svgscene::cairo::Pattern pattern(cairo_pattern_create_for_surface(tile));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
  // Nearest sampling keeps the cell edges hard when each tile pixel is enlarged to a cell.
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  // With a cell of 8, x from 0 to 8 reads tile column 0 and 8 to 16 column 1, repeating every 16
  // units. The pattern is anchored at the user-space origin, not at the corner of `rect`.
  cairo_matrix_init_scale(&m, 1.0 / cell, 1.0 / cell);
  cairo_pattern_set_matrix(pattern.get(), &m);
  cairo_set_source(cr, pattern.get());
  cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace photodoc
