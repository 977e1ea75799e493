/*
 * Turns RGBA bytes into Cairo surfaces and draws the thumbnail tiles that show them. A tile is
 * first reduced to a key of everything that affects its pixels; then a stamp is copied or
 * paintThumbTile runs. The painter fits the picture's aspect into the rectangle and layers
 * background, picture, frame, viewing ring, cross for a disabled mask and smart object badge, in
 * that order.
 */
#include "Brenlow/views/list_thumbnails.h"

#include <cmath>
#include <cstring>

#include "vector-engine/render/cairo_objects.h"

namespace brenlow {

namespace {

ThumbImage make_surface(const std::vector<std::uint8_t>& bytes, int width, int height, bool premultiplied) {
  // The side limit also keeps y * stride below within int: 16384 rows of 65536 bytes come to 2^30.
  // Surplus bytes after the last row are ignored.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  std::size_t needed = static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
  if (bytes.size() < needed) return nullptr;
  svgscene::cairo::Surface owned = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, width, height);
  if (!owned) return nullptr;
  cairo_surface_t* surface = owned.get();
  // Writing to the pixels directly requires a flush before and cairo_surface_mark_dirty after, or
  // Cairo may work from outdated contents.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = bytes.data() + static_cast<std::size_t>(y) * width * 4;
    auto* out = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x, in += 4) {
      std::uint32_t a = in[3];
      std::uint32_t r = in[0], g = in[1], b = in[2];
      if (!premultiplied) {
        // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      }
      // Premultiplied ARGB32 needs each channel to be no larger than alpha. The clamp matters for
      // input that claims to be premultiplied: 200 at alpha 128 becomes 128.
      out[x] = (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
    }
  }
  cairo_surface_mark_dirty(surface);
  return ThumbImage(std::move(owned));
}

}  // namespace

ThumbImage thumbImageFromRGBA(const std::vector<std::uint8_t>& bytes, int width, int height) {
  return make_surface(bytes, width, height, false);
}

ThumbImage thumbImageFromPremultipliedRGBA(const std::vector<std::uint8_t>& bytes, int width, int height) {
  return make_surface(bytes, width, height, true);
}

PanelRect fittedThumbRect(const PanelRect& rect, double aspectWidth, double aspectHeight) {
  // Written as a negated test so that NaN, like zero or a negative side, yields the whole
  // rectangle.
  if (!(aspectWidth > 0 && aspectHeight > 0)) return rect;
  // The smaller scale makes both sides fit. A 1000 × 50 picture in a 40 × 40 rectangle gets k =
  // 0.04 and 40 × 2 points; the minimum lifts the height to 4, giving up the exact aspect to stay
  // visible.
  double k = std::min(rect.h / aspectHeight, rect.w / aspectWidth);
  double w = std::max(k * aspectWidth, 4.0);
  double h = std::max(k * aspectHeight, 4.0);
  return {rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h};
}

void drawThumbFrame(cairo_t* cr, const PanelRect& f, bool highlight, Argb strokeColour) {
  stroke_rounded_rect(cr, f, 4, 1.25, highlight ? strokeColour : 0xAF888888);
  // The ring lies 1.5 points outside the frame, and its radius of 5.5 is the frame's 4 plus that
  // distance, so the corners stay concentric.
  stroke_rounded_rect(cr, f.inset(-1.5), 5.5, highlight ? 1.25 : 0.75,
                      highlight ? argb_with_alpha(strokeColour, 0xC8) : 0x50888888);
}

namespace {

void paintThumbTile(cairo_t* cr, const PanelRect& rect, const ThumbTile& tile);

}  // namespace

void drawThumbTile(cairo_t* cr, const PanelRect& rect, const ThumbTile& tile, PanelStamp* slot) {
  // Everything the tile's pixels depend on, as bytes; the picture by its serial.
  struct Key {
    std::uint64_t serial;
    double fallbackWidth, fallbackHeight, dim;
    Argb stroke;
    std::uint8_t flags;
  } k{};
  // A new ThumbTile field that changes the pixels must join this key, or an outdated stamp could
  // be copied. Zero stands for no picture.
  k.serial = tile.image != nullptr ? image_serial(tile.image) : 0;
  k.fallbackWidth = tile.fallbackWidth;
  k.fallbackHeight = tile.fallbackHeight;
  k.dim = tile.dim;
  k.stroke = tile.strokeColour;
  k.flags = static_cast<std::uint8_t>(tile.mask | tile.enabled << 1 | tile.highlight << 2 | tile.viewing << 3 |
                                      tile.smartObject << 4 | tile.linked << 5);
  std::string key = "tile";
  key.append(reinterpret_cast<const char*>(&k), sizeof k);
  auto paint = [&](cairo_t* c) { paintThumbTile(c, rect, tile); };
  // A picture without a slot is painted anew on every call. The 3 points of margin hold the
  // viewing ring, which is 2 points out with a stroke reaching 1 further.
  if (tile.image == nullptr) draw_stamped(cr, key, rect.inset(-3), paint);
  else if (slot != nullptr) draw_stamped(cr, slot, key, rect.inset(-3), paint);
  else paint(cr);
}

