/*
 * Reads a mesh gradient element into one grid of Bezier control points and corner colours, then
 * paints it either into pixels or as a Cairo mesh pattern. Neighbouring patches share grid
 * entries, so patches are read row by row, left to right, and each finds its common edges already
 * filled in. The grid is then fitted to the box and kept relative to the box's top-left corner.
 * The raster route halves patches into thin strips and strips into points; the pattern route
 * passes the patch outlines to Cairo.
 */
#include "vector-engine/render/mesh_gradients.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/base64.h"
#include "platform/numbers.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene {
namespace {

// Subdivision stops here whatever the control points say, so crafted
// coordinates cannot make the recursion run away; 2^20 strips cover any
// capped raster many times over.
constexpr int kMaxSplitDepth = 20;

// Looks at direct children only and keeps document order. The pointers lead into `node.children`,
// so they hold only while that list is unchanged.
std::vector<const Node*> children_named_local(const Node& node, std::string_view name) {
  std::vector<const Node*> out;
  for (const Node& child : node.children) {
    if (child.type == NodeType::element && local_name(child.tag) == name) out.push_back(&child);
  }
  return out;
}

// One stop's path: a lower-case command means points relative to the edge's start, upper case
// means absolute. The default is a relative line without points, which is also what a stop without
// a path gives.
struct StopPath {
  char command = 'l';
  std::vector<Point> points;
};

// Splits the text after an optional command letter at spaces and commas, then pairs the numbers.
// "c 1,2 3,4 5,6" gives command 'c' and three points; a token that does not start with a number is
// skipped, and an odd last number is dropped. Callers must check how many points came back.
StopPath parse_stop_path(const Node& stop) {
  StopPath path;
  const Attr* attr = stop.find_attr("path");
  if (attr == nullptr) return path;
  std::string_view text = attr->value;
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  text.remove_prefix(i);
  if (!text.empty() && std::strchr("lLcC", text.front()) != nullptr) {
    path.command = text.front();
    text.remove_prefix(1);
  }
  std::vector<double> numbers;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" ,", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) {
      double v = 0;
      const char* first = text.data() + start;
      if (platform::parse_double_prefix(first, text.data() + end, &v) != nullptr) numbers.push_back(v);
    }
    // When no separator is left, `end` is the text's size, so this step passes it and ends the
    // loop.
    start = end + 1;
  }
  for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) path.points.push_back({numbers[k], numbers[k + 1]});
  return path;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The stop's colour; false when the stop gives none.
bool stop_colour(const Node& stop, MeshColor* out) {
  const std::string text = trim(stop.attr("stop-color"));
  if (ascii_lower(text) == "inherit") return false;
  double rgb[3] = {0, 0, 0};
  if ((text.size() == 4 || text.size() == 7) && text[0] == '#') {
    const bool shortform = text.size() == 4;
    for (int k = 0; k < 3; ++k) {
      if (shortform) {
        const int d = hex_digit(text[1 + k]);
        if (d < 0) return false;
        // Multiplying by 17 repeats the digit: "#f80" gives 255, 136, 0, the same as "#ff8800".
        rgb[k] = d * 17;
      } else {
        const int hi = hex_digit(text[1 + 2 * k]), lo = hex_digit(text[2 + 2 * k]);
        if (hi < 0 || lo < 0) return false;
        rgb[k] = hi * 16 + lo;
      }
    }
  } else if (text.size() >= 3 && ascii_lower(text.substr(0, 3)) == "rgb") {
    const std::size_t open = text.find('(');
    if (open == std::string::npos || open + 1 >= text.size()) return false;
    int found = 0;
    // Collects the first three runs of digits before the closing bracket and steps over whatever
    // separates them.
    for (std::size_t i = open + 1; i < text.size() && text[i] != ')' && found < 3;) {
      if (std::isdigit(static_cast<unsigned char>(text[i]))) {
        double v = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) v = v * 10 + (text[i++] - '0');
        rgb[found++] = v;
      } else {
        ++i;
      }
    }
    if (found < 3) return false;
  } else {
    return false;
  }
  double alpha = 1;
  const std::string opacity = trim(stop.attr("stop-opacity"));
  if (!opacity.empty() && ascii_lower(opacity) != "inherit") {
    alpha = leading_number(opacity);
    // Opacity that does not parse counts as fully opaque.
    if (std::isnan(alpha)) alpha = 1;
  }
  // Alpha is kept on the same 0 to 255 scale as the colours and rounded half up: 0.5 gives 127.5,
  // stored as 128.
  alpha = std::clamp(alpha, 0.0, 1.0) * 255;
  const double whole = std::floor(alpha);
  *out = {rgb[0], rgb[1], rgb[2], whole + (alpha - whole >= 0.5 ? 1 : 0)};
  return true;
}

Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }

