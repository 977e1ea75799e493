/*
 * Warps an image plane so that pinned points move to new places and their surroundings follow.
 * mls_eval gives the smooth map set by the pins, and invert finds which source point ends up at a
 * given output point. Doing that for each pixel is costly, so PinWarpSources solves it on a coarse
 * lattice, interpolates between the nodes and marks the cells where interpolation is too far off.
 * pin_warp_u8 passes the resulting offsets to the remapper row by row. The lattice is complete
 * once the constructor returns, and offsets only reads it.
 */
#include "raster-engine/kernels/pin_warp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/remap.h"

namespace photodoc::fast {

namespace {

bool finite_point(const MlsPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Room for the weights of the pins the reader allows without a heap call.
constexpr std::size_t kStackPins = 64;

// Moving least squares: each pin is weighted by its closeness to (x, y), and the best-fitting
// transform under those weights is applied to that one point. linear receives the 2 x 2 part, row
// by row for a column vector; it stays the identity on the early returns and ignores how the
// weights vary with position.
MlsPoint mls_eval(const MlsPins& pins, double x, double y, std::array<double, 4>* linear) {
  if (linear) *linear = {1, 0, 0, 1};
  const std::size_t n = pins.cx.size();
  std::array<double, kStackPins> stack_weights;
  std::vector<double> heap_weights;
  double* w = stack_weights.data();
  // The fixed array holds 64 weights; larger sets move to the heap and the loops below work
  // through w either way.
  if (n > kStackPins) {
    heap_weights.resize(n);
    w = heap_weights.data();
  }
  // A point on a control point maps to its image; the first such pin wins.
  for (std::size_t k = 0; k < n; ++k) {
    const double d2 = (pins.cx[k] - x) * (pins.cx[k] - x) + (pins.cy[k] - y) * (pins.cy[k] - y);
    // Within 1e-4 of a pin the weight would grow without bound, so the pin's image is returned
    // directly.
    if (d2 < 1e-8) return {pins.dx[k], pins.dy[k]};
    // w holds squared distances for now; the next loop replaces them with weights.
    w[k] = d2;
  }
  double sum = 0, cx = 0, cy = 0, dx = 0, dy = 0;
  const bool inverse_square = pins.alpha == 1;
  for (std::size_t k = 0; k < n; ++k) {
    // The squared distance is raised to -alpha, so alpha 1 at distance 2 gives 1 / 4. The division
    // is a shortcut for that case, avoiding pow.
    const double weight = inverse_square ? 1 / w[k] : std::pow(w[k], -pins.alpha);
    if (!std::isfinite(weight)) {
      // A zero weight takes the pin out of the centroids here and of the sums below, so one
      // overflow doesn't spoil the whole result.
      w[k] = 0;
      continue;
    }
    w[k] = weight;
    sum += weight;
    cx += weight * pins.cx[k];
    cy += weight * pins.cy[k];
    dx += weight * pins.dx[k];
    dy += weight * pins.dy[k];
  }
  // Also covers an empty pin set, for which the map is the identity.
  if (!(sum > 0) || !std::isfinite(sum)) return {x, y};
  cx /= sum;
  cy /= sum;
  dx /= sum;
  dy /= sum;
  // Fallback when the pins don't determine a linear part: the point shifts with the weighted
  // centroid. A single pin moved from (10, 10) to (15, 12) shifts everything by (5, 2).
  const MlsPoint translated{x - cx + dx, y - cy + dy};
  const double ux = x - cx, uy = y - cy;
  // Mode 2 fits a general affine matrix. A collects the products of centred pin positions, B those
  // of positions with targets.
  if (pins.mode == 2) {
    double a11 = 0, a12 = 0, a22 = 0, b11 = 0, b12 = 0, b21 = 0, b22 = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (w[k] == 0) continue;
      const double hx = pins.cx[k] - cx, hy = pins.cy[k] - cy, ex = pins.dx[k] - dx, ey = pins.dy[k] - dy;
      a11 += w[k] * hx * hx;
      a12 += w[k] * hx * hy;
      a22 += w[k] * hy * hy;
      b11 += w[k] * hx * ex;
      b12 += w[k] * hx * ey;
      b21 += w[k] * hy * ex;
      b22 += w[k] * hy * ey;
    }
    const double det = a11 * a22 - a12 * a12, trace = a11 + a22;
    // One pin, or pins on one line, make A singular. The limit scales with the squared trace so
    // that the test depends on the pins' layout more than on the size of the weights, with a fixed
    // floor for tiny values.
    if (!std::isfinite(det) || std::fabs(det) < std::max(trace * trace * 1e-12, 1e-12)) return translated;
    // M = A^-1 B, with the row vector (u) M.
    const double i11 = a22 / det, i12 = -a12 / det, i22 = a11 / det;
    const double m11 = i11 * b11 + i12 * b21, m12 = i11 * b12 + i12 * b22;
    const double m21 = i12 * b11 + i22 * b21, m22 = i12 * b12 + i22 * b22;
    if (linear) *linear = {m11, m21, m12, m22};
    return {ux * m11 + uy * m21 + dx, ux * m12 + uy * m22 + dy};
  }
  double a = 0, b = 0, spread = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (w[k] == 0) continue;
    const double hx = pins.cx[k] - cx, hy = pins.cy[k] - cy, ex = pins.dx[k] - dx, ey = pins.dy[k] - dy;
    a += w[k] * (hx * ex + hy * ey);
    b += w[k] * (hx * ey - hy * ex);
    spread += w[k] * (hx * hx + hy * hy);
  }
  // a and b describe a rotation combined with a scale. Dividing by spread, as mode 1 does, keeps
  // the fitted scale; dividing by the length of (a, b) leaves a pure rotation.
  const double mu = pins.mode == 1 ? spread : std::sqrt(a * a + b * b);
  if (!std::isfinite(mu) || mu <= std::max(spread, 1.0) * 1e-12) return translated;
  if (linear) *linear = {a / mu, -b / mu, b / mu, a / mu};
  return {(a * ux - b * uy) / mu + dx, (b * ux + a * uy) / mu + dy};
}

// The source of (x, y) with the pins moved: the backward map's guess, then at
// most three Newton steps on the forward map.
MlsPoint invert(const MlsPins& forward, const MlsPins& backward, double x, double y, double* residual) {
  MlsPoint s = mls_eval(backward, x, y, nullptr);
  if (!finite_point(s)) s = {x, y};
  double left = 0;
  for (int step = 0; step < 3; ++step) {
    const MlsPoint f = mls_eval(forward, s.x, s.y, nullptr);
    const double rx = x - f.x, ry = y - f.y;
    left = std::hypot(rx, ry);
    if (left <= 1e-7) break;
    // Columns of the Jacobian by forward differences over a quarter unit, hence the factor 4 in
    // the next line. They include the change in weights that the linear part of mls_eval leaves
    // out.
    const MlsPoint fx = mls_eval(forward, s.x + 0.25, s.y, nullptr), fy = mls_eval(forward, s.x, s.y + 0.25, nullptr);
    const double j11 = (fx.x - f.x) * 4, j21 = (fx.y - f.y) * 4, j12 = (fy.x - f.x) * 4, j22 = (fy.y - f.y) * 4;
    const double det = j11 * j22 - j12 * j21;
    double sx = rx, sy = ry;
    if (std::isfinite(det) && std::fabs(det) > 1e-9) {
      const double nx = (j22 * rx - j12 * ry) / det, ny = (-j21 * rx + j11 * ry) / det;
      // Near a fold the Jacobian is almost singular and a Newton step can leap far away. A step
      // longer than twice the error (taken as at least 1) is dropped for the plain residual.
      if (std::hypot(nx, ny) <= 2 * std::max(left, 1.0)) {
        sx = nx;
        sy = ny;
      }
    }
    if (!std::isfinite(sx) || !std::isfinite(sy)) break;
    s.x += sx;
    s.y += sy;
  }
  if (residual) {
    // Evaluated again because s may have moved since the loop last measured its error.
    const MlsPoint f = mls_eval(forward, s.x, s.y, nullptr);
    *residual = std::hypot(x - f.x, y - f.y);
  }
  return finite_point(s) ? s : MlsPoint{x, y};
}

// Catmull-Rom weights of the four lattice nodes around parameter t.
std::array<float, 4> cubic_weights(float t) {
  const float t2 = t * t, t3 = t2 * t;
  return {(-t3 + 2 * t2 - t) * 0.5f, (3 * t3 - 5 * t2 + 2) * 0.5f, (-3 * t3 + 4 * t2 + t) * 0.5f, (t3 - t2) * 0.5f};
}

}  // namespace

