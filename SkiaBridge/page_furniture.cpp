/*
 * Draws helper marks for a canvas page straight onto a cairo context, whose own matrix must
 * already work in device pixels because nothing here sets it. The camera in the frame supplies
 * positions, and the backing scale supplies line widths, apart from the pixel grid's fixed width
 * of 1. Shadow and border start from the page box rounded out to whole pixels, while the grid uses
 * the unrounded corners. Grid, guides and pixel grid gather segments in one path before stroking
 * it. The drawing functions save and restore the context, so colour, dash and clip do not leak
 * into the next piece.
 */
#include "SkiaBridge/page_furniture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/numbers.h"

namespace skiabridge {

namespace {

struct Corners {
  double x0, y0, x1, y1;
};

// Maps two opposite corners, which describe the page fully only while the camera has no rotation
// or skew. A negative scale leaves x1 below x0; page_pixels puts the pairs in order.
Corners page_corners(const FurnitureFrame& f) {
  double x0 = f.wx, y0 = f.wy, x1 = f.wx + f.ww, y1 = f.wy + f.wh;
  cairo_matrix_transform_point(&f.m, &x0, &y0);
  cairo_matrix_transform_point(&f.m, &x1, &y1);
  return {x0, y0, x1, y1};
}

// The device pixels the page touches at all: the shadow and the border go
// outside them, never over a pixel the page only partly covers.
Corners page_pixels(const FurnitureFrame& f) {
  const Corners p = page_corners(f);
  // Rounds outward on all sides: a page from 10.3 to 50.2 becomes 10 to 51.
  return {std::floor(std::min(p.x0, p.x1)), std::floor(std::min(p.y0, p.y1)), std::ceil(std::max(p.x0, p.x1)),
          std::ceil(std::max(p.y0, p.y1))};
}

// Alpha sits in the top byte and the colour is not premultiplied: 0x264F80FF is alpha 38/255,
// about 0.15, over 4F, 80, FF.
void set_argb(cairo_t* cr, unsigned argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        ((argb >> 24) & 0xFF) / 255.0);
}

// Adds to the current path without painting. Because the caller strokes many segments at once,
// translucent lines do not darken where they cross.
void hairline(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
}

// Tries the text as a number first, then a leading number, so "12px" can still give 12. Text with
// neither, or a value that is not finite, gives 0.
double guide_number(const svgscene::Node& guide, const char* name) {
  double value = 0;
  std::string text = guide.attr(name);
  if (!platform::parse_double(text, &value) || !std::isfinite(value)) {
    const char* end = text.data() + text.size();
    if (platform::parse_double_prefix(text.data(), end, &value) == nullptr || !std::isfinite(value)) value = 0;
  }
  return value;
}

// Lines at origin + k·spacing inside [lo, hi + 0.5].
std::vector<double> line_positions(double origin, double spacing, double lo, double hi) {
  std::vector<double> out;
  // The negated test also refuses a NaN spacing; a zero spacing would keep the loop below from
  // advancing.
  if (!(spacing > 0) || !std::isfinite(origin)) return out;
  // The first line at or after lo: origin 5, spacing 10 and lo 22 give k = 2 and x = 25.
  double k = std::ceil((lo - origin) / spacing);
  // Computing x from k keeps rounding errors from adding up over many lines.
  for (double x = origin + k * spacing; x <= hi + 0.5; x = origin + (++k) * spacing) {
    if (x >= lo) out.push_back(x);
  }
  return out;
}

}  // namespace

