/*
 * Draws the small row symbols as Cairo paths placed around the centre of the caller's rectangle.
 * The public eye, lock, chevron, folder, link, clipping and fx functions build a key from glyph
 * name, state and colour, then hand draw_stamped a closure that runs the matching painter further
 * down. Adjustment glyphs use no stamp: the kind is looked up in a table and its function draws
 * straight into the context. The painters share one protocol: begin saves the context and empties
 * the path, helpers add to the path, and stroke_and_end or fill_and_end draws it and restores the
 * context.
 */
#include "Brenlow/views/list_row_glyphs.h"

#include <cmath>

#include "vector-engine/render/cairo_objects.h"

namespace brenlow {

namespace {

constexpr double kPi = 3.14159265358979323846;

double centre_x(const PanelRect& r) { return r.x + r.w / 2; }
double centre_y(const PanelRect& r) { return r.y + r.h / 2; }

// Needs exactly one stroke_and_end or fill_and_end after it, since those undo this save. Cairo
// does not keep the path in its saved state, so cairo_new_path is what stops leftovers of an
// earlier path from being drawn too.
void begin(cairo_t* cr, Argb colour) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  set_source_argb(cr, colour);
  cairo_new_path(cr);
}

// Stroking consumes the path, so a shape that needs both an outline and a fill builds its path
// again after a second begin.
void stroke_and_end(cairo_t* cr, double width) {
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void fill_and_end(cairo_t* cr) {
  cairo_fill(cr);
  cairo_restore(cr);
}

// A quadratic curve from the current point through control (qx, qy) to (x, y).
void quad_to(cairo_t* cr, double qx, double qy, double x, double y) {
  // Raises the quadratic to the cubic that Cairo takes: each control point lies two thirds of the
  // way from an end to (qx, qy). The eye's upper lid runs from (-6, 0) through (0, -7.2) to (6, 0)
  // about the centre, which gives controls (-2, -4.8) and (2, -4.8) and a peak 3.6 above it. A
  // current point must exist, as Cairo reports (0, 0) without one.
  double x0 = 0, y0 = 0;
  cairo_get_current_point(cr, &x0, &y0);
  cairo_curve_to(cr, x0 + 2.0 / 3 * (qx - x0), y0 + 2.0 / 3 * (qy - y0), x + 2.0 / 3 * (qx - x), y + 2.0 / 3 * (qy - y), x,
                 y);
}

// The move starts a new subpath, so several lines can gather in one path without being joined.
void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
}

// Without the new subpath, cairo_arc would join the current point to the start of the circle with
// a straight line.
void dot(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

}  // namespace

namespace {

// The colour goes in as its raw bytes, so the key is binary, may hold zero bytes and has to be
// handled by length. Glyphs without a state pass false.
std::string stampKey(const char* glyph, bool state, Argb colour) {
  std::string key(glyph);
  key.push_back(state ? '1' : '0');
  key.append(reinterpret_cast<const char*>(&colour), sizeof colour);
  return key;
}

// The glyph's area with room for its strokes.
PanelRect padded(const PanelRect& rect, double pad) { return rect.inset(-pad); }

void eyeGlyph(cairo_t* cr, const PanelRect& rect, bool open, Argb colour);
void lockGlyph(cairo_t* cr, const PanelRect& rect, bool locked, Argb colour);
void chevronGlyph(cairo_t* cr, const PanelRect& rect, bool expanded, Argb colour);
void folderGlyph(cairo_t* cr, const PanelRect& rect, Argb colour);
void maskLinkGlyph(cairo_t* cr, const PanelRect& rect, Argb colour);
void clippingMarker(cairo_t* cr, const PanelRect& rect, Argb colour);
void fxBadge(cairo_t* cr, const PanelRect& rect, Argb accent, unsigned strength);

}  // namespace

// The closure holds the arguments by reference, so it is valid only while this call runs; the
// other stamped glyphs work the same way.
void drawEyeGlyph(cairo_t* cr, const PanelRect& rect, bool open, Argb colour) {
  draw_stamped(cr, stampKey("eye", open, colour), padded(rect, 2),
               [&](cairo_t* c) { eyeGlyph(c, rect, open, colour); });
}

void drawLockGlyph(cairo_t* cr, const PanelRect& rect, bool locked, Argb colour) {
  draw_stamped(cr, stampKey("lock", locked, colour), padded(rect, 2),
               [&](cairo_t* c) { lockGlyph(c, rect, locked, colour); });
}

void drawDisclosureChevron(cairo_t* cr, const PanelRect& rect, bool expanded, Argb colour) {
  draw_stamped(cr, stampKey("chevron", expanded, colour), padded(rect, 2),
               [&](cairo_t* c) { chevronGlyph(c, rect, expanded, colour); });
}

namespace {

// Sizes are fixed in points, so the rectangle only places the eye. The closed eye gets a slash in
// the same stroke as the lids; the open one gets a pupil, which needs a second pass because it is
// filled.
void eyeGlyph(cairo_t* cr, const PanelRect& rect, bool open, Argb colour) {
  double cx = centre_x(rect), cy = centre_y(rect);
  begin(cr, colour);
  cairo_move_to(cr, cx - 6, cy);
  quad_to(cr, cx, cy - 7.2, cx + 6, cy);
  quad_to(cr, cx, cy + 7.2, cx - 6, cy);
  cairo_close_path(cr);
  if (!open) line(cr, cx - 7, cy + 4.6, cx + 7, cy - 4.6);
  stroke_and_end(cr, 1.1);
  if (open) {
    begin(cr, colour);
    dot(cr, cx, cy, 1.9);
    fill_and_end(cr);
  }
}

void chevronGlyph(cairo_t* cr, const PanelRect& rect, bool expanded, Argb colour) {
  double cx = centre_x(rect), cy = centre_y(rect);
  begin(cr, colour);
  // With y growing downwards, the expanded chevron has its tip at cy + 2 and points down, while
  // the collapsed one has it at cx + 2 and points right.
  if (expanded) {
    cairo_move_to(cr, cx - 3, cy - 2);
    cairo_line_to(cr, cx, cy + 2);
    cairo_line_to(cr, cx + 3, cy - 2);
  } else {
    cairo_move_to(cr, cx - 2, cy - 3);
    cairo_line_to(cr, cx + 2, cy);
    cairo_line_to(cr, cx - 2, cy + 3);
  }
  stroke_and_end(cr, 1.4);
}

}  // namespace

// No padding is needed above or below: the folder is filled, not stroked, and reaches only 9/32 of
// the height from the centre.
void drawFolderGlyph(cairo_t* cr, const PanelRect& rect, Argb colour) {
  draw_stamped(cr, stampKey("folder", false, colour), rect, [&](cairo_t* c) { folderGlyph(c, rect, colour); });
}

void drawMaskLinkGlyph(cairo_t* cr, const PanelRect& rect, Argb colour) {
  draw_stamped(cr, stampKey("link", false, colour), padded(rect, 2), [&](cairo_t* c) { maskLinkGlyph(c, rect, colour); });
}

// The arrowhead reaches 2 points left of the rectangle before its stroke width is added, hence 3
// points of padding.
void drawClippingMarker(cairo_t* cr, const PanelRect& rect, Argb colour) {
  draw_stamped(cr, stampKey("clip", false, colour), padded(rect, 3), [&](cairo_t* c) { clippingMarker(c, rect, colour); });
}

// The key records the strength as one bit: 255 gives '1' and 127 gives '0'. Two strengths on the
// same side of that limit would share a key, so a third value needs a finer key.
void drawFxBadge(cairo_t* cr, const PanelRect& rect, Argb accent, unsigned strength) {
  draw_stamped(cr, stampKey("fx", strength > 127, accent), padded(rect, 1),
               [&](cairo_t* c) { fxBadge(c, rect, accent, strength); });
}

namespace {

// Laid out on a grid of 32 units to the height, so a 32-point rectangle gives a body of 22 × 15
// points with a 9 × 5 tab on its upper left.
void folderGlyph(cairo_t* cr, const PanelRect& rect, Argb colour) {
  double cx = centre_x(rect), cy = centre_y(rect), u = rect.h / 32;
  begin(cr, colour);
  rounded_rect_path(cr, {cx - 11 * u, cy - 6 * u, 22 * u, 15 * u}, 2 * u);
  rounded_rect_path(cr, {cx - 11 * u, cy - 9 * u, 9 * u, 5 * u}, 1.5 * u);
  // Body and tab overlap by 2 units. The winding rule fills the overlap where even-odd would leave
  // a hole, and a single fill keeps a translucent colour from doubling there.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  fill_and_end(cr);
}


void lockGlyph(cairo_t* cr, const PanelRect& rect, bool locked, Argb colour) {
  double cx = centre_x(rect), cy = centre_y(rect);
  begin(cr, colour);
  rounded_rect_path(cr, {cx - 5, cy - 1, 10, 8}, 1.5);
  fill_and_end(cr);
  // The top of the shackle. Open, it sits a point higher and its right leg stops at t + 4 = cy -
  // 3.5, which is 2.5 points short of the body; locked, both legs meet the body at cy - 1.
  double t = locked ? cy - 6.5 : cy - 7.5;
  begin(cr, colour);
  cairo_move_to(cr, cx - 3, cy - 1);
  cairo_line_to(cr, cx - 3, t + 2);
  quad_to(cr, cx - 3, t, cx, t);
  quad_to(cr, cx + 3, t, cx + 3, t + 2);
  cairo_line_to(cr, cx + 3, locked ? cy - 1 : t + 4);
  stroke_and_end(cr, 1.1);
}


void clippingMarker(cairo_t* cr, const PanelRect& r, Argb colour) {
  begin(cr, colour);
  cairo_move_to(cr, r.x + 4, r.y);
  cairo_line_to(cr, r.x + 4, r.bottom() - 2);
  cairo_line_to(cr, r.x, r.bottom() - 2);
  cairo_move_to(cr, r.x, r.bottom() - 4);
  cairo_line_to(cr, r.x - 2, r.bottom() - 2);
  cairo_line_to(cr, r.x, r.bottom());
  stroke_and_end(cr, 1.2);
}

// Two pills whose corner radius is half their height, overlapping by 1 point in the middle so they
// read as chain links.
void maskLinkGlyph(cairo_t* cr, const PanelRect& rect, Argb colour) {
  double cx = centre_x(rect), cy = centre_y(rect);
  begin(cr, colour);
  rounded_rect_path(cr, {cx - 5.5, cy - 2.2, 6, 4.4}, 2.2);
  rounded_rect_path(cr, {cx - 0.5, cy - 2.2, 6, 4.4}, 2.2);
  stroke_and_end(cr, 1.2);
}

void fxBadge(cairo_t* cr, const PanelRect& rect, Argb accent, unsigned strength) {
  double radius = 0.22 * rect.h;
  // Each alpha is a share of the strength, rounded down: the background gets 34 at strength 255
  // and 16 at 127, the outline 170 and 84, the text 235 and 117.
  begin(cr, argb_with_alpha(accent, strength * 34 / 255));
  rounded_rect_path(cr, rect, radius);
  fill_and_end(cr);
  begin(cr, argb_with_alpha(accent, strength * 170 / 255));
  rounded_rect_path(cr, rect, radius);
  stroke_and_end(cr, 1);
  PanelFont font{0.6 * rect.h, PanelWeight::regular, false};
  double advance = measure_text_width(font, "fx");
  PanelRect ink = text_ink_bounds(font, "fx");
  // Centres by the advance width, then subtracts the left edge of the ink so that a side bearing
  // does not shift the letters.
  draw_text(cr, font, "fx", centre_x(rect) - advance / 2 - ink.x, centred_baseline(font, centre_y(rect)),
            argb_with_alpha(accent, strength * 235 / 255));
}

}  // namespace

namespace {

// The measures shared by the adjustment glyphs: the centre, a unit K, and three lengths derived
// from it. L is the half length of horizontal bars, M the half side of the square and O the
// distance between rows. A 32-point rectangle gives K = 8, L = 9.6, M = 9.2 and O = 6.8.
struct KindGeometry {
  double cx, cy, K, L, M, O;
  PanelRect square() const { return {cx - M, cy - M, 2 * M, 2 * M}; }
};

// Only adds the square to the path; the caller decides whether to stroke it or clip to it.
void stroke_square(cairo_t* cr, const KindGeometry& g) { rounded_rect_path(cr, g.square(), 1.5); }

void glyph_levels(cairo_t* cr, const KindGeometry& g, Argb colour) {
  double b = g.cy + 0.95 * g.K;
  begin(cr, colour);
  line(cr, g.cx - g.L - 1.5, b, g.cx + g.L + 1.5, b);
  stroke_and_end(cr, 1.2);
  const double heights[] = {0.55, 1.25, 0.85, 1.6, 0.65};
  begin(cr, colour);
  // Five bars stand L / 2 apart from cx - L to cx + L, each starting 2 points above the base line
  // to leave a gap. With K = 8 the tallest ends 12.8 points above that line.
  for (int i = 0; i < 5; ++i) line(cr, g.cx - g.L + i * g.L / 2, b - 2, g.cx - g.L + i * g.L / 2, b - heights[i] * g.K);
  stroke_and_end(cr, 2);
}

void glyph_curves(cairo_t* cr, const KindGeometry& g, Argb colour) {
  PanelRect s = g.square();
  begin(cr, colour);
  stroke_square(cr, g);
  cairo_move_to(cr, s.x + 1.5, s.bottom() - 1.5);
  cairo_curve_to(cr, g.cx + 0.45 * g.M, s.bottom() - 1.5, g.cx - 0.45 * g.M, s.y + 1.5, s.right() - 1.5, s.y + 1.5);
  stroke_and_end(cr, 1.2);
}

void glyph_hue_saturation(cairo_t* cr, const KindGeometry& g, Argb colour) {
  // A sixth of the colour's alpha, so 255 becomes 42. The outer rows fade to the right and the
  // middle one to the left.
  Argb faint = argb_with_alpha(colour, argb_alpha(colour) / 6);
  const double ys[] = {g.cy - g.O, g.cy, g.cy + g.O};
  for (int i = 0; i < 3; ++i) {
    bool full_left = i != 1;
    const svgscene::cairo::Pattern owned(cairo_pattern_create_linear(g.cx - g.L, ys[i], g.cx + g.L, ys[i]));
    cairo_pattern_t* ramp = owned.get();
    Argb left = full_left ? colour : faint, right = full_left ? faint : colour;
    cairo_pattern_add_color_stop_rgba(ramp, 0, ((left >> 16) & 255) / 255.0, ((left >> 8) & 255) / 255.0,
                                      (left & 255) / 255.0, argb_alpha(left) / 255.0);
    cairo_pattern_add_color_stop_rgba(ramp, 1, ((right >> 16) & 255) / 255.0, ((right >> 8) & 255) / 255.0,
                                      (right & 255) / 255.0, argb_alpha(right) / 255.0);
    // Saves and restores by hand because begin would set a plain colour as the source. The
    // gradient runs between the same two ends as the line it paints.
    cairo_save(cr);
    cairo_set_source(cr, ramp);
    line(cr, g.cx - g.L, ys[i], g.cx + g.L, ys[i]);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

void glyph_hsl_curves(cairo_t* cr, const KindGeometry& g, Argb colour) {
  begin(cr, colour);
  for (double y : {g.cy - g.O, g.cy, g.cy + g.O}) {
    cairo_move_to(cr, g.cx - g.M, y + 0.28 * g.K);
    // The controls on either side of the centre lie opposite each other through (g.cx, y), so the
    // two halves join without a kink.
    quad_to(cr, g.cx - 0.5 * g.M, y - 0.6 * g.K, g.cx, y);
    quad_to(cr, g.cx + 0.5 * g.M, y + 0.6 * g.K, g.cx + g.M, y - 0.28 * g.K);
  }
  stroke_and_end(cr, 1.2);
}

void glyph_color_wheels(cairo_t* cr, const KindGeometry& g, Argb colour) {
  begin(cr, colour);
  dot(cr, g.cx, g.cy, g.M);
  // The spokes stop short of the ring, whose stroke takes up 0.6 points inside M. They point
  // straight up and 30 degrees below the horizontal on each side, which sets them 120 degrees
  // apart.
  double r = g.M - 0.8;
  double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
  line(cr, g.cx, g.cy, g.cx, g.cy - r);
  line(cr, g.cx, g.cy, g.cx + r * c30, g.cy + r * s30);
  line(cr, g.cx, g.cy, g.cx - r * c30, g.cy + r * s30);
  stroke_and_end(cr, 1.2);
  begin(cr, colour);
  dot(cr, g.cx, g.cy, 0.22 * g.K);
  fill_and_end(cr);
}

void glyph_invert(cairo_t* cr, const KindGeometry& g, Argb colour) {
  PanelRect s = g.square();
  begin(cr, colour);
  stroke_square(cr, g);
  stroke_and_end(cr, 1.2);
  begin(cr, colour);
  stroke_square(cr, g);
  // The clip trims the lower right triangle to the rounded corners. It also consumes the square's
  // path, leaving an empty one for the triangle, and ends with the restore in fill_and_end.
  cairo_clip(cr);
  cairo_move_to(cr, s.x, s.bottom());
  cairo_line_to(cr, s.right(), s.y);
  cairo_line_to(cr, s.right(), s.bottom());
  cairo_close_path(cr);
  fill_and_end(cr);
}

void glyph_brightness_contrast(cairo_t* cr, const KindGeometry& g, Argb colour) {
  double r = 0.55 * g.K;
  begin(cr, colour);
  dot(cr, g.cx, g.cy, r);
  // Eight rays, 45 degrees apart, run from 0.77 K to 1.17 K from the centre and so leave a gap
  // around the disc.
  for (int i = 0; i < 8; ++i) {
    double a = i * kPi / 4;
    line(cr, g.cx + (r + 0.22 * g.K) * std::cos(a), g.cy + (r + 0.22 * g.K) * std::sin(a),
         g.cx + (r + 0.62 * g.K) * std::cos(a), g.cy + (r + 0.62 * g.K) * std::sin(a));
  }
  stroke_and_end(cr, 1.2);
}

void glyph_color_balance(cairo_t* cr, const KindGeometry& g, Argb colour) {
  double beam = g.cy - 0.45 * g.K, base = g.cy + 0.95 * g.K;
  begin(cr, colour);
  line(cr, g.cx - g.M, beam, g.cx + g.M, beam);
  line(cr, g.cx, beam, g.cx, base);
  line(cr, g.cx - 0.55 * g.K, base, g.cx + 0.55 * g.K, base);
  stroke_and_end(cr, 1.2);
  begin(cr, colour);
  dot(cr, g.cx - g.M, beam, 0.3 * g.K);
  dot(cr, g.cx + g.M, beam, 0.3 * g.K);
  fill_and_end(cr);
}

void glyph_selective_color(cairo_t* cr, const KindGeometry& g, Argb colour) {
  PanelRect s = g.square();
  begin(cr, colour);
  stroke_square(cr, g);
  line(cr, s.x + 1, s.y + 1, s.right() - 1, s.bottom() - 1);
  line(cr, s.right() - 1, s.y + 1, s.x + 1, s.bottom() - 1);
  stroke_and_end(cr, 1.2);
}

void glyph_color_lookup(cairo_t* cr, const KindGeometry& g, Argb colour) {
  PanelRect s = g.square();
  begin(cr, colour);
  stroke_square(cr, g);
  for (double f : {1.0 / 3, 2.0 / 3}) {
    line(cr, s.x + f * s.w, s.y, s.x + f * s.w, s.bottom());
    line(cr, s.x, s.y + f * s.h, s.right(), s.y + f * s.h);
  }
  stroke_and_end(cr, 1.2);
}

// The fallback for kinds without an entry in the table. It is not listed there itself, so
// hasAdjustmentKindGlyph stays false for those kinds.
void glyph_sliders(cairo_t* cr, const KindGeometry& g, Argb colour) {
  begin(cr, colour);
  for (double y : {g.cy - g.O, g.cy, g.cy + g.O}) line(cr, g.cx - g.L, y, g.cx + g.L, y);
  stroke_and_end(cr, 1.2);
  begin(cr, colour);
  dot(cr, g.cx + 0.55 * g.K, g.cy - g.O, 0.38 * g.K);
  dot(cr, g.cx - 0.55 * g.K, g.cy, 0.38 * g.K);
  dot(cr, g.cx + 0.15 * g.K, g.cy + g.O, 0.38 * g.K);
  fill_and_end(cr);
}

struct KindGlyph {
  std::string_view kind;
  void (*draw)(cairo_t*, const KindGeometry&, Argb);
};

// Names must match the kind exactly, including case. A new glyph needs only its function and an
// entry here, as both the drawing and the query search this table.
constexpr KindGlyph kKindGlyphs[] = {
    {"levels", glyph_levels},
    {"curves", glyph_curves},
    {"hue-saturation", glyph_hue_saturation},
    {"hsl-curves", glyph_hsl_curves},
    {"color-wheels", glyph_color_wheels},
    {"invert", glyph_invert},
    {"brightness-contrast", glyph_brightness_contrast},
    {"color-balance", glyph_color_balance},
    {"selective-color", glyph_selective_color},
    {"color-lookup", glyph_color_lookup},
};

const KindGlyph* find_kind(std::string_view kind) {
  for (const KindGlyph& glyph : kKindGlyphs) {
    if (glyph.kind == kind) return &glyph;
  }
  return nullptr;
}

}  // namespace

bool hasAdjustmentKindGlyph(std::string_view kind) { return find_kind(kind) != nullptr; }

void drawAdjustmentKindGlyph(cairo_t* cr, const PanelRect& rect, std::string_view kind, Argb colour) {
  // Size comes from the height alone; the width only moves the centre.
  double K = rect.h / 4;
  KindGeometry g{centre_x(rect), centre_y(rect), K, 1.2 * K, 1.15 * K, 0.85 * K};
  const KindGlyph* glyph = find_kind(kind);
  (glyph != nullptr ? glyph->draw : glyph_sliders)(cr, g, colour);
}

}  // namespace brenlow