// c is where a pin starts and d where it goes. Backward swaps p and q, so the same evaluator
// serves both directions.
MlsPins::MlsPins(const PinWarpArgs& args, bool backward) : mode(args.mode), alpha(args.alpha) {
  for (const Pin& p : args.pins) {
    cx.push_back(backward ? p.qx : p.px);
    cy.push_back(backward ? p.qy : p.py);
    dx.push_back(backward ? p.px : p.qx);
    dy.push_back(backward ? p.py : p.qy);
  }
}

// Exact comparison, so the slightest move counts. With no pins it is true, and callers treat the
// warp as the identity.
bool pins_unmoved(const PinWarpArgs& args) {
  return std::all_of(args.pins.begin(), args.pins.end(), [](const Pin& p) { return p.qx == p.px && p.qy == p.py; });
}

MlsPoint mls_map(const PinWarpArgs& args, bool backward, double x, double y, std::array<double, 4>* linear) {
  return mls_eval(MlsPins(args, backward), x, y, linear);
}

// Builds both pin sets on every call, which suits single points; for whole rects PinWarpSources
// keeps them.
MlsPoint pin_warp_source(const PinWarpArgs& args, double x, double y, double* residual) {
  if (residual) *residual = 0;
  if (pins_unmoved(args)) return {x, y};
  return invert(MlsPins(args, false), MlsPins(args, true), x, y, residual);
}

