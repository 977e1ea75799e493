/*
 * Relights a plane with up to 16 lights, optionally using a height map as surface relief.
 * make_light converts percentages and degrees into pixel positions, directions and cosines.
 * lighting_u8 resolves the light colours for its plane, then for each pixel finds a surface normal
 * and sums diffuse and specular light before scaling the source value. bump_normal exposes the
 * same normal calculation for a single pixel. Bands read shared inputs and write their own rows,
 * so they need no order among themselves.
 */
#include "raster-engine/kernels/lighting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

float lighting_limit(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// Repeats the border pixels for positions outside the map. The map must not be empty, or the clamp
// limits would cross; callers test valid() first.
std::uint8_t height_at(const View8& map, int column, int row) {
  return map.row(std::clamp(row, 0, map.rows - 1))[std::clamp(column, 0, map.cols - 1)];
}

// The normal leans away from rising heights, and its z stays positive because the unscaled z is 1.
// The divisor 510 is 2 x 255, for a difference across two pixels brought to 0..1. A rise of 255
// with h = 2 gives gx = 0.5 and nx = -1, so about (-0.71, 0, 0.71) after normalising.
Normal normal_of(const View8& map, int column, int row, float h) {
  const float gx = (height_at(map, column + 1, row) - height_at(map, column - 1, row)) / 510.0f;
  const float gy = (height_at(map, column, row + 1) - height_at(map, column, row - 1)) / 510.0f;
  const float nx = -h * gx, ny = -h * gy;
  const float length = std::sqrt(nx * nx + ny * ny + 1);
  return {nx / length, ny / length, 1 / length};
}

}  // namespace

// W and H are the plane's size in pixels. Kind 0 is limited to a cone, kind 1 shines in all
// directions, kind 2 is a uniform direction; other values become 0.
Light make_light(int kind, std::uint32_t color, float x, float y, float height, float target_x, float target_y,
                 float cone, float hotspot, float intensity, float W, float H) {
  Light l;
  l.kind = kind == 1 ? 1 : kind == 2 ? 2 : 0;
  // Percentages may lie outside 0..100, so a light can stand beyond the plane's borders.
  const auto across = [&](float v) { return lighting_limit(v, -1000, 1000) / 100 * W; };
  const auto down = [&](float v) { return lighting_limit(v, -1000, 1000) / 100 * H; };
  l.x = across(x);
  l.y = down(y);
  const float tx = across(target_x), ty = down(target_y);
  const float half_diagonal = std::sqrt(W * W + H * H) / 2;
  // Height is a percentage of the half-diagonal: 50 on a 600 x 800 plane gives 250 pixels. The
  // minimum of 1 keeps the light above the surface, also for negative or non-finite heights.
  l.z = std::max(1.0f, std::min(std::isfinite(height) ? height : 0.0f, 1000.0f) / 100 * half_diagonal);
  float dx = tx - l.x, dy = ty - l.y, dz = -l.z;
  const float q = dx * dx + dy * dy + dz * dz;
  if (q > 0) {
    const float length = std::sqrt(q);
    dx /= length;
    dy /= length;
    dz /= length;
  } else {
    dx = dy = 0;
    dz = -1;
  }
  // Directions so far run from the light to its target. For kind 2 lighting_u8 uses the stored
  // vector as the direction towards the light, so it is turned round here.
  if (l.kind == 2) {
    dx = -dx;
    dy = -dy;
    dz = -dz;
  }
  l.dir_x = dx;
  l.dir_y = dy;
  l.dir_z = dz;
  const float c = lighting_limit(cone, 1, 89) * std::numbers::pi_v<float> / 180;
  const float f = lighting_limit(hotspot, 0, 100) / 100;
  l.cos_cone = std::cos(c);
  // The hotspot is a share of the cone angle, and its cosine is the larger one. A 60 degree cone
  // with hotspot 50 gives 0.5 and about 0.87. The max keeps that order if rounding disturbs it at
  // 100.
  l.cos_hotspot = std::max(std::cos(c * f), std::cos(c));
  // A negative intensity is kept: it darkens through the diffuse term but produces no highlight.
  l.intensity = lighting_limit(intensity, -100, 100) / 100;
  l.r = static_cast<float>((color >> 16) & 255);
  l.g = static_cast<float>((color >> 8) & 255);
  l.b = static_cast<float>(color & 255);
  return l;
}

// Planes above 2, or a call without per-plane colour, use the luminance, so grey planes still
// respond to coloured light.
float plane_component(int plane, bool per_plane_color, float r, float g, float b) {
  const float luminance = 0.299f * r + 0.587f * g + 0.114f * b;
  if (!per_plane_color) return luminance;
  if (plane <= 0) return r;
  if (plane == 1) return g;
  if (plane == 2) return b;
  return luminance;
}

Normal bump_normal(const View8& map, int column, int row, float height) {
  if (!map.valid() || height == 0) return {};
  return normal_of(map, column, row, height);
}

