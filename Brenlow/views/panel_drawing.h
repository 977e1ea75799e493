#pragma once

// What every self-drawn panel shares: a Cairo surface at the window's
// backing scale on which drawing is in points, colours as 8-bit ARGB, the
// shapes Cairo lacks (per-corner radii, a blurred shadow) and text through
// Pango. Main thread only.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "vector-engine/render/cairo_objects.h"

namespace brenlow {

struct PanelRect {
  double x = 0, y = 0, w = 0, h = 0;

  double right() const { return x + w; }
  double bottom() const { return y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
  // Left and top edges inside, right and bottom outside.
  bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  PanelRect inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
  bool operator==(const PanelRect&) const = default;
};

// Alpha in the top byte, then red, green, blue.
using Argb = std::uint32_t;

constexpr Argb argb_with_alpha(Argb colour, unsigned alpha) { return (colour & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24); }
constexpr unsigned argb_alpha(Argb colour) { return colour >> 24; }
// The colour's own alpha times `factor`, rounded.
Argb argb_scaled_alpha(Argb colour, double factor);

// The appearance colours a panel resolves at every pass.
struct PanelColours {
  Argb text = 0xFF000000;
  Argb secondary = 0xFF808080;
  Argb accent = 0xFF007AFF;
  Argb separator = 0x28808080;
  Argb text_background = 0xFFFFFFFF;
  bool dark = false;
};

// The backing scale a panel draws at: 2 without a window, 1 for a factor
// that is not positive.
double panel_backing_scale(bool has_window, double window_factor);

// An ARGB32 surface of ceil(w × scale) by ceil(h × scale) pixels (at least
// 1 × 1), cleared, its context scaled so that drawing is in points and
// translated so that (origin_x, origin_y) lands on the first pixel.
class PanelSurface {
 public:
  PanelSurface(double width_pt, double height_pt, double scale, double origin_x = 0, double origin_y = 0);
  PanelSurface(const PanelSurface&) = delete;
  PanelSurface& operator=(const PanelSurface&) = delete;

  // False when the surface could not be made; such a pass draws nothing.
  bool ok() const { return cr_ != nullptr; }
  cairo_t* cr() const { return cr_.get(); }
  cairo_surface_t* surface() const { return surface_.get(); }
  int pixel_width() const { return pixel_width_; }
  int pixel_height() const { return pixel_height_; }
  double scale() const { return scale_; }
  // Premultiplied ARGB of the pixel, for tests.
  std::uint32_t pixel(int x, int y) const;

 private:
  svgscene::cairo::Surface surface_;
  svgscene::cairo::Context cr_;
  int pixel_width_ = 0;
  int pixel_height_ = 0;
  double scale_ = 1;
};

void set_source_argb(cairo_t* cr, Argb colour);
void fill_rect(cairo_t* cr, const PanelRect& rect, Argb colour, bool antialias = false);
// A 1-wide line along x or y with square ends, not anti-aliased.
void stroke_line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Argb colour,
                 bool antialias = true);

struct CornerRadii {
  // Each corner's radius along x and along y.
  double top_left_x = 0, top_left_y = 0, top_right_x = 0, top_right_y = 0;
  double bottom_right_x = 0, bottom_right_y = 0, bottom_left_x = 0, bottom_left_y = 0;

  static CornerRadii all(double r) { return {r, r, r, r, r, r, r, r}; }
  static CornerRadii top(double rx, double ry) { return {rx, ry, rx, ry, 0, 0, 0, 0}; }
};

// Adds the rounded rectangle as a closed sub-path; radii larger than half a
// side are reduced.
void rounded_rect_path(cairo_t* cr, const PanelRect& rect, const CornerRadii& radii);
void rounded_rect_path(cairo_t* cr, const PanelRect& rect, double radius);
// The outline of the rounded rectangle, `width` points wide and centred on
// its edge, as a stroke would draw it.
void stroke_rounded_rect(cairo_t* cr, const PanelRect& rect, double radius, double width, Argb colour);
// Draws what `draw` paints inside `bounds` (points) through a process-wide
// cache of device-pixel images keyed by `key`, the scale and the position's
// fraction of a pixel: a repeated glyph or tile is then one pixel copy. The
// key must name everything the drawing depends on. The cache holds at most
// kMaxStampBytes and starts over when full.
inline constexpr std::size_t kMaxStampBytes = std::size_t(12) << 20;
void draw_stamped(cairo_t* cr, const std::string& key, const PanelRect& bounds,
                  const std::function<void(cairo_t*)>& draw);
// A stamp kept by its owner instead of the shared cache: a picture that only
// one row shows (a layer's thumbnail tile) lives and dies with that row.
struct PanelStamp {
  std::shared_ptr<cairo_surface_t> surface;
  std::string key;
};
void draw_stamped(cairo_t* cr, PanelStamp* slot, const std::string& key, const PanelRect& bounds,
                  const std::function<void(cairo_t*)>& draw);
// A number no other image of the process gets, attached to a Cairo image
// surface, for stamp keys of pictures (an address may be reused).
std::uint64_t image_serial(cairo_surface_t* surface);
// Device pixels per point of the context's current transformation.
double device_scale(cairo_t* cr);
// Fills `rect` with the radii in `colour` blurred with a Gaussian of `sigma`
// points (a drop shadow).
void fill_blurred_rounded_rect(cairo_t* cr, const PanelRect& rect, const CornerRadii& radii, Argb colour,
                               double sigma);

enum class PanelWeight { regular, semibold, bold };

struct PanelFont {
  double size = 13;
  PanelWeight weight = PanelWeight::regular;
  bool italic = false;
};

struct PanelFontMetrics {
  double ascent = 0;
  double descent = 0;
};

// Advance width of the UTF-8 text in points; 0 for an empty text.
double measure_text_width(const PanelFont& font, std::string_view text);
PanelFontMetrics panel_font_metrics(const PanelFont& font);
// Ink bounds of the text relative to its origin on the baseline.
PanelRect text_ink_bounds(const PanelFont& font, std::string_view text);
// Draws the text's first line with its baseline at (x, baseline).
void draw_text(cairo_t* cr, const PanelFont& font, std::string_view text, double x, double baseline, Argb colour);
// The baseline that centres a line of the font (ascent over descent) on `middle`.
double centred_baseline(const PanelFont& font, double middle);

// Checkerboard of 4-point squares from the rectangle's top-left corner, grey
// where row + column is even.
void draw_checkerboard(cairo_t* cr, const PanelRect& rect);
// The checkerboard as the source, its first square at the origin, to fill any shape.
void set_checkerboard_source(cairo_t* cr, double origin_x, double origin_y);

}  // namespace brenlow