void pin_warp_offset(const PinWarpArgs& args, float x, float y, float* dx, float* dy) {
  const MlsPoint s = pin_warp_source(args, x, y);
  *dx = static_cast<float>(s.x - x);
  *dy = static_cast<float>(s.y - y);
}

// Builds the lattice in three passes: solve the nodes, probe each cell against the exact solution,
// then widen the set of failed cells. An empty rect or unmoved pins leave the lattice unallocated.
PinWarpSources::PinWarpSources(const PinWarpArgs& args, const IRect& rect)
    : rect_(rect), forward_(args, false), backward_(args, true), unmoved_(pins_unmoved(args)) {
  if (rect.empty() || unmoved_) return;
  constexpr int S = kPinWarpLatticeStep;
  // Rounded up so that a partial cell at the edge counts. If S were 8, a rect 20 wide would have 3
  // cells and 6 nodes: the cubic needs one node before each cell's left edge and two after it.
  cells_across_ = (rect.width() + S - 1) / S;
  cells_down_ = (rect.height() + S - 1) / S;
  nodes_across_ = cells_across_ + 3;
  const std::size_t nodes = static_cast<std::size_t>(nodes_across_) * static_cast<std::size_t>(cells_down_ + 3);
  node_dx_.assign(nodes, 0.0f);
  node_dy_.assign(nodes, 0.0f);
  exact_.assign(static_cast<std::size_t>(cells_across_) * static_cast<std::size_t>(cells_down_), 0);
  // Sampled at pixel centres: nodes sit on whole coordinates, while pixel k of a cell lies at (k +
  // 0.5) / S.
  for (int k = 0; k < S; ++k) weights_[static_cast<std::size_t>(k)] = cubic_weights((static_cast<float>(k) + 0.5f) / S);
  // Node (a, b) sits at (left + (a - 1) S, top + (b - 1) S); each band takes
  // the node rows whose row, held inside the rect, is one of its own.
  parallel_bands(rect, 0, [&](const IRect& band) {
    for (std::int32_t b = 0; b < cells_down_ + 3; ++b) {
      const std::int32_t y = rect.top + (b - 1) * S;
      // Node rows reach outside the rect on both sides; clamping gives each of them a row inside
      // it, and thus a band that computes it.
      const std::int32_t home = std::clamp(y, rect.top, rect.bottom - 1);
      if (home < band.top || home >= band.bottom) continue;
      for (std::int32_t a = 0; a < nodes_across_; ++a) {
        const std::int32_t x = rect.left + (a - 1) * S;
        const MlsPoint p = invert(forward_, backward_, x, y, nullptr);
        const std::size_t at = static_cast<std::size_t>(b) * static_cast<std::size_t>(nodes_across_) + static_cast<std::size_t>(a);
        // Nodes store displacements, not positions, so the interpolated values are directly the
        // offsets that the remapper asks for.
        node_dx_[at] = static_cast<float>(p.x - x);
        node_dy_[at] = static_cast<float>(p.y - y);
      }
    }
  });
  // A cell whose cubic misses the exact source is taken pixel by pixel: near
  // folds and close pins the map bends faster than the lattice follows.
  // Catmull-Rom's cubic error vanishes at a cell's centre and changes sign
  // across it, so the probes are the pixels one in from the two top corners:
  // near its peak, and seeing both the sum and the difference of the errors
  // across and down.
  std::vector<std::uint8_t> missed(exact_.size(), 0);
  // Must follow the completed node pass, since a cell reads four node rows and some may come from
  // another band.
  parallel_bands(rect, 0, [&](const IRect& band) {
    for (std::int32_t j = 0; j < cells_down_; ++j) {
      const std::int32_t top = rect.top + j * S;
      if (top < band.top || top >= band.bottom) continue;
      for (std::int32_t i = 0; i < cells_across_; ++i) {
        bool miss = false;
        for (const int k : {1, S - 2}) {
          const std::array<float, 4>& wu = weights_[static_cast<std::size_t>(k)];
          const std::array<float, 4>& wv = weights_[1];
          float cubic_dx = 0, cubic_dy = 0;
          for (int m = 0; m < 4; ++m) {
            float across_dx = 0, across_dy = 0;
            for (int n = 0; n < 4; ++n) {
              const std::size_t at = static_cast<std::size_t>(j + m) * static_cast<std::size_t>(nodes_across_) +
                                     static_cast<std::size_t>(i + n);
              across_dx += wu[static_cast<std::size_t>(n)] * node_dx_[at];
              across_dy += wu[static_cast<std::size_t>(n)] * node_dy_[at];
            }
            cubic_dx += wv[static_cast<std::size_t>(m)] * across_dx;
            cubic_dy += wv[static_cast<std::size_t>(m)] * across_dy;
          }
          // In a partial edge cell the probe may lie beyond the rect; the map is defined there too
          // and the nodes surround the full cell.
          const float x = static_cast<float>(rect.left + i * S + k) + 0.5f, y = static_cast<float>(top + 1) + 0.5f;
          const MlsPoint p = invert(forward_, backward_, x, y, nullptr);
          const double ex = std::fabs(p.x - x - cubic_dx), ey = std::fabs(p.y - y - cubic_dy);
          // Written as a negated test so that a NaN counts as a miss.
          miss = miss || !(ex <= kPinWarpLatticeTolerance && ey <= kPinWarpLatticeTolerance);
        }
        if (miss) missed[static_cast<std::size_t>(j) * static_cast<std::size_t>(cells_across_) + static_cast<std::size_t>(i)] = 1;
      }
    }
  });
  // Where the map bends that fast a probe can land where the miss is small
  // by chance, so a cell is interpolated only when its neighbours passed too.
  for (std::int32_t j = 0; j < cells_down_; ++j)
    for (std::int32_t i = 0; i < cells_across_; ++i) {
      // Reads missed and writes exact_. Working in a single array would let a mark spread on from
      // cell to cell, whereas here one missed inner cell marks just its 3 x 3 block.
      bool near_miss = false;
      for (std::int32_t b = std::max(j - 1, 0); b <= std::min(j + 1, cells_down_ - 1); ++b)
        for (std::int32_t a = std::max(i - 1, 0); a <= std::min(i + 1, cells_across_ - 1); ++a)
          near_miss = near_miss || missed[static_cast<std::size_t>(b) * static_cast<std::size_t>(cells_across_) +
                                          static_cast<std::size_t>(a)] != 0;
      exact_[static_cast<std::size_t>(j) * static_cast<std::size_t>(cells_across_) + static_cast<std::size_t>(i)] =
          near_miss ? 1 : 0;
    }
}