// Grid positions of one patch edge, where i counts down the rows and j across the columns, both 0
// to 3. The near points are the two inner Bezier controls, listed from the start towards the end.
struct EdgeCorners {
  int start_i, start_j, end_i, end_j, near_start_i, near_start_j, near_end_i, near_end_j;
};
// The edges run clockwise, each starting at the corner where the one before ended. The order must
// match `kCorner` in read_patch.
constexpr EdgeCorners kEdges[4] = {
    {0, 0, 0, 3, 0, 1, 0, 2},  // top
    {0, 3, 3, 3, 1, 3, 2, 3},  // right
    {3, 3, 3, 0, 3, 2, 3, 1},  // bottom
    {3, 0, 0, 0, 2, 0, 1, 0},  // left
};

// Fills the 4 by 4 points of patch (r, c) from its stops, one stop per edge. The patches above and
// to the left must have been read already, since shared edges are taken from the grid. False when
// a stop has too few points for its edge.
bool read_patch(const Node& patch, int r, int c, MeshGrid& grid) {
  auto P = [&](int i, int j) -> Point& { return grid.points[3 * r + i][3 * c + j]; };
  const std::vector<const Node*> stops = children_named_local(patch, "stop");
  for (std::size_t s = 0; s < stops.size(); ++s) {
    // Below the first row the top edge is the bottom edge of the patch above, so the first stop
    // there describes the right edge.
    const int edge_number = static_cast<int>(s) + (r == 0 ? 0 : 1);
    // Surplus stops land on the left edge; the test on `edge_number` below keeps them from setting
    // a colour.
    const int e = std::min(edge_number, 3);
    const EdgeCorners& edge = kEdges[e];
    const Point start = P(edge.start_i, edge.start_j);
    // The left edge closes at the patch's own first corner. The bottom edge ends at a corner the
    // left neighbour already set, unless this is the first column.
    const bool end_known = e == 3 || (e == 2 && c > 0);
    const StopPath path = parse_stop_path(*stops[s]);
    const bool relative = path.command == 'l' || path.command == 'c';
    auto at = [&](std::size_t k) { return relative ? add(start, path.points[k]) : path.points[k]; };
    if (path.command == 'c' || path.command == 'C') {
      // A curve needs its two controls, and an end point only where the corner is still unknown.
      if (path.points.size() < (end_known ? 2u : 3u)) return false;
      P(edge.near_start_i, edge.near_start_j) = at(0);
      P(edge.near_end_i, edge.near_end_j) = at(1);
      if (!end_known) P(edge.end_i, edge.end_j) = at(2);
    } else {
      if (!end_known) {
        if (path.points.empty()) return false;
        P(edge.end_i, edge.end_j) = at(0);
      }
      // Read after the corner is stored, so it holds for both new and known ends.
      const Point end = P(edge.end_i, edge.end_j);
      // A line becomes a cubic with controls at one and two thirds: from x = 0 to x = 9 they lie
      // at 3 and 6. Even spacing keeps the colour steps even along the edge.
      P(edge.near_start_i, edge.near_start_j) = {2.0 / 3 * start.x + 1.0 / 3 * end.x, 2.0 / 3 * start.y + 1.0 / 3 * end.y};
      P(edge.near_end_i, edge.near_end_j) = {1.0 / 3 * start.x + 2.0 / 3 * end.x, 1.0 / 3 * start.y + 2.0 / 3 * end.y};
    }
    // Outside the very first patch, the first stop sits on a corner a neighbour has already
    // coloured, so its colour is ignored.
    const bool colour_read = (r == 0 && c == 0) || s > 0;
    if (colour_read && edge_number <= 3) {
      static constexpr int kCorner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      MeshColor colour;
      // A stop without a usable colour leaves the corner as it was.
      if (stop_colour(*stops[s], &colour)) grid.colors[r + kCorner[e][0]][c + kCorner[e][1]] = colour;
    }
  }
  // Derives an inner control point from the boundary, as a Coons patch does. The arguments are the
  // two adjacent edge points, the nearest corner, the two side corners, the two far edge points
  // and the opposite corner. The weights sum to 9, so moving the boundary moves the result
  // equally. For a straight-sided square of side 3, P(1, 1) has x = (6 * 1 - 2 * 3 + 3 * 4 - 3) /
  // 9 = 1.
  auto coons = [&](Point a1, Point a2, Point b, Point c1, Point c2, Point d1, Point d2, Point e) {
    return Point{(6 * (a1.x + a2.x) - 4 * b.x - 2 * (c1.x + c2.x) + 3 * (d1.x + d2.x) - e.x) / 9,
                 (6 * (a1.y + a2.y) - 4 * b.y - 2 * (c1.y + c2.y) + 3 * (d1.y + d2.y) - e.y) / 9};
  };
  // All twelve boundary points must be final here, hence after the loop over the stops.
  P(1, 1) = coons(P(0, 1), P(1, 0), P(0, 0), P(0, 3), P(3, 0), P(3, 1), P(1, 3), P(3, 3));
  P(1, 2) = coons(P(0, 2), P(1, 3), P(0, 3), P(0, 0), P(3, 3), P(3, 2), P(1, 0), P(3, 0));
  P(2, 1) = coons(P(2, 0), P(3, 1), P(3, 0), P(3, 3), P(0, 0), P(0, 1), P(2, 3), P(0, 3));
  P(2, 2) = coons(P(2, 3), P(3, 2), P(3, 3), P(3, 0), P(0, 3), P(2, 0), P(0, 2), P(0, 0));
  return true;
}

