#include "raster-engine/filters/oil_paint.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/work_planes.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr const char* kName = "Oil Paint";
constexpr double kSqrtHalf = 0.70710678118654752440;

// The options turned into the quantities the passes use.
struct OilShape {
  double r;          // neighbourhood radius
  double alpha;      // anisotropy constant
  double q;          // sharpness exponent
  double shine;      // 0: no relief pass
  double beta;       // bristle strength
  double theta;      // light angle, radians
  double sigma_t;    // tensor blur
  std::int32_t p;    // sample stride
};

OilShape shape_of(const OilPaintOptions& o) {
  OilShape s{};
  s.r = std::isfinite(o.scale) && o.scale >= 0.1 ? 3 * std::min(o.scale, 10.0) + 2 : 2.3;
  s.alpha = std::isfinite(o.stylization) && o.stylization >= 0.1 ? 4 / std::min(o.stylization, 10.0) : 40;
  s.q = std::isfinite(o.cleanliness) && o.cleanliness >= 0 ? 1.6 * std::min(o.cleanliness, 10.0) + 1 : 1;
  s.shine = std::isfinite(o.shine) ? std::clamp(o.shine, 0.0, 10.0) : 0;
  s.beta = std::isfinite(o.bristle_detail) && o.bristle_detail >= 0 ? std::min(o.bristle_detail, 10.0) * 0.15 / 10 : 0;
  const double angle =
      std::isfinite(o.lighting_angle) && o.lighting_angle >= -360 ? std::min(o.lighting_angle, 360.0) : -360;
  s.theta = angle * M_PI / 180;
  s.sigma_t = std::max(0.15 * s.r, 1.5);
  const double a = s.alpha;
  s.p = std::max(1, std::min(static_cast<std::int32_t>(std::floor(s.r * a / (a + 1) / 2)),
                             static_cast<std::int32_t>(std::floor(s.r / 12))));
  return s;
}

// The gradient direction of the structure tensor (E F; F G).
void gradient_direction(double e, double f, double g, double d, double* cx, double* cy) {
  if (std::fabs(f) > 1e-12) {
    const double h = (e + g + d) / 2 - e;
    const double n = std::sqrt(f * f + h * h);
    if (n > 1e-12) {
      *cx = f / n;
      *cy = h / n;
    } else {
      *cx = 1;
      *cy = 0;
    }
  } else if (e >= g) {
    *cx = 1;
    *cy = 0;
  } else {
    *cx = 0;
    *cy = 1;
  }
}

double tensor_spread(double e, double f, double g) { return std::sqrt(std::max((e - g) * (e - g) + 4 * f * f, 0.0)); }

struct Tensor {
  PlaneF xx, xy, yy;
  IRect work;
  // The gradient direction at source (y, x), clamped into the work area.
  void direction_at(std::int32_t y, std::int32_t x, double* cx, double* cy) const {
    const std::int32_t r = std::clamp(y - work.top, 0, xx.height - 1);
    const std::int32_t c = std::clamp(x - work.left, 0, xx.width - 1);
    const double e = xx.row(r)[c], f = xy.row(r)[c], g = yy.row(r)[c];
    gradient_direction(e, f, g, tensor_spread(e, f, g), cx, cy);
  }
};