namespace {

void paintThumbTile(cairo_t* cr, const PanelRect& rect, const ThumbTile& tile) {
  // The stronger fading wins; the two do not multiply. A disabled tile at dim 0.8 is drawn at 0.5,
  // one at dim 0.3 stays at 0.3.
  double alpha = std::min(tile.dim, tile.enabled ? 1.0 : 0.5);
  double aw = tile.fallbackWidth, ah = tile.fallbackHeight;
  if (tile.image != nullptr) {
    aw = cairo_image_surface_get_width(tile.image);
    ah = cairo_image_surface_get_height(tile.image);
  }
  PanelRect f = fittedThumbRect(rect, aw, ah);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  if (tile.mask) {
    rounded_rect_path(cr, f, 4);
    set_source_argb(cr, 0xFFFFFFFF);
    cairo_fill(cr);
  } else {
    rounded_rect_path(cr, f, 4);
    set_checkerboard_source(cr, f.x, f.y);
    cairo_fill(cr);
  }
  if (tile.image != nullptr) {
    // The image as a pattern filling the frame: one operation, no clip.
    const svgscene::cairo::Pattern owned(cairo_pattern_create_for_surface(tile.image));
    cairo_pattern_t* pattern = owned.get();
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_matrix_t matrix;
    // A pattern matrix maps drawing coordinates to picture pixels, and the translation added last
    // applies first. With f.x = 10, f.w = 40 and a picture 80 pixels wide, x = 30 reads pixel 40.
    cairo_matrix_init_scale(&matrix, aw / f.w, ah / f.h);
    cairo_matrix_translate(&matrix, -f.x, -f.y);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_save(cr);
    rounded_rect_path(cr, f, 4);
    if (alpha >= 1) {
      cairo_set_source(cr, pattern);
      cairo_fill(cr);
    } else {
      // cairo_fill takes no extra alpha, so a faded picture is painted through a clip, which the
      // restore below removes.
      cairo_clip(cr);
      cairo_set_source(cr, pattern);
      cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
  }
  drawThumbFrame(cr, f, tile.highlight, tile.strokeColour);
  if (tile.viewing) stroke_rounded_rect(cr, f.inset(-2), 6, 2, tile.strokeColour);
  if (tile.mask && !tile.enabled) {
    // The cross follows dim alone, not the 0.5 of a disabled tile, so it stays stronger than the
    // picture it strikes out.
    Argb red = argb_with_alpha(0xDC2828, static_cast<unsigned>(std::lround(tile.dim * 255)));
    stroke_line(cr, f.x + 6, f.y + 6, f.right() - 6, f.bottom() - 6, 2, red);
    stroke_line(cr, f.right() - 6, f.y + 6, f.x + 6, f.bottom() - 6, 2, red);
  }
  if (tile.smartObject) {
    // A dimmed badge is drawn into a group and faded once as a whole; fading each part would let
    // the lower ones show through. The clip comes first to keep the group to the badge's corner.
    bool layered = tile.dim < 1;
    if (layered) {
      cairo_save(cr);
      cairo_rectangle(cr, f.right() - 16, f.bottom() - 16, 17, 17);
      cairo_clip(cr);
      cairo_push_group(cr);
    }
    double L = f.right() - 14, T = f.bottom() - 14;
    rounded_rect_path(cr, {L, T, 13, 13}, 2);
    set_source_argb(cr, 0xEBFFFFFF);
    cairo_fill_preserve(cr);
    set_source_argb(cr, 0xE1282828);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    set_source_argb(cr, 0xEB282828);
    if (tile.linked) {
      double cx = L + 6.5, cy = T + 6.5;
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_rotate(cr, -3.14159265358979323846 / 4);
      cairo_translate(cr, -cx, -cy);
      rounded_rect_path(cr, {cx - 4.6, cy - 1.7, 5.4, 3.4}, 1.7);
      rounded_rect_path(cr, {cx - 0.8, cy - 1.7, 5.4, 3.4}, 1.7);
      // Cairo fixes path points when they are added and keeps the path across a restore, so the
      // links stay tilted by 45 degrees while the stroke uses the normal coordinates.
      cairo_restore(cr);
      cairo_set_line_width(cr, 1.1);
      cairo_stroke(cr);
    } else {
      cairo_move_to(cr, L + 3, T + 3);
      cairo_line_to(cr, L + 7.5, T + 3);
      cairo_line_to(cr, L + 10, T + 5.5);
      cairo_line_to(cr, L + 10, T + 10);
      cairo_line_to(cr, L + 3, T + 10);
      cairo_close_path(cr);
      cairo_move_to(cr, L + 7.5, T + 3);
      cairo_line_to(cr, L + 7.5, T + 5.5);
      cairo_line_to(cr, L + 10, T + 5.5);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    if (layered) {
      // The group has to be popped before the restore, since saves and restores must balance
      // within it.
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, std::round(tile.dim * 255) / 255);
      cairo_restore(cr);
    }
  }
  cairo_restore(cr);
}

}  // namespace

}  // namespace brenlow