void map_points(MeshGrid& grid, const Mat3& m) {
  for (auto& row : grid.points) {
    for (Point& p : row) p = m.apply(p);
  }
}

// A borrowed view of tightly packed RGBA bytes, four per pixel and without row padding. The vector
// behind `pixels` must not be resized while it is in use.
struct Raster {
  std::uint8_t* pixels;
  int width, height;
};

// Grows with the square of the control point spacing, in pixels. A straight, evenly spaced curve
// one pixel long gives 18 * (1/3)^2 = 2, the limit both callers test against; one two pixels long
// gives 8 and is halved once.
double mesh_measure(const Point p[4]) {
  auto d2 = [](Point a, Point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };
  return 18 * std::max({d2(p[0], p[1]), d2(p[2], p[3]), d2(p[0], p[2]) / 4, d2(p[1], p[3]) / 4});
}

MeshColor mid(const MeshColor& a, const MeshColor& b) {
  return {(a.red + b.red) / 2, (a.green + b.green) / 2, (a.blue + b.blue) / 2, (a.alpha + b.alpha) / 2};
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2. The value must fit an int.
int round_half_up(double v) {
  const double whole = std::floor(v);
  return static_cast<int>(whole) + (v - whole >= 0.5 ? 1 : 0);
}

// True when no point of the hull can touch the raster.
bool outside(const Point* p, int count, const Raster& raster) {
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int k = 1; k < count; ++k) {
    x0 = std::min(x0, p[k].x), x1 = std::max(x1, p[k].x);
    y0 = std::min(y0, p[k].y), y1 = std::max(y1, p[k].y);
  }
  // A curve stays inside the hull of its control points, so their bounding box is enough. The
  // one-pixel margin keeps points such as -0.5, which rounds to column 0. Writing the test negated
  // makes a NaN bound count as outside.
  return !(x1 >= -1 && y1 >= -1 && x0 <= raster.width + 1 && y0 <= raster.height + 1);
}