void drawTransparencyChecker(cairo_t* cr, const FurnitureFrame& f) {
  const double s = 8 * f.backing;
  if (s < 1 || !(f.width > 0) || !(f.height > 0)) return;
  // fmod keeps the sign of the offset, so a positive remainder moves back one period to start at
  // or before the edge. With s = 8 and an offset of 20 it gives 4, then -12. The pattern thus
  // follows panning, while its squares keep their size when zooming.
  double ox = std::fmod(f.m.x0, 2 * s);
  if (ox > 0) ox -= 2 * s;
  double oy = std::fmod(f.m.y0, 2 * s);
  if (oy > 0) oy -= 2 * s;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  set_argb(cr, 0xFFCCCCCC);
  int r = 0;
  for (double y = oy; y < f.height; y += s, ++r) {
    int c = 0;
    for (double x = ox; x < f.width; x += s, ++c) {
      // Paints alternate squares; the others keep what is already beneath.
      if ((r + c) % 2 == 0) cairo_rectangle(cr, x, y, s, s);
    }
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

void drawPageShadow(cairo_t* cr, const FurnitureFrame& f) {
  const Corners p = page_pixels(f);
  const double t = 2 * f.backing;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Both strips are shifted by t, so they leave the top right and bottom left ends free and
  // overlap in the bottom right corner. One fill paints that overlap once.
  cairo_rectangle(cr, p.x1, p.y0 + t, t, p.y1 - p.y0);
  cairo_rectangle(cr, p.x0 + t, p.y1, p.x1 - p.x0, t);
  cairo_fill(cr);
  cairo_restore(cr);
}

void drawPageBorder(cairo_t* cr, const FurnitureFrame& f) {
  const Corners p = page_pixels(f);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, f.backing);
  // Just outside the page: the border never covers the document's own pixels.
  const double half = f.backing / 2;
  // A stroke is centred on its path: at backing 2 the path lies 1 pixel out and the line covers
  // the 2 pixels beside the page box.
  cairo_rectangle(cr, p.x0 - half, p.y0 - half, p.x1 - p.x0 + 2 * half, p.y1 - p.y0 + 2 * half);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void drawPageMargin(cairo_t* cr, const FurnitureFrame& f, double margin) {
  if (!(margin > 0) || !(f.ww - 2 * margin > 0) || !(f.wh - 2 * margin > 0)) return;
  double x0 = f.wx + margin, y0 = f.wy + margin, x1 = f.wx + f.ww - margin, y1 = f.wy + f.wh - margin;
  cairo_matrix_transform_point(&f.m, &x0, &y0);
  cairo_matrix_transform_point(&f.m, &x1, &y1);
  const double dash[2] = {f.backing, 3 * f.backing};
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, f.backing);
  cairo_set_dash(cr, dash, 2, 0);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Repeats the step, origin and limits of drawGrid, so a change to either must be made in both.
std::vector<double> grid_major_xs(const FurnitureFrame& f, const WexoGridConfig& grid) {
  const double step = grid.step > 0 ? grid.step : 10;
  const double g = f.m.xx * step;
  if (g < 2 || g > 1e6) return {};
  const double d = grid.origin_margin ? std::max(grid.margin, 0.0) : 0;
  double ox = f.wx + d, oy = f.wy + d;
  cairo_matrix_transform_point(&f.m, &ox, &oy);
  const Corners p = page_corners(f);
  return line_positions(ox, g, p.x0, p.x1);
}

void drawGrid(cairo_t* cr, const FurnitureFrame& f, const WexoGridConfig& grid) {
  const double step = grid.step > 0 ? grid.step : 10;
  // The horizontal scale sets the spacing on both axes.
  const double g = f.m.xx * step;
  if (g < 2 || g > 1e6) return;
  const double d = grid.origin_margin ? std::max(grid.margin, 0.0) : 0;
  double ox = f.wx + d, oy = f.wy + d;
  cairo_matrix_transform_point(&f.m, &ox, &oy);
  const Corners p = page_corners(f);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
  // Needed because line_positions may return a line up to half a pixel past the page, and strokes
  // have width.
  cairo_clip(cr);
  cairo_set_line_width(cr, f.backing);
  auto lines = [&](double spacing_x, double spacing_y) {
    for (double x : line_positions(ox, spacing_x, p.x0, p.x1)) hairline(cr, x, p.y0, x, p.y1);
    for (double y : line_positions(oy, spacing_y, p.y0, p.y1)) hairline(cr, p.x0, y, p.x1, y);
  };
  if (grid.subdiv_x > 1 || grid.subdiv_y > 1) {
    // Raising the divisor to at least 1 avoids dividing by zero when just one axis is subdivided.
    const double sx = g / std::max(grid.subdiv_x, 1);
    const double sy = g / std::max(grid.subdiv_y, 1);
    if (grid.subdiv_x > 1 && sx >= 2) {
      for (double x : line_positions(ox, sx, p.x0, p.x1)) hairline(cr, x, p.y0, x, p.y1);
    }
    if (grid.subdiv_y > 1 && sy >= 2) {
      for (double y : line_positions(oy, sy, p.y0, p.y1)) hairline(cr, p.x0, y, p.x1, y);
    }
    set_argb(cr, 0x264F80FF);
    // Stroking empties the path, so the major lines that follow get their own colour on top of the
    // finer ones.
    cairo_stroke(cr);
  }
  lines(g, g);
  set_argb(cr, 0x594F80FF);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void drawGuides(cairo_t* cr, const FurnitureFrame& f, const svgscene::Node& layer, const svgscene::Mat3& layer_world,
                const GuideOverride& dragged) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, f.backing);
  set_argb(cr, 0xFF00D0FF);
  for (const svgscene::Node& guide : layer.children) {
    if (guide.type != svgscene::NodeType::element) continue;
    const std::string kind = guide.attr("data-wexo-guide");
    if (kind.empty()) continue;
    double x1 = guide_number(guide, "x1"), y1 = guide_number(guide, "y1");
    double x2 = guide_number(guide, "x2"), y2 = guide_number(guide, "y2");
    // The override replaces coordinates in the layer's own space, before layer_world is applied.
    // Kind "v" moves both x values, and any other kind moves both y values.
    if (dragged.active && guide.attr("id") == dragged.id) {
      if (dragged.kind == "v") {
        x1 = x2 = dragged.coord;
      } else {
        y1 = y2 = dragged.coord;
      }
    }
    svgscene::Point a = layer_world.apply({x1, y1});
    svgscene::Point b = layer_world.apply({x2, y2});
    cairo_matrix_transform_point(&f.m, &a.x, &a.y);
    cairo_matrix_transform_point(&f.m, &b.x, &b.y);
    hairline(cr, a.x, a.y, b.x, b.y);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

void drawPixelGrid(cairo_t* cr, const FurnitureFrame& f) {
  // Compares the scale per view point: m.xx of 16 at backing 2 is exactly 8 and passes.
  if (!(f.backing > 0) || !(f.m.xx > 0) || f.m.xx / f.backing < 8) return;
  if (!(f.width > 0) || !(f.height > 0)) return;
  cairo_matrix_t inv = f.m;
  if (std::fabs(inv.xx * inv.yy - inv.xy * inv.yx) < 1e-12 || cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS) {
    cairo_matrix_init_identity(&inv);
  }
  // Maps the drawable back to world units and intersects it with the page, so the loops below run
  // over visible pixel edges rather than the whole document.
  double ax = 0, ay = 0, bx = f.width, by = f.height;
  cairo_matrix_transform_point(&inv, &ax, &ay);
  cairo_matrix_transform_point(&inv, &bx, &by);
  const double xmin = std::max(std::min(ax, bx), f.wx), xmax = std::min(std::max(ax, bx), f.wx + f.ww);
  const double ymin = std::max(std::min(ay, by), f.wy), ymax = std::min(std::max(ay, by), f.wy + f.wh);
  if (xmin > xmax || ymin > ymax) return;
  double dy0 = xmin, dy0y = ymin, dy1 = xmax, dy1y = ymax;
  cairo_matrix_transform_point(&f.m, &dy0, &dy0y);
  cairo_matrix_transform_point(&f.m, &dy1, &dy1y);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1);
  set_argb(cr, 0x40808080);
  for (double x = std::ceil(xmin); x <= std::floor(xmax); x += 1) {
    // The half pixel centres the line on a device column: an edge at 100.3 goes to 100.5 and fills
    // column 100 alone.
    const double dx = std::round(f.m.x0 + f.m.xx * x + f.m.xy * ymin) + 0.5;
    hairline(cr, dx, std::min(dy0y, dy1y), dx, std::max(dy0y, dy1y));
  }
  for (double y = std::ceil(ymin); y <= std::floor(ymax); y += 1) {
    const double dy = std::round(f.m.y0 + f.m.yx * xmin + f.m.yy * y) + 0.5;
    hairline(cr, std::min(dy0, dy1), dy, std::max(dy0, dy1), dy);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge
