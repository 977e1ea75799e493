#include "raster-engine/kernels/pin_warp.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/remap.h"

namespace photodoc::fast {

namespace {

bool finite_point(const MlsPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

bool pins_unmoved(const PinWarpArgs& args) {
  return std::all_of(args.pins.begin(), args.pins.end(), [](const Pin& p) { return p.qx == p.px && p.qy == p.py; });
}

MlsPoint mls_map(const PinWarpArgs& args, bool backward, double x, double y, std::array<double, 4>* linear) {
  if (linear) *linear = {1, 0, 0, 1};
  const auto control = [&](const Pin& p) { return backward ? MlsPoint{p.qx, p.qy} : MlsPoint{p.px, p.py}; };
  const auto image = [&](const Pin& p) { return backward ? MlsPoint{p.px, p.py} : MlsPoint{p.qx, p.qy}; };
  for (const Pin& p : args.pins) {
    const MlsPoint c = control(p);
    if ((c.x - x) * (c.x - x) + (c.y - y) * (c.y - y) < 1e-8) return image(p);
  }
  std::vector<double> w(args.pins.size(), 0);
  double sum = 0, cx = 0, cy = 0, dx = 0, dy = 0;
  for (std::size_t k = 0; k < args.pins.size(); ++k) {
    const MlsPoint c = control(args.pins[k]), d = image(args.pins[k]);
    const double weight = std::pow((c.x - x) * (c.x - x) + (c.y - y) * (c.y - y), -args.alpha);
    if (!std::isfinite(weight)) continue;
    w[k] = weight;
    sum += weight;
    cx += weight * c.x;
    cy += weight * c.y;
    dx += weight * d.x;
    dy += weight * d.y;
  }
  if (!(sum > 0) || !std::isfinite(sum)) return {x, y};
  cx /= sum;
  cy /= sum;
  dx /= sum;
  dy /= sum;
  const MlsPoint translated{x - cx + dx, y - cy + dy};
  const double ux = x - cx, uy = y - cy;
  if (args.mode == 2) {
    double a11 = 0, a12 = 0, a22 = 0, b11 = 0, b12 = 0, b21 = 0, b22 = 0;
    for (std::size_t k = 0; k < args.pins.size(); ++k) {
      if (w[k] == 0) continue;
      const MlsPoint c = control(args.pins[k]), d = image(args.pins[k]);
      const double hx = c.x - cx, hy = c.y - cy, ex = d.x - dx, ey = d.y - dy;
      a11 += w[k] * hx * hx;
      a12 += w[k] * hx * hy;
      a22 += w[k] * hy * hy;
      b11 += w[k] * hx * ex;
      b12 += w[k] * hx * ey;
      b21 += w[k] * hy * ex;
      b22 += w[k] * hy * ey;
    }
    const double det = a11 * a22 - a12 * a12, trace = a11 + a22;
    if (!std::isfinite(det) || std::fabs(det) < std::max(trace * trace * 1e-12, 1e-12)) return translated;
    // M = A^-1 B, with the row vector (u) M.
    const double i11 = a22 / det, i12 = -a12 / det, i22 = a11 / det;
    const double m11 = i11 * b11 + i12 * b21, m12 = i11 * b12 + i12 * b22;
    const double m21 = i12 * b11 + i22 * b21, m22 = i12 * b12 + i22 * b22;
    if (linear) *linear = {m11, m21, m12, m22};
    return {ux * m11 + uy * m21 + dx, ux * m12 + uy * m22 + dy};
  }
  double a = 0, b = 0, spread = 0;
  for (std::size_t k = 0; k < args.pins.size(); ++k) {
    if (w[k] == 0) continue;
    const MlsPoint c = control(args.pins[k]), d = image(args.pins[k]);
    const double hx = c.x - cx, hy = c.y - cy, ex = d.x - dx, ey = d.y - dy;
    a += w[k] * (hx * ex + hy * ey);
    b += w[k] * (hx * ey - hy * ex);
    spread += w[k] * (hx * hx + hy * hy);
  }
  const double mu = args.mode == 1 ? spread : std::sqrt(a * a + b * b);
  if (!std::isfinite(mu) || mu <= std::max(spread, 1.0) * 1e-12) return translated;
  if (linear) *linear = {a / mu, -b / mu, b / mu, a / mu};
  return {(a * ux - b * uy) / mu + dx, (b * ux + a * uy) / mu + dy};
}

MlsPoint pin_warp_source(const PinWarpArgs& args, double x, double y, double* residual) {
  if (residual) *residual = 0;
  if (pins_unmoved(args)) return {x, y};
  MlsPoint s = mls_map(args, true, x, y);
  if (!finite_point(s)) s = {x, y};
  double left = 0;
  for (int step = 0; step < 3; ++step) {
    const MlsPoint f = mls_map(args, false, s.x, s.y);
    const double rx = x - f.x, ry = y - f.y;
    left = std::hypot(rx, ry);
    if (left <= 1e-7) break;
    const MlsPoint fx = mls_map(args, false, s.x + 0.25, s.y), fy = mls_map(args, false, s.x, s.y + 0.25);
    const double j11 = (fx.x - f.x) * 4, j21 = (fx.y - f.y) * 4, j12 = (fy.x - f.x) * 4, j22 = (fy.y - f.y) * 4;
    const double det = j11 * j22 - j12 * j21;
    double sx = rx, sy = ry;
    if (std::isfinite(det) && std::fabs(det) > 1e-9) {
      const double nx = (j22 * rx - j12 * ry) / det, ny = (-j21 * rx + j11 * ry) / det;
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
    const MlsPoint f = mls_map(args, false, s.x, s.y);
    *residual = std::hypot(x - f.x, y - f.y);
  }
  return finite_point(s) ? s : MlsPoint{x, y};
}

void pin_warp_offset(const PinWarpArgs& args, float x, float y, float* dx, float* dy) {
  const MlsPoint s = pin_warp_source(args, x, y);
  *dx = static_cast<float>(s.x - x);
  *dy = static_cast<float>(s.y - y);
}

bool pin_warp_u8(const View8& s, const View8& d, const IRect& rect, const PinWarpArgs& args, std::string* error) {
  if (!s.valid() || !d.valid() || rect.empty() || rect.top < 0 || rect.left < 0 || rect.bottom > s.rows ||
      rect.right > s.cols || d.cols < rect.width() || d.rows < rect.height())
    return refuse(error, "pin warp: the filter rect is not inside the source plane");
  if (pins_unmoved(args)) {
    copy_rect(s, d, rect);
    return true;
  }
  RemapField field;
  field.fn = [&args](float x, float y, float* dx, float* dy) { pin_warp_offset(args, x, y, dx, dy); };
  RemapOptions options;
  options.edge = args.edge;
  options.sampling = 1;
  options.fill.fill(args.background);
  return remap_plane_u8(s, d, rect, field, options, error);
}

}  // namespace photodoc::fast