// Splits the curve at its middle by de Casteljau's method, halving the colour range with it, until
// a piece is about a pixel long. Then it writes that piece's start point in the `from` colour;
// where a curve was split, the end of one piece is the start of the next. Colours overwrite what
// is there, without blending.
void plot_mesh_curve(const Point p[4], const MeshColor& from, const MeshColor& to, const Raster& raster, int depth) {
  if (outside(p, 4, raster)) return;
  const double m = mesh_measure(p);
  if (m > 2 && depth < kMaxSplitDepth) {
    const Point p01 = lerp(p[0], p[1], 0.5), p12 = lerp(p[1], p[2], 0.5), p23 = lerp(p[2], p[3], 0.5);
    const Point p012 = lerp(p01, p12, 0.5), p123 = lerp(p12, p23, 0.5), middle = lerp(p012, p123, 0.5);
    const MeshColor half = mid(from, to);
    const Point left[4] = {p[0], p01, p012, middle};
    const Point right[4] = {middle, p123, p23, p[3]};
    plot_mesh_curve(left, from, half, raster, depth + 1);
    plot_mesh_curve(right, half, to, raster, depth + 1);
    return;
  }
  // Huge or NaN coordinates must be dropped before rounding, as they would not fit the cast to
  // int.
  if (!(p[0].x > -1e9 && p[0].x < 1e9 && p[0].y > -1e9 && p[0].y < 1e9)) return;
  const int x = round_half_up(p[0].x), y = round_half_up(p[0].y);
  if (x < 0 || x >= raster.width || y < 0 || y >= raster.height) return;
  std::uint8_t* px = raster.pixels + (static_cast<std::size_t>(y) * raster.width + x) * 4;
  // Clamping first to -1 to 256 keeps the rounding within int, and NaN becomes 0.
  for (double v : {from.red, from.green, from.blue, from.alpha}) {
    *px++ = static_cast<std::uint8_t>(std::clamp(std::isnan(v) ? 0 : round_half_up(std::clamp(v, -1.0, 256.0)), 0, 255));
  }
}

// rows[i][j], four rows of four points; colours tl, tr, bl, br.
void fill_mesh_patch(const Point rows[4][4], const MeshColor& tl, const MeshColor& tr, const MeshColor& bl,
                     const MeshColor& br, const Raster& raster, int depth) {
  // Dropping patches that miss the raster early also prunes their whole subtree.
  if (outside(&rows[0][0], 16, raster)) return;
  double m = 0;
  for (int j = 0; j < 4; ++j) {
    // Only the columns are measured, because this function splits downwards; length along a row is
    // left to plot_mesh_curve.
    const Point column[4] = {rows[0][j], rows[1][j], rows[2][j], rows[3][j]};
    m = std::max(m, mesh_measure(column));
  }
  if (!(m > 2) || depth >= kMaxSplitDepth) {
    // The strip is now at most about a pixel high, so its top row stands for all of it. The curve
    // starts its own depth count at 0.
    plot_mesh_curve(rows[0], tl, tr, raster, 0);
    return;
  }
  // Each column is halved by de Casteljau's method; the two halves share the middle row, which
  // leaves no gap between them.
  Point upper[4][4], lower[4][4];
  for (int j = 0; j < 4; ++j) {
    const Point a = rows[0][j], b = rows[1][j], c = rows[2][j], d = rows[3][j];
    const Point ab = lerp(a, b, 0.5), bc = lerp(b, c, 0.5), cd = lerp(c, d, 0.5);
    const Point abc = lerp(ab, bc, 0.5), bcd = lerp(bc, cd, 0.5), middle = lerp(abc, bcd, 0.5);
    upper[0][j] = a, upper[1][j] = ab, upper[2][j] = abc, upper[3][j] = middle;
    lower[0][j] = middle, lower[1][j] = bcd, lower[2][j] = cd, lower[3][j] = d;
  }
  // The new middle row takes the averages of the left and right corner colours, so repeated
  // halving blends them linearly from top to bottom.
  const MeshColor left = mid(tl, bl), right = mid(tr, br);
  fill_mesh_patch(upper, tl, tr, left, right, raster, depth + 1);
  fill_mesh_patch(lower, left, right, bl, br, raster, depth + 1);
}