void structure_tensor(const View8* src, std::int32_t count, const Tensor& t) {
  const IRect& work = t.work;
  parallel_bands({0, 0, work.height(), work.width()}, 0, [&](const IRect& band) {
    const std::int32_t rows = src[0].rows, cols = src[0].cols;
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      const std::int32_t y = work.top + r;
      const std::int32_t ym = std::max(y - 1, 0), yp = std::min(y + 1, rows - 1);
      float* oxx = t.xx.row(r);
      float* oxy = t.xy.row(r);
      float* oyy = t.yy.row(r);
      for (std::int32_t c = 0; c < work.width(); ++c) {
        const std::int32_t x = work.left + c;
        const std::int32_t xm = std::max(x - 1, 0), xp = std::min(x + 1, cols - 1);
        double exx = 0, exy = 0, eyy = 0;
        for (std::int32_t k = 0; k < count; ++k) {
          const View8& p = src[k];
          const std::uint8_t* a = p.row(ym);
          const std::uint8_t* b = p.row(y);
          const std::uint8_t* d = p.row(yp);
          const float nw = stylize_sample(a[xm]), n = stylize_sample(a[x]), ne = stylize_sample(a[xp]);
          const float w = stylize_sample(b[xm]), e = stylize_sample(b[xp]);
          const float sw = stylize_sample(d[xm]), s = stylize_sample(d[x]), se = stylize_sample(d[xp]);
          const float gx = (ne + 2 * e + se - nw - 2 * w - sw) * 0.125f;
          const float gy = (sw + 2 * s + se - nw - 2 * n - ne) * 0.125f;
          exx += static_cast<double>(gx) * gx;
          exy += static_cast<double>(gx) * gy;
          eyy += static_cast<double>(gy) * gy;
        }
        oxx[c] = static_cast<float>(exx);
        oxy[c] = static_cast<float>(exy);
        oyy[c] = static_cast<float>(eyy);
      }
    }
  });
}

// The eight-sector Kuwahara value of the pixel at source (y, x), one value
// per plane into `out`.
void kuwahara_pixel(const View8* src, std::int32_t count, const OilShape& s, const Tensor& t, std::int32_t y,
                    std::int32_t x, double* out) {
  const std::int32_t rows = src[0].rows, cols = src[0].cols;
  const std::int32_t tr = y - t.work.top, tc = x - t.work.left;
  const double e = t.xx.row(tr)[tc], f = t.xy.row(tr)[tc], g = t.yy.row(tr)[tc];
  const double d = tensor_spread(e, f, g);
  const double anis = e + g > 1e-12 ? d / (e + g) : 0;
  double cx = 1, cy = 0;
  gradient_direction(e, f, g, d, &cx, &cy);
  const double a = s.r * (s.alpha + anis) / s.alpha;
  const double b = s.r * s.alpha / (s.alpha + anis);
  const auto ty = static_cast<std::int32_t>(std::ceil(std::sqrt(a * a * cx * cx + b * b * cy * cy)));
  const auto tx = static_cast<std::int32_t>(std::ceil(std::sqrt(a * a * cy * cy + b * b * cx * cx)));
  const bool interior = y >= ty && y + ty < rows && x >= tx && x + tx < cols;

  double weight[8] = {};
  double mean[8][kMaxJointPlanes] = {};
  double square[8][kMaxJointPlanes] = {};
  double v[kMaxJointPlanes];
  const std::int32_t p = s.p;
  // d2 along a row of samples is a quadratic in dx; only the columns near
  // its roots can fall inside the ellipse, so the row is walked there alone.
  const double b1 = -cy / a, b2 = cx / b;
  const double qa = b1 * b1 + b2 * b2;
  const std::int32_t last = (2 * tx) / p;
  for (std::int32_t dy = -ty; dy <= ty; dy += p) {
    const double a1 = cx * dy / a, a2 = cy * dy / b;
    const double qb = a1 * b1 + a2 * b2, qc = a1 * a1 + a2 * a2 - 1;
    const double disc = qb * qb - qa * qc;
    if (disc < 0 && qa * qc - qb * qb > 1e-9 * qa) continue;  // the row misses the ellipse
    const double root = std::sqrt(std::max(disc, 0.0));
    const double lo = (-qb - root) / qa - p - 1, hi = (-qb + root) / qa + p + 1;
    const std::int32_t j0 = std::max(0, static_cast<std::int32_t>(std::ceil((lo + tx) / p)));
    const std::int32_t j1 = std::min(last, static_cast<std::int32_t>(std::floor((hi + tx) / p)));
    const std::int32_t yy = interior ? y + dy : std::clamp(y + dy, 0, rows - 1);
    for (std::int32_t j = j0; j <= j1; ++j) {
      const std::int32_t dx = -tx + j * p;
      const double u = (cx * dy - cy * dx) / a, w = (cx * dx + cy * dy) / b;
      const double d2 = u * u + w * w;
      if (d2 > 1) continue;
      const double rho = (1 - d2) * (1 - d2);
      std::int32_t sector[2] = {0, 0};
      double cw[2] = {1, 0};
      std::int32_t found = 0;
      if (d2 < 1e-12) {
        found = 1;
      } else {
        auto axis = [&](double along, std::int32_t positive) {
          const double c = 2 * along * along / d2 - 1;
          if (c > 0) {
            sector[found] = along > 0 ? positive : positive + 4;
            cw[found] = c * c;
            ++found;
          }
        };
        axis(u, 0);
        axis((u + w) / M_SQRT2, 1);
        if (found < 2) axis(w, 2);
        if (found < 2) axis((w - u) / M_SQRT2, 3);
      }
      if (found == 0) continue;
      const std::int32_t xx = interior ? x + dx : std::clamp(x + dx, 0, cols - 1);
      if (interior) {
        for (std::int32_t k = 0; k < count; ++k) v[k] = src[k].row(yy)[xx] * (1.0 / 255);
      } else {
        for (std::int32_t k = 0; k < count; ++k) v[k] = stylize_sample(src[k].row(yy)[xx]);
      }
      for (std::int32_t i = 0; i < found; ++i) {
        const double wt = rho * cw[i];
        const std::int32_t sc = sector[i];
        weight[sc] += wt;
        for (std::int32_t k = 0; k < count; ++k) {
          mean[sc][k] += wt * v[k];
          square[sc][k] += wt * v[k] * v[k];
        }
      }
    }
  }
  double acc[kMaxJointPlanes] = {};
  double total = 0;
  for (std::int32_t sc = 0; sc < 8; ++sc) {
    if (!(weight[sc] > 1e-12)) continue;
    double variance = 0;
    double m[kMaxJointPlanes];
    for (std::int32_t k = 0; k < count; ++k) {
      m[k] = mean[sc][k] / weight[sc];
      variance += std::max(square[sc][k] / weight[sc] - m[k] * m[k], 0.0);
    }
    variance *= 65025;
    const double omega = 1 / (1 + std::pow(variance / 255, s.q / 2));
    for (std::int32_t k = 0; k < count; ++k) acc[k] += omega * m[k];
    total += omega;
  }
  for (std::int32_t k = 0; k < count; ++k)
    out[k] = total > 1e-12 ? acc[k] / total
                           : stylize_sample(src[k].row(std::clamp(y, 0, rows - 1))[std::clamp(x, 0, cols - 1)]);
}

