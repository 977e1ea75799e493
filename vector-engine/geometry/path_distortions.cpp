/*
 * Bends outlines by turning them into cubic subpaths, moving points and writing the subpaths back
 * as path data. Punk-bloat and tweak edit the cubics in place and zigzag builds new ones, while
 * twirl and free distort define a point function and leave its application to map_cubic_subpaths.
 * The effects that depend on the box measure it once, before anything moves, so every point is
 * placed against the same centre and size. No state outlives a call; the random state of
 * tweak_path runs through all subpaths of one call.
 */
#include "vector-engine/geometry/path_distortions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "vector-engine/geometry/cubic_subpaths.h"
#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

namespace {

Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point scale(Point a, double k) { return {a.x * k, a.y * k}; }

Cubic line_cubic(Point a, Point b) { return {a, lerp(a, b, 1.0 / 3), lerp(a, b, 2.0 / 3), b}; }

}  // namespace

PathData punk_bloat_path(const PathData& path, double amount) {
  std::vector<CubicSubpath> subpaths = to_cubic_subpaths(path);
  const Rect box = path_bounds(path);
  if (subpaths.empty() || box.empty()) return {};
  const double a = std::clamp(amount / 100, -2.0, 2.0);
  const Point centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  for (CubicSubpath& sp : subpaths) {
    for (Cubic& c : sp.cubics) {
      // The curve's point at t = 1/2, where the four Bernstein weights are 1/8, 3/8, 3/8 and 1/8.
      const Point m = scale(add(add(c.start, scale(c.c1, 3)), add(scale(c.c2, 3), c.end)), 1.0 / 8);
      // An amount of 100 doubles the distance from the centre, -100 puts the middle on the centre,
      // and anything lower carries it to the far side. With x values 0, 2, 4, 6 and the centre at
      // 5, amount 100 moves the middle from 3 to 1; delta is then -8/3, and the controls become
      // -2/3 and 4/3.
      const Point moved = add(centre, scale(sub(m, centre), 1 + a));
      // Both controls shift alike so that the curve passes through `moved` at t = 1/2.
      const Point delta = scale(sub(scale(sub(sub(scale(moved, 8), c.start), c.end), 1.0 / 3), add(c.c1, c.c2)), 0.5);
      c.c1 = add(c.c1, delta);
      c.c2 = add(c.c2, delta);
    }
  }
  return from_cubic_subpaths(subpaths);
}