// The raster's size and the factor that fits it under the cap.
void raster_size(const Rect& box, std::int32_t* width, std::int32_t* height, double* scale) {
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  *scale = 1;
  const double longest = std::max(w, h);
  if (longest > kMaxMeshRasterSide) *scale = kMaxMeshRasterSide / longest;
  *width = static_cast<std::int32_t>(std::clamp(std::ceil(w * *scale), 1.0, double(kMaxMeshRasterSide)));
  *height = static_cast<std::int32_t>(std::clamp(std::ceil(h * *scale), 1.0, double(kMaxMeshRasterSide)));
}

// Cairo's write callback: `closure` is the std::string that collects the PNG, and each call
// appends one chunk.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Builds the grid and maps it to coordinates relative to the box's top-left corner. False for an
// empty box, a mesh without patches or a patch that cannot be read; `grid.valid` becomes true only
// once all patches are in.
bool read_mesh_gradient(const Node& mesh, const Rect& box, MeshGrid& grid) {
  if (!(box.x0 < box.x1 && box.y0 < box.y1)) return false;
  const std::vector<const Node*> rows = children_named_local(mesh, "meshrow");
  if (rows.empty()) return false;
  // The first row sets the number of columns. Extra patches in later rows are ignored, and missing
  // ones leave their own points at zero.
  const int C = static_cast<int>(children_named_local(*rows[0], "meshpatch").size());
  const int R = static_cast<int>(rows.size());
  if (C == 0) return false;
  // Neighbours share their border points: two patches across need 7 columns, not 8, and 3 columns
  // of colours.
  grid.points.assign(3 * R + 1, std::vector<Point>(3 * C + 1, Point{0, 0}));
  grid.colors.assign(R + 1, std::vector<MeshColor>(C + 1));
  grid.valid = false;
  grid.points[0][0] = {leading_number(mesh.attr("x")), leading_number(mesh.attr("y"))};
  for (int r = 0; r < R; ++r) {
    const std::vector<const Node*> patches = children_named_local(*rows[r], "meshpatch");
    for (int c = 0; c < std::min(C, static_cast<int>(patches.size())); ++c) {
      if (!read_patch(*patches[c], r, c, grid)) return false;
    }
  }
  grid.valid = true;
  const bool bbox_units = trim(mesh.attr("gradientUnits")) == "objectBoundingBox";
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  if (bbox_units) {
    // Points given as fractions of the box become lengths from its corner, so no shift by the
    // box's origin is needed later.
    map_points(grid, Mat3::scale(w, h));
  } else {
    Rect corners;
    // Every third point is a patch corner; the controls between them do not count towards the
    // extent.
    for (std::size_t i = 0; i < grid.points.size(); i += 3) {
      for (std::size_t j = 0; j < grid.points[i].size(); j += 3) corners.add(grid.points[i][j]);
    }
    const double cw = corners.x1 - corners.x0, ch = corners.y1 - corners.y0;
    // A mesh with no width or height cannot be stretched, and dividing by it would fail, so it
    // stays as given.
    if (cw > 0 && ch > 0) {
      const double sx = w / cw, sy = h / ch;
      const bool same = std::fabs(sx - 1) <= 1e-9 && std::fabs(sy - 1) <= 1e-9 &&
                        std::fabs(corners.x0 - box.x0) <= 1e-9 && std::fabs(corners.y0 - box.y0) <= 1e-9;
      if (!same) {
        // Moves the corners' extent to the origin, stretches it to the box's size and moves it
        // onto the box. Corners spanning 50 units in a box 100 wide get sx = 2.
        map_points(grid, Mat3::translate(box.x0, box.y0) * Mat3::scale(sx, sy) *
                             Mat3::translate(-corners.x0, -corners.y0));
      }
    }
  }
  const std::string transform = mesh.attr("gradientTransform");
  // Applied after the fit, so the transform can move the mesh off the box again.
  if (!transform.empty()) map_points(grid, parse_transform(transform));
  if (!bbox_units) map_points(grid, Mat3::translate(-box.x0, -box.y0));
  return true;
}