double relief_luminance(const PlaneF* relief, std::int32_t count, StylizeSpace space, std::int32_t i, std::int32_t j) {
  if (count == 3 && space == StylizeSpace::Rgb) {
    const double r = relief[0].row(i)[j], g = relief[1].row(i)[j], b = relief[2].row(i)[j];
    return (11 * b + (30 * r + 59 * g)) * 0.01;
  }
  if (count == 3 && space == StylizeSpace::Lab) return relief[0].row(i)[j];
  double sum = 0;
  for (std::int32_t k = 0; k < count; ++k) sum += relief[k].row(i)[j];
  return sum / count;
}

bool oil_paint_body(const View8* src, const View8* dst, std::int32_t count, const IRect& rect,
                    const OilPaintOptions& options, StylizeSpace space, std::string* error) {
  if (!check_joint_planes(src, dst, count, rect, error)) return false;
  const OilShape s = shape_of(options);
  const IRect work = stylize_work_area(rect, oil_paint_halo(options), src[0]);
  if (work.empty()) return refuse(error, std::string(kName) + ": the work area is empty");
  OwnedPlaneF exx, exy, eyy;
  if (!make_work_plane(exx, work.width(), work.height(), error, kName) ||
      !make_work_plane(exy, work.width(), work.height(), error, kName) ||
      !make_work_plane(eyy, work.width(), work.height(), error, kName))
    return false;
  const Tensor tensor{exx.plane, exy.plane, eyy.plane, work};
  structure_tensor(src, count, tensor);
  for (const PlaneF* plane : {&tensor.xx, &tensor.xy, &tensor.yy}) {
    std::string message;
    if (!gauss_blur_f(*plane, s.sigma_t, *plane, 0, &message)) return refuse(error, std::string(kName) + ": " + message);
  }

  const bool shine = s.shine > 0;
  const IRect relief = shine ? stylize_work_area(rect, 1, src[0]) : rect;
  OwnedPlaneF block;
  PlaneF planes[kMaxJointPlanes];
  std::vector<double> height;
  if (shine) {
    if (!make_work_plane(block, relief.width(), relief.height() * count, error, kName)) return false;
    for (std::int32_t k = 0; k < count; ++k)
      planes[k] = {block.plane.row(k * relief.height()), relief.width(), relief.height(), relief.width()};
    height.resize(static_cast<std::size_t>(relief.width()) * relief.height());
  }

  parallel_bands({relief.top, relief.left, relief.bottom, relief.right}, 0, [&](const IRect& band) {
    double out[kMaxJointPlanes];
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      for (std::int32_t x = relief.left; x < relief.right; ++x) {
        kuwahara_pixel(src, count, s, tensor, y, x, out);
        if (shine) {
          for (std::int32_t k = 0; k < count; ++k)
            planes[k].row(y - relief.top)[x - relief.left] = static_cast<float>(out[k]);
        } else {
          for (std::int32_t k = 0; k < count; ++k)
            dst[k].row(y - rect.top)[x - rect.left] = stylize_byte(static_cast<float>(out[k]));
        }
      }
    }
  });
  if (!shine) return true;

  // The painted surface's height, streaked along the strokes.
  const double stroke = std::max(s.r, 2.0);
  const std::int32_t rw = relief.width(), rh = relief.height();
  parallel_bands({0, 0, rh, rw}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      for (std::int32_t j = 0; j < rw; ++j) {
        double hgt = relief_luminance(planes, count, space, i, j);
        if (s.beta > 0) {
          const double col = relief.left + j, row = relief.top + i;
          double cx = 1, cy = 0;
          tensor.direction_at(relief.top + i, relief.left + j, &cx, &cy);
          const double xs = (col * cx + row * cy) / (stroke / 6), ys = (-col * cy + row * cx) / stroke;
          hgt += s.beta * (value_noise(2, options.seed, xs, ys, 1) - 0.5);
        }
        height[static_cast<std::size_t>(i) * rw + j] = hgt;
      }
    }
  });
  const double lx = std::cos(s.theta) * kSqrtHalf, ly = -std::sin(s.theta) * kSqrtHalf, lz = kSqrtHalf;
  auto h_at = [&](std::int32_t i, std::int32_t j) {
    return height[static_cast<std::size_t>(std::clamp(i, 0, rh - 1)) * rw + std::clamp(j, 0, rw - 1)];
  };
  parallel_bands({rect.top, rect.left, rect.bottom, rect.right}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::int32_t g = y - relief.top;
      for (std::int32_t x = rect.left; x < rect.right; ++x) {
        const std::int32_t c = x - relief.left;
        const double dx = -(h_at(g, c + 1) - h_at(g, c - 1));
        const double dy = -(h_at(g + 1, c) - h_at(g - 1, c));
        const double shade = (s.shine / 5) * ((lz + dx * lx + dy * ly) / std::sqrt(dx * dx + dy * dy + 1) - lz);
        for (std::int32_t k = 0; k < count; ++k)
          dst[k].row(y - rect.top)[x - rect.left] = stylize_byte(static_cast<float>(shade + planes[k].row(g)[c]));
      }
    }
  });
  return true;
}

}  // namespace

std::int32_t oil_paint_halo(const OilPaintOptions& options) {
  const OilShape s = shape_of(options);
  const std::int32_t blur = std::isfinite(s.sigma_t) ? static_cast<std::int32_t>(std::ceil(4 * std::min(s.sigma_t, 200.0))) : 0;
  const auto reach = static_cast<std::int32_t>(std::ceil(s.r * (s.alpha + 1) / s.alpha));
  return blur + reach + 4 + (options.shine > 0 ? 1 : 0);
}

bool oil_paint_planes(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                      const OilPaintOptions& options, StylizeSpace space, std::string* error) {
  try {
    return oil_paint_body(sources, destinations, count, rect, options, space, error);
  } catch (const std::bad_alloc&) {
    return refuse(error, std::string(kName) + ": out of memory");
  }
}

}  // namespace photodoc::fast
