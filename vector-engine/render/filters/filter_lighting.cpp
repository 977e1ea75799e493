/*
 * Lights an alpha height map: alpha differences between neighbours give a surface normal, and a
 * diffuse or specular factor built from it scales the light's colour. The light's position and
 * target are mapped to work-area pixels once, before the rows are shared out through parallel_for.
 * Each band writes its own rows of `out` but reads `in` one row beyond them, so the two buffers
 * must be distinct.
 */
#include "vector-engine/render/filters/filter_lighting.h"

#include <algorithm>
#include <cmath>

#include "platform/worker_pool.h"

namespace svgscene::filters {
namespace {

struct Vec3 {
  double x, y, z;
};

// A vector of length zero, such as a light lying exactly on the surface point, becomes (0, 0, 1)
// instead of dividing by zero.
Vec3 normalised(Vec3 v) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return n > 0 ? Vec3{v.x / n, v.y / n, v.z / n} : Vec3{0, 0, 1};
}

double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

void light_surface(const std::uint32_t* in, std::uint32_t* out, int width, int, const LitRect& rect,
                   const LightingParams& params) {
  if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return;
  const Mat3& m = params.user_to_pixel;
  // The matrix maps x and y alone, so z values are scaled by the square root of its area factor: a
  // scale of 2 by 8 gives 4.
  const double unit = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  const double ss = params.surface_scale;
  const double exponent = std::clamp(params.exponent, 1.0, 128.0);
  const double lr = (params.color >> 16) & 255, lg = (params.color >> 8) & 255, lb = params.color & 255;
  Vec3 location{}, spot_dir{};
  // Cosine of the widest angle still lit. At -1 the cone test below rejects nothing; a cone of 60
  // degrees gives 0.5.
  double cone_cos = -1;
  if (params.light.kind != LightKind::distant) {
    const Point p = m.apply({params.light.location[0], params.light.location[1]});
    location = {p.x, p.y, params.light.location[2] * unit};
  }
  if (params.light.kind == LightKind::spot) {
    const Point t = m.apply({params.light.target[0], params.light.target[1]});
    spot_dir = normalised({t.x - location.x, t.y - location.y, params.light.target[2] * unit - location.z});
    const double cone = std::fabs(params.light.cone_degrees);
    if (cone < 180) cone_cos = std::cos(cone * M_PI / 180.0);
  }
  const Vec3 distant = normalised({params.light.direction[0], params.light.direction[1], params.light.direction[2]});

  auto height_at = [&](int x, int y) {
    return static_cast<double>(in[static_cast<std::size_t>(y) * width + x] >> 24) / 255.0;
  };
  platform::parallel_for(
      rect.y0, rect.y1,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const bool up = y > rect.y0, down = y + 1 < rect.y1;
          for (int x = rect.x0; x < rect.x1; ++x) {
            const bool left = x > rect.x0, right = x + 1 < rect.x1;
            const int xl = left ? x - 1 : x, xr = right ? x + 1 : x;
            const int yu = up ? y - 1 : y, yd = down ? y + 1 : y;
            // Differences across the pixel, weighted 1-2-1 over the rows
            // (columns) that exist, scaled to a slope per pixel.
            double nx = 0, ny = 0;
            if (xr != xl) {
              double sum = 2 * (height_at(xr, y) - height_at(xl, y)), weight = 2;
              if (up) sum += height_at(xr, yu) - height_at(xl, yu), weight += 1;
              if (down) sum += height_at(xr, yd) - height_at(xl, yd), weight += 1;
              // In the interior the weight is 4 and the span 2, so this is -ss * sum / 4. In a
              // corner the weight is 3 and the span 1, giving -ss * 2 * sum / 3.
              nx = -ss * 2 * sum / (weight * (xr - xl));
            }
            if (yd != yu) {
              double sum = 2 * (height_at(x, yd) - height_at(x, yu)), weight = 2;
              if (left) sum += height_at(xl, yd) - height_at(xl, yu), weight += 1;
              if (right) sum += height_at(xr, yd) - height_at(xr, yu), weight += 1;
              ny = -ss * 2 * sum / (weight * (yd - yu));
            }
            const Vec3 normal = normalised({nx, ny, 1});
            const double z = ss * height_at(x, y);
            Vec3 light_vector = distant;
            double r = lr, g = lg, b = lb;
            if (params.light.kind != LightKind::distant) {
              light_vector = normalised({location.x - x, location.y - y, location.z - z});
            }
            if (params.light.kind == LightKind::spot) {
              // `light_vector` runs towards the light and `spot_dir` away from it, so the negated
              // product is the cosine of the angle off the spot's axis.
              const double minus_l_dot_s = -dot(light_vector, spot_dir);
              if (minus_l_dot_s <= 0 || minus_l_dot_s < cone_cos) {
                r = g = b = 0;
              } else {
                const double k = std::pow(minus_l_dot_s, params.light.falloff);
                r *= k, g *= k, b *= k;
              }
            }
            double factor;
            if (params.specular) {
              // Halfway between the light and a viewer straight above the surface, at (0, 0, 1).
              const Vec3 half = normalised({light_vector.x, light_vector.y, light_vector.z + 1});
              const double n_dot_h = dot(normal, half);
              factor = params.constant * (n_dot_h > 0 ? std::pow(n_dot_h, exponent) : 0);
            } else {
              // Negative for a surface turned away from the light; the clamp in `channel` then
              // makes it black.
              factor = params.constant * dot(normal, light_vector);
            }
            auto channel = [&](double v) {
              return static_cast<std::uint32_t>(std::clamp(std::lround(v * factor), 0L, 255L));
            };
            const std::uint32_t cr = channel(r), cg = channel(g), cb = channel(b);
            // Premultiplied colour may not exceed alpha, so a highlight takes its largest channel
            // as alpha; diffuse light is opaque.
            const std::uint32_t a = params.specular ? std::max({cr, cg, cb}) : 255u;
            out[static_cast<std::size_t>(y) * width + x] = (a << 24) | (cr << 16) | (cg << 8) | cb;
          }
        }
      },
      8);
}

}  // namespace svgscene::filters