// Paints the mesh into straight, not premultiplied, RGBA, top row first; pixels that no patch
// reaches stay transparent. `width` and `height` are set only on success.
bool rasterize_mesh_gradient(const Node& mesh, const Rect& box, std::vector<std::uint8_t>& rgba, std::int32_t& width,
                             std::int32_t& height) {
  MeshGrid grid;
  if (!read_mesh_gradient(mesh, box, grid)) return false;
  std::int32_t w = 0, h = 0;
  double scale = 1;
  raster_size(box, &w, &h, &scale);
  rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
  // Points must be in raster pixels before painting, because the splitting limits are measured in
  // pixels.
  if (scale != 1) map_points(grid, Mat3::scale(scale, scale));
  const Raster raster{rgba.data(), w, h};
  if (grid.points.size() >= 4 && grid.points[0].size() >= 4) {
    const std::size_t R = (grid.points.size() - 1) / 3, C = (grid.points[0].size() - 1) / 3;
    for (std::size_t r = 0; r < R; ++r) {
      for (std::size_t c = 0; c < C; ++c) {
        Point rows[4][4];
        for (int i = 0; i < 4; ++i) {
          for (int j = 0; j < 4; ++j) rows[i][j] = grid.points[3 * r + i][3 * c + j];
        }
        fill_mesh_patch(rows, grid.colors[r][c], grid.colors[r][c + 1], grid.colors[r + 1][c],
                        grid.colors[r + 1][c + 1], raster, 0);
      }
    }
  }
  width = w;
  height = h;
  return true;
}