PathData twirl_path(const PathData& path, double degrees) {
  const std::vector<CubicSubpath> subpaths = to_cubic_subpaths(path);
  const Rect box = path_bounds(path);
  if (subpaths.empty() || box.empty()) return {};
  const double theta = std::clamp(degrees, -3600.0, 3600.0) * std::numbers::pi / 180;
  const double r = 0.5 * std::sqrt((box.x1 - box.x0) * (box.x1 - box.x0) + (box.y1 - box.y0) * (box.y1 - box.y0));
  // The negated test also catches NaN; the function below divides by r.
  if (!(r >= 1e-9)) return {};
  const Point c{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  auto f = [&](const Point& p) {
    const Point d = sub(p, c);
    // Falls linearly from 1 at the centre to 0 at distance r: a twirl of 90 degrees turns a point
    // at r/2 by 45. Beyond r it would be negative and turn points backwards, so those stay put.
    const double k = 1 - std::hypot(d.x, d.y) / r;
    if (k <= 0) return p;
    const double phi = k * theta;
    const double cs = std::cos(phi), sn = std::sin(phi);
    return Point{c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs};
  };
  return from_cubic_subpaths(map_cubic_subpaths(subpaths, f, r / 12));
}

PathData free_distort_path(const PathData& path, const FreeDistortOffsets& o) {
  const std::vector<CubicSubpath> subpaths = to_cubic_subpaths(path);
  const Rect box = path_bounds(path);
  if (subpaths.empty() || box.empty()) return {};
  const double x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
  const double w = x1 - x0, h = y1 - y0;
  if (!(w >= 1e-9) || !(h >= 1e-9)) return {};
  // Corners run top-left, top-right, bottom-right, bottom-left, and the unit coordinates u and v
  // of the box run along its width and height.
  const double X0 = x0 + o.dx0 * w, Y0 = y0 + o.dy0 * h;
  const double X1 = x1 + o.dx1 * w, Y1 = y0 + o.dy1 * h;
  const double X2 = x1 + o.dx2 * w, Y2 = y1 + o.dy2 * h;
  const double X3 = x0 + o.dx3 * w, Y3 = y1 + o.dy3 * h;
  // Both sums vanish when the target is a parallelogram. The map is then affine, and G and K stay
  // 0.
  const double sx = X0 - X1 + X2 - X3, sy = Y0 - Y1 + Y2 - Y3;
  double G = 0, K = 0, A = 0, B = 0, D = 0, E = 0;
  if (std::fabs(sx) < 1e-12 && std::fabs(sy) < 1e-12) {
    A = X1 - X0;
    B = X2 - X1;
    D = Y1 - Y0;
    E = Y2 - Y1;
  } else {
    // Solves for the denominator terms G and K first; the numerator terms then follow from the
    // corners. For a unit box whose bottom-right corner moves to (2, 1), sx = 1, sy = 0 and det =
    // -2, so G = 0, K = -0.5, A = 1 and E = 0.5. At u = v = 1 that gives (1 / 0.5, 0.5 / 0.5) =
    // (2, 1).
    const double det = (X1 - X2) * (Y3 - Y2) - (X3 - X2) * (Y1 - Y2);
    if (!(std::fabs(det) >= 1e-12)) return {};
    G = (sx * (Y3 - Y2) - sy * (X3 - X2)) / det;
    K = ((X1 - X2) * sy - sx * (Y1 - Y2)) / det;
    A = X1 - X0 + G * X1;
    B = X3 - X0 + K * X3;
    D = Y1 - Y0 + G * Y1;
    E = Y3 - Y0 + K * Y3;
  }
  // These are the denominators at the four corners; one near zero would make the division there
  // blow up.
  for (double q : {1.0, K + 1, G + 1, G + K + 1}) {
    if (!(std::fabs(q) >= 1e-6)) return {};
  }
  auto f = [&](const Point& p) {
    const double u = (p.x - x0) / w, v = (p.y - y0) / h;
    double q = G * u + K * v + 1;
    // Keeps the sign but holds the size at 1e-9 or more, so the division below is never by zero.
    if (std::fabs(q) < 1e-9) q = q < 0 ? -1e-9 : 1e-9;
    return Point{(X0 + A * u + B * v) / q, (Y0 + D * u + E * v) / q};
  };
  return from_cubic_subpaths(map_cubic_subpaths(subpaths, f, 0.05 * std::sqrt(w * w + h * h)));
}

PathData zigzag_path(const PathData& path, double size, std::int32_t ridges, bool smooth) {
  const std::vector<CubicSubpath> subpaths = to_cubic_subpaths(path);
  if (subpaths.empty()) return {};
  const int n_ridges = std::clamp(ridges, 1, 100);
  std::vector<CubicSubpath> out;
  std::vector<Point> points;
  for (const CubicSubpath& sp : subpaths) {
    points.clear();
    points.push_back(sp.cubics.front().start);
    // Carries on across segments, so the sides keep alternating past an anchor; each subpath
    // starts afresh. A skipped ridge does not flip it.
    int parity = 0;
    for (const Cubic& c : sp.cubics) {
      for (int j = 1; j <= n_ridges; ++j) {
        // Ridges stay off the anchors: three of them sit at t = 1/4, 1/2 and 3/4.
        const double t = static_cast<double>(j) / (n_ridges + 1);
        const double u = 1 - t;
        Point tangent = add(add(scale(sub(c.c1, c.start), 3 * u * u), scale(sub(c.c2, c.c1), 6 * u * t)),
                            scale(sub(c.end, c.c2), 3 * t * t));
        double len = std::hypot(tangent.x, tangent.y);
        // The derivative can vanish, for instance at a cusp. The chord then gives the direction,
        // and a segment without a chord either gets no ridge at this t.
        if (!(len >= 1e-9)) {
          tangent = sub(c.end, c.start);
          len = std::hypot(tangent.x, tangent.y);
          if (!(len >= 1e-9)) continue;
        }
        const Point b = cubic_point(c, t);
        const Point normal{-tangent.y / len, tangent.x / len};
        const double s = parity % 2 == 0 ? size : -size;
        points.push_back(add(b, scale(normal, s)));
        ++parity;
      }
      points.push_back(c.end);
    }
    // The last anchor of a closed subpath repeats the first; left in, it would add a zero-length
    // piece where the ring is joined.
    if (sp.closed && points.size() >= 2 && distance(points.back(), points.front()) <= 1e-9) points.pop_back();
    if (points.size() < 2) continue;
    CubicSubpath rebuilt;
    rebuilt.closed = sp.closed;
    const std::size_t n = points.size();
    if (!smooth) {
      for (std::size_t i = 0; i + 1 < n; ++i) rebuilt.cubics.push_back(line_cubic(points[i], points[i + 1]));
      if (sp.closed) rebuilt.cubics.push_back(line_cubic(points[n - 1], points[0]));
    } else {
      // Neighbours wrap round on a closed subpath and repeat the end point on an open one. The
      // second modulo is needed because % keeps the sign in C++: with four points, index -1
      // becomes 3.
      const auto at = [&](std::ptrdiff_t i) -> const Point& {
        const auto count = static_cast<std::ptrdiff_t>(n);
        if (sp.closed) return points[static_cast<std::size_t>(((i % count) + count) % count)];
        return points[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, count - 1))];
      };
      const std::size_t segments = sp.closed ? n : n - 1;
      for (std::size_t k = 0; k < segments; ++k) {
        const auto i = static_cast<std::ptrdiff_t>(k);
        const Point& p0 = at(i);
        const Point& p1 = at(i + 1);
        // Each handle is a sixth of the chord between the points on either side of its anchor. For
        // x values 0, 6, 12, 18 the piece from 6 to 12 gets controls at 8 and 10.
        rebuilt.cubics.push_back({p0, add(p0, scale(sub(p1, at(i - 1)), 1.0 / 6)),
                                  sub(p1, scale(sub(at(i + 2), p0), 1.0 / 6)), p1});
      }
    }
    if (!rebuilt.cubics.empty()) out.push_back(std::move(rebuilt));
  }
  return from_cubic_subpaths(out);
}