// row and the span from first must lie inside the constructor's rect, in the same coordinates; dx
// and dy receive count values. Scratch space is local and members are only read, so bands can call
// this concurrently.
void PinWarpSources::offsets(std::int32_t row, std::int32_t first, std::int32_t count, float* dx, float* dy) const {
  if (count <= 0) return;
  // Must come before any lattice access, because the node arrays are empty in this case.
  if (unmoved_) {
    std::fill(dx, dx + count, 0.0f);
    std::fill(dy, dy + count, 0.0f);
    return;
  }
  constexpr int S = kPinWarpLatticeStep;
  const std::int32_t down = row - rect_.top, j = down / S;
  const std::int32_t i0 = (first - rect_.left) / S, i1 = (first + count - 1 - rect_.left) / S;
  // Down the four node rows first, then across: Catmull-Rom is separable.
  const std::array<float, 4>& wv = weights_[static_cast<std::size_t>(down % S)];
  // Cells i0 to i1 need nodes i0 to i1 + 3, so a span over cells 1 and 2 blends 5 columns. The
  // vertical blend is done once per column and shared by the pixels across.
  std::vector<float> column_dx(static_cast<std::size_t>(i1 - i0 + 4)), column_dy(column_dx.size());
  for (std::int32_t a = i0; a <= i1 + 3; ++a) {
    float sum_x = 0, sum_y = 0;
    for (int m = 0; m < 4; ++m) {
      const std::size_t at = static_cast<std::size_t>(j + m) * static_cast<std::size_t>(nodes_across_) + static_cast<std::size_t>(a);
      sum_x += wv[static_cast<std::size_t>(m)] * node_dx_[at];
      sum_y += wv[static_cast<std::size_t>(m)] * node_dy_[at];
    }
    column_dx[static_cast<std::size_t>(a - i0)] = sum_x;
    column_dy[static_cast<std::size_t>(a - i0)] = sum_y;
  }
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t across = first + k - rect_.left;
    const std::array<float, 4>& wu = weights_[static_cast<std::size_t>(across % S)];
    const std::size_t c = static_cast<std::size_t>(across / S - i0);
    dx[k] = wu[0] * column_dx[c] + wu[1] * column_dx[c + 1] + wu[2] * column_dx[c + 2] + wu[3] * column_dx[c + 3];
    dy[k] = wu[0] * column_dy[c] + wu[1] * column_dy[c + 1] + wu[2] * column_dy[c + 2] + wu[3] * column_dy[c + 3];
  }
  const float y = static_cast<float>(row) + 0.5f;
  for (std::int32_t i = i0; i <= i1; ++i) {
    if (!exact_[static_cast<std::size_t>(j) * static_cast<std::size_t>(cells_across_) + static_cast<std::size_t>(i)]) continue;
    // Clips the cell to the requested span, as the first and last cells may be only partly
    // covered.
    const std::int32_t from = std::max(first, rect_.left + i * S), to = std::min(first + count, rect_.left + (i + 1) * S);
    for (std::int32_t column = from; column < to; ++column) {
      const float x = static_cast<float>(column) + 0.5f;
      // Replaces the interpolated offset with the same solution the probes were compared to, taken
      // at the pixel's centre.
      const MlsPoint p = invert(forward_, backward_, x, y, nullptr);
      dx[column - first] = static_cast<float>(p.x - x);
      dy[column - first] = static_cast<float>(p.y - y);
    }
  }
}

// The destination needs room only for the rect's size, as the result is placed from its origin.
bool pin_warp_u8(const View8& s, const View8& d, const IRect& rect, const PinWarpArgs& args, std::string* error) {
  if (!s.valid() || !d.valid() || rect.empty() || rect.top < 0 || rect.left < 0 || rect.bottom > s.rows ||
      rect.right > s.cols || d.cols < rect.width() || d.rows < rect.height())
    return refuse(error, "pin warp: the filter rect is not inside the source plane");
  // Unmoved pins copy the pixels as they are, without resampling.
  if (pins_unmoved(args)) {
    copy_rect(s, d, rect);
    return true;
  }
  const PinWarpSources sources(args, rect);
  RemapField field;
  // The callback holds a reference to sources, which stays alive because remap_plane_u8 is called
  // within the same scope.
  field.rows = [&sources](std::int32_t row, std::int32_t first, std::int32_t count, float* dx, float* dy) {
    sources.offsets(row, first, count, dx, dy);
  };
  RemapOptions options;
  options.edge = args.edge;
  options.sampling = 1;
  options.fill.fill(args.background);
  return remap_plane_u8(s, d, rect, field, options, error);
}

}  // namespace photodoc::fast