// Lists the patches in user space for Cairo. Only the twelve outline points are kept, since Cairo
// derives the inner four itself.
bool mesh_gradient_patches(const Node& mesh, const Rect& box, std::vector<MeshPatch>& out) {
  out.clear();
  MeshGrid grid;
  if (!read_mesh_gradient(mesh, box, grid)) return false;
  // Puts back the box's origin, which read_mesh_gradient took off.
  map_points(grid, Mat3::translate(box.x0, box.y0));
  if (grid.points.size() < 4 || grid.points[0].size() < 4) return false;
  const std::size_t R = (grid.points.size() - 1) / 3, C = (grid.points[0].size() - 1) / 3;
  // Clockwise from the top-left: three steps along each side, with a corner at every third entry.
  static constexpr int kOrder[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                        {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
  for (std::size_t r = 0; r < R; ++r) {
    for (std::size_t c = 0; c < C; ++c) {
      MeshPatch patch;
      for (int k = 0; k < 12; ++k) patch.points[k] = grid.points[3 * r + kOrder[k][0]][3 * c + kOrder[k][1]];
      // Clockwise like the points, unlike fill_mesh_patch, which takes bottom-left before
      // bottom-right.
      patch.colors = {grid.colors[r][c], grid.colors[r][c + 1], grid.colors[r + 1][c + 1], grid.colors[r + 1][c]};
      out.push_back(patch);
    }
  }
  return !out.empty();
}

// Copies the raster into a Cairo surface, premultiplying on the way. The image stays null when the
// mesh or the surface fails.
MeshImage mesh_gradient_image(const Node& mesh, const Rect& box) {
  MeshImage result;
  std::vector<std::uint8_t> rgba;
  std::int32_t w = 0, h = 0;
  if (!rasterize_mesh_gradient(mesh, box, rgba, w, h)) return result;
  ImageRef image = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  if (!image || cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return result;
  cairo_surface_flush(image.get());
  unsigned char* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  for (int y = 0; y < h; ++y) {
    // Rows are found by Cairo's stride, which may be wider than the pixels; the source rows are
    // packed.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint8_t* from = rgba.data() + static_cast<std::size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, from += 4) {
      const std::uint32_t a = from[3];
      // Adding 127 rounds the division to nearest: 200 at alpha 128 gives (25600 + 127) / 255 =
      // 100.
      auto pm = [a](std::uint32_t v) { return (v * a + 127) / 255; };
      row[x] = (a << 24) | (pm(from[0]) << 16) | (pm(from[1]) << 8) | pm(from[2]);
    }
  }
  cairo_surface_mark_dirty(image.get());
  result.image = std::move(image);
  result.width = w;
  result.height = h;
  return result;
}

// Gives an empty string when there is no image or the PNG cannot be written.
std::string embed_png_data_uri(const Node& mesh, const Rect& box) {
  const MeshImage image = mesh_gradient_image(mesh, box);
  if (!image.image) return {};
  std::string png;
  if (cairo_surface_write_to_png_stream(image.image.get(), append_bytes, &png) != CAIRO_STATUS_SUCCESS) return {};
  return "data:image/png;base64," + platform::base64_encode(png);
}

// Makes a new pattern that the caller must destroy, or null when the mesh cannot be used. With
// `patches` the result is a vector mesh that needs no raster; otherwise the capped raster is
// placed over the box.
cairo_pattern_t* mesh_pattern(const Node& mesh, const Rect& box, double opacity, bool patches) {
  opacity = std::clamp(opacity, 0.0, 1.0);
  if (patches) {
    std::vector<MeshPatch> list;
    if (!mesh_gradient_patches(mesh, box, list)) return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_mesh();
    for (const MeshPatch& patch : list) {
      const auto& p = patch.points;
      cairo_mesh_pattern_begin_patch(pattern);
      cairo_mesh_pattern_move_to(pattern, p[0].x, p[0].y);
      for (int k = 1; k < 12; k += 3) {
        // The last of the four curves wraps round to point 0, which closes the outline.
        const Point& end = p[(k + 2) % 12];
        cairo_mesh_pattern_curve_to(pattern, p[k].x, p[k].y, p[k + 1].x, p[k + 1].y, end.x, end.y);
      }
      for (unsigned corner = 0; corner < 4; ++corner) {
        const MeshColor& c = patch.colors[corner];
        auto unit = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v / 255.0, 0.0, 1.0); };
        // Cairo takes these colours unpremultiplied, so opacity scales the alpha alone. Corner 0
        // is the point of the move_to, and the rest follow the curves.
        cairo_mesh_pattern_set_corner_color_rgba(pattern, corner, unit(c.red), unit(c.green), unit(c.blue),
                                                 unit(c.alpha) * opacity);
      }
      cairo_mesh_pattern_end_patch(pattern);
    }
    return pattern;
  }
  const MeshImage image = mesh_gradient_image(mesh, box);
  if (!image.image) return nullptr;
  cairo_surface_t* surface = image.image.get();
  if (opacity < 1) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Opacity in 1/256 steps: 0.5 gives 128, which turns a byte of 200 into 100.
    const auto k = static_cast<std::uint32_t>(std::lround(opacity * 256));
    for (int y = 0; y < image.height; ++y) {
      unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
      // The pixels are premultiplied, so all four bytes shrink alike and their order does not
      // matter.
      for (int i = 0; i < image.width * 4; ++i) row[i] = static_cast<unsigned char>((row[i] * k) >> 8);
    }
    cairo_surface_mark_dirty(surface);
  }
  // The pattern holds its own reference to the surface, which therefore outlives `image`.
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  // Raster pixels per user unit: 1, or less where the raster was capped.
  std::int32_t width = 0, height = 0;
  double scale = 1;
  // Must get the same box as the rasterising did, so that the scale matches the surface.
  raster_size(box, &width, &height, &scale);
  cairo_matrix_t m;
  // A pattern matrix leads from user space to pixels, and the translation added last acts first.
  // With box.x0 = 10 and scale 0.5, user x = 30 reads pixel column (30 - 10) * 0.5 = 10.
  cairo_matrix_init_scale(&m, scale, scale);
  cairo_matrix_translate(&m, -box.x0, -box.y0);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  return pattern;
}

}  // namespace svgscene