PathData tweak_path(const PathData& path, const TweakOptions& options) {
  std::vector<CubicSubpath> subpaths = to_cubic_subpaths(path);
  if (subpaths.empty()) return {};
  // Xorshift maps 0 to 0, so a zero state would give the same offset for every point.
  std::uint32_t state = options.seed == 0 ? 2654435769u : options.seed;
  const auto step = [](std::uint32_t x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  const double h = std::fabs(options.h), v = std::fabs(options.v);
  // Takes two draws, x before y, and maps each from the 32-bit range to -1..1. The order of draws
  // is part of the result: switching one option on shifts the numbers that later groups and
  // subpaths receive.
  const auto jitter = [&](Point& p) {
    const std::uint32_t a = step(state);
    state = step(a);
    p.x += h * (2.0 * a / 4294967295.0 - 1);
    p.y += v * (2.0 * state / 4294967295.0 - 1);
  };
  std::vector<Point> anchors, outgoing, incoming;
  for (CubicSubpath& sp : subpaths) {
    const std::size_t n = sp.cubics.size();
    anchors.clear();
    outgoing.clear();
    incoming.clear();
    for (const Cubic& c : sp.cubics) {
      anchors.push_back(c.start);
      // Handles are kept relative to their anchors, so they travel along when an anchor moves.
      outgoing.push_back(sub(c.c1, c.start));
      incoming.push_back(sub(c.c2, c.end));
    }
    if (!sp.closed) anchors.push_back(sp.cubics.back().end);
    if (options.anchors) for (Point& p : anchors) jitter(p);
    if (options.out_ctrl) for (Point& p : outgoing) jitter(p);
    if (options.in_ctrl) for (Point& p : incoming) jitter(p);
    for (std::size_t i = 0; i < n; ++i) {
      Cubic& c = sp.cubics[i];
      c.start = anchors[i];
      // Neighbouring segments read the same moved anchor and stay joined. An open subpath has n +
      // 1 anchors; a closed one has n, and the modulo brings its last end back to the first.
      c.end = anchors[(i + 1) % anchors.size()];
      c.c1 = add(c.start, outgoing[i]);
      c.c2 = add(c.end, incoming[i]);
    }
  }
  return from_cubic_subpaths(subpaths);
}

}  // namespace svgscene