bool lighting_u8(const View8& map, const View8& s, const View8& d, const IRect& rect, const LightingOptions& o,
                 std::string* error) {
  if (rect.empty()) return refuse(error, "lighting effects: empty rect");
  if (!s.valid() || rect.top < 0 || rect.left < 0 || rect.bottom > s.rows || rect.right > s.cols)
    return refuse(error, "lighting effects: the rect is not inside the source plane");
  if (!d.valid() || d.cols < rect.width() || d.rows < rect.height())
    return refuse(error, "lighting effects: the destination is smaller than the rect");
  // A map of another size is ignored rather than refused, because it is read with source
  // coordinates. The lights then work without relief.
  const bool relief = map.valid() && map.cols == s.cols && map.rows == s.rows && o.height != 0;
  // The limit matches the size of the colour array below.
  const int n = std::clamp(o.light_count, 0, 16);
  float colour[16];
  // Light colours do not vary within a plane, so they are resolved once instead of per pixel.
  for (int k = 0; k < n; ++k) {
    const Light& l = o.lights[static_cast<std::size_t>(k)];
    colour[k] = plane_component(o.plane, o.per_plane_color, l.r, l.g, l.b);
  }
  const float ambient = plane_component(o.plane, o.per_plane_color, o.ambient_color[0], o.ambient_color[1],
                                        o.ambient_color[2]) *
                        o.ambience / 255;
  const float material = lighting_limit(o.material, 0, 1);
  const float gloss = std::max(o.gloss, 0.0f);
  const float exponent = std::max(o.exponent, 1.0f);
  const float gain = o.exposure;

  parallel_bands({0, 0, rect.height(), rect.width()}, 1, [&](const IRect& band) {
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      const std::int32_t i = rect.top + r;
      const std::uint8_t* in = s.row(i);
      std::uint8_t* out = d.row(r);
      for (std::int32_t col = 0; col < rect.width(); ++col) {
        const std::int32_t j = rect.left + col;
        const float t = in[j];
        const Normal N = relief ? normal_of(map, j, i, o.height) : Normal{};
        float specular = 0, tinted = 0, diffuse = 0;
        for (int k = 0; k < n; ++k) {
          const Light& l = o.lights[static_cast<std::size_t>(k)];
          float lx, ly, lz, a = 1;
          if (l.kind == 2) {
            lx = l.dir_x;
            ly = l.dir_y;
            lz = l.dir_z;
          } else {
            const float vx = l.x - (j + 0.5f), vy = l.y - (i + 0.5f), vz = l.z;
            const float q = vx * vx + vy * vy + vz * vz;
            const float inv = q > 0 ? 1 / std::sqrt(q) : 0;
            lx = vx * inv;
            ly = vy * inv;
            lz = vz * inv;
            // Inverse-square falloff measured against the light's height, so the spot straight
            // below gets 1. For z = 100 and a pixel 100 to the side, 10000 / 20000 gives 0.5.
            const float z2 = l.z * l.z;
            a = q > z2 ? z2 / q : 1;
            if (l.kind == 0) {
              // Cosine between the spot's axis and the ray reaching the pixel. The minus sign is
              // needed because (lx, ly, lz) points back at the light.
              const float F = -(lx * l.dir_x + ly * l.dir_y + lz * l.dir_z);
              if (F <= l.cos_cone) {
                a = 0;
              } else if (F < l.cos_hotspot) {
                const float span = l.cos_hotspot - l.cos_cone;
                const float u = span > 0 ? (F - l.cos_cone) / span : 1;
                // Smooth fade between cone edge and hotspot: with cosines 0.5 and 0.87, F = 0.685
                // lies halfway and halves the light.
                a *= u * u * (3 - 2 * u);
              }
            }
          }
          // Half vector between the light and a viewer looking straight down, (0, 0, 1). It
          // vanishes for a light from directly below, hence the zero case.
          float hx = lx, hy = ly, hz = lz + 1;
          const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
          if (hl > 0) {
            hx /= hl;
            hy /= hl;
            hz /= hl;
          } else {
            hx = hy = hz = 0;
          }
          // Limited to 0 because pow of a negative base with a fractional exponent is NaN, which
          // would spoil the whole sum.
          const float nh = std::max(N.x * hx + N.y * hy + N.z * hz, 0.0f);
          const float S = std::max(l.intensity, 0.0f) * a * gloss * std::pow(nh, exponent);
          specular += S;
          tinted += S * colour[k];
          // Dividing by 255 turns the colour into a factor: a white light at full intensity,
          // facing the surface without falloff, contributes 1 and so reproduces the pixel.
          diffuse += colour[k] * l.intensity * a * std::max(N.x * lx + N.y * ly + N.z * lz, 0.0f) / 255;
        }
        // Material 1 scales the highlight by the pixel value, material 0 adds it in the light's
        // own colour. For t = 100, ambient 0.2, diffuse 0.8, material 0, tinted 50 and gain 1 the
        // result is 50 + 20 + 80 = 150.
        const float value = gain * (specular * material * t + (1 - material) * tinted + ambient * t + diffuse * t);
        out[col] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
      }
    }
  });
  return true;
}

}  // namespace photodoc::fast
