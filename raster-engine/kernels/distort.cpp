/*
 * Works out, for each destination pixel centre, the offset to the source position it should show,
 * and leaves the resampling to remap_u8. distort_u8 wraps one plane for distort_planes_u8, whose
 * row callback calls distort_row; twirl and wave have row loops of their own there, while the
 * other kinds go pixel by pixel through distort_displacement. Twirl and wave therefore exist
 * twice, as scalar and as row code, and a change to one formula belongs in both. The displacement
 * map and the wave generators are obtained once, before the first row, and are only read after
 * that.
 */
#include "raster-engine/kernels/distort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/noise_basis.h"
#include "raster-engine/kernels/remap.h"

namespace photodoc::fast {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

// Built on floor rather than truncation, so negative input wraps upwards: -0.25 gives 0.75. The
// wave shapes and glass cells stay periodic across zero because of this.
float fractf(float t) { return t - std::floor(t); }

// One map channel at (u, v), bilinear between texel centres; tap centres
// wrap with Tile and clamp with Stretch To Fit.
float map_sample(const std::vector<std::uint8_t>& bytes, std::int32_t mw, std::int32_t mh, bool tile, float u,
                 float v) {
  // The half-texel shift puts whole numbers on texel centres. For u = 2.25, bu is 1.75, fu is 1
  // and wu is 0.75, so the taps are columns 1 and 2 and column 2 gets three quarters of the
  // weight.
  const float bu = u - 0.5f, bv = v - 0.5f;
  const float fu = std::floor(bu), fv = std::floor(bv);
  const float wu = bu - fu, wv = bv - fv;
  const auto index = [tile](float centre, std::int32_t size) {
    const float s = static_cast<float>(size);
    // With size 4, a tap centre of -0.5 wraps to 3.5, column 3, under tiling, and clamps to 0.5,
    // column 0, otherwise.
    float t = tile ? centre - s * std::floor(centre / s) : std::clamp(centre, 0.5f, s - 0.5f);
    // A NaN coordinate passes through the clamp, and converting it to an integer would be
    // undefined, so it falls back to the first texel.
    if (!std::isfinite(t)) t = 0.5f;
    return static_cast<std::int64_t>(std::clamp(std::floor(t), 0.0f, s - 1.0f));
  };
  const std::int64_t x0 = index(fu + 0.5f, mw), x1 = index(fu + 1.5f, mw);
  const std::int64_t y0 = index(fv + 0.5f, mh), y1 = index(fv + 1.5f, mh);
  const auto at = [&](std::int64_t y, std::int64_t x) { return static_cast<float>(bytes[y * mw + x]); };
  const float top = at(y0, x0) + (at(y0, x1) - at(y0, x0)) * wu;
  const float bottom = at(y1, x0) + (at(y1, x1) - at(y1, x0)) * wu;
  return top + (bottom - top) * wv;
}

// Two descriptions of the shear are accepted. The point list is used only when it is non-empty and
// both vectors have the same length; otherwise the offset is a straight line from top to bottom
// plus a parabola. The factor 4 makes the bow reach its full value halfway down: at v = 0.5, 4 *
// 0.5 * 0.5 is 1.
float shear_offset(const DistortArgs& a, float v) {
  if (a.shear_t.empty() || a.shear_t.size() != a.shear_dx.size()) {
    const float top = static_cast<float>(a.shear_top), bottom = static_cast<float>(a.shear_bottom);
    return top + (bottom - top) * v + 4.0f * static_cast<float>(a.shear_bow) * v * (1.0f - v);
  }
  // Offsets are held constant beyond the first and last points. The search takes the first segment
  // whose end is not below v, which relies on ascending positions. Two equal positions make a
  // jump: with 0, 0.5, 0.5, 1, v = 0.5 takes the second offset and anything just above it starts
  // from the third.
  if (v <= a.shear_t.front()) return a.shear_dx.front();
  for (std::size_t k = 1; k < a.shear_t.size(); ++k) {
    if (v <= a.shear_t[k]) {
      const float span = a.shear_t[k] - a.shear_t[k - 1];
      const float w = span > 0 ? (v - a.shear_t[k - 1]) / span : 0.0f;
      return a.shear_dx[k - 1] + (a.shear_dx[k] - a.shear_dx[k - 1]) * w;
    }
  }
  return a.shear_dx.back();
}

// Hashes the pair into a fraction of one, with no state: the same s and k give the same value on
// every call, so bands and repeated runs agree.
float wave_unit(float s, float k) { return fractf(noise::permute(s + k) * 0.0034602077f); }

// One wave generator: its direction, wavelength, phase and amplitude hang
// on the seed and its number only, so a run computes them once.
struct WaveGenerator {
  float cos_theta, sin_theta, wavelength, phase, amplitude;
};

// The list has at least one entry even for a count of zero or less, which the division by the root
// of its size in wave and wave_row depends on.
std::vector<WaveGenerator> wave_generators(const DistortArgs& a) {
  const std::int32_t n = std::max(a.generators, 1);
  const float seed = static_cast<float>(a.seed);
  // Four offsets of the seed give wavelength (s0), amplitude (s7), phase (s13) and direction (s23)
  // their own hash inputs, so the four properties of one generator do not simply follow each
  // other.
  const float s0 = noise::permute(seed), s7 = noise::permute(seed + 7), s13 = noise::permute(seed + 13),
              s23 = noise::permute(seed + 23);
  const float min_l = static_cast<float>(a.min_wavelength), max_l = static_cast<float>(a.max_wavelength);
  const float min_a = static_cast<float>(a.min_amplitude), max_a = static_cast<float>(a.max_amplitude);
  std::vector<WaveGenerator> generators;
  generators.reserve(static_cast<std::size_t>(n));
  for (std::int32_t g = 1; g <= n; ++g) {
    const float k = static_cast<float>(g);
    const float theta = kTwoPi * wave_unit(s23, k);
    // The initialiser is positional and must keep the field order of WaveGenerator. Raising the
    // generator count appends waves and leaves the parameters of the earlier ones unchanged.
    generators.push_back({std::cos(theta), std::sin(theta), min_l + (max_l - min_l) * wave_unit(s0, k),
                          wave_unit(s13, k), min_a + (max_a - min_a) * wave_unit(s7, k)});
  }
  return generators;
}

// Each generator pushes along its own direction of travel, and the pushes add up. This scalar form
// serves distort_displacement; wave_row computes the same sum for a run of columns.
void wave(const DistortArgs& a, const std::vector<WaveGenerator>& generators, float x, float y, float* dx, float* dy) {
  float cx = 0, cy = 0;
  for (const WaveGenerator& g : generators) {
    const float q = g.phase + (x * g.cos_theta + y * g.sin_theta) / g.wavelength;
    float w;
    // The triangle starts at its crest: a fraction of 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
    // The square wave is 1 over the first half of the period and -1 over the second.
    if (a.mode == 1) w = 4.0f * std::fabs(fractf(q) - 0.5f) - 1.0f;
    else if (a.mode == 2) w = fractf(q) < 0.5f ? 1.0f : -1.0f;
    else w = std::sin(kTwoPi * q);
    cx += g.cos_theta * g.amplitude * w;
    cy += g.sin_theta * g.amplitude * w;
  }
  // Dividing by the root of the count keeps the total from growing in proportion to the number of
  // waves; four generators are divided by 2.
  const float root = std::sqrt(static_cast<float>(generators.size()));
  *dx = cx * static_cast<float>(a.horizontal_scale) / root;
  *dy = cy * static_cast<float>(a.vertical_scale) / root;
}

// sin and cos of u whole turns, branch-free so that a row of them
// vectorises: the nearest quarter turn is taken out exactly, the rest (at
// most an eighth of a turn) goes through short minimax polynomials, good to
// a few units in the last place.
inline void sincos_turns(float u, float* s_out, float* c_out) {
  // Round to the nearest quarter turn by the float grid of 2^23 (exact for
  // |u| below 2^20 turns); every step is arithmetic, no lane branches.
  constexpr float kRound = 12582912.0f;
  // Adding and subtracting kRound pushes the fraction bits out of the float, which leaves the
  // nearest integer. The order of the two operations is the whole trick: a build that lets the
  // compiler reassociate float arithmetic would cancel them and leave q unrounded.
  const float q = u * 4.0f, nearest = (q + kRound) - kRound;
  const std::int32_t n = static_cast<std::int32_t>(nearest);
  const float r = (q - nearest) * kHalfPi;
  const float r2 = r * r;
  const float s = r + r * r2 * (-1.6666654611e-1f + r2 * (8.3321608736e-3f + r2 * -1.9515295891e-4f));
  const float c = 1.0f - 0.5f * r2 +
                  r2 * r2 * (4.166664568298827e-2f + r2 * (-1.388731625493765e-3f + r2 * 2.443315711809948e-5f));
  // Odd quarter turns exchange sine and cosine, and bit 1 of n and of n + 1 gives the signs. For u
  // = 0.3, q is 1.2, n is 1 and r is about 0.314: the sine becomes cos(r), 0.951, and the cosine
  // becomes -sin(r), -0.309. Negative n works too, through its two's complement bits.
  const float swap = static_cast<float>(n & 1);
  const float sin_part = s + (c - s) * swap, cos_part = c + (s - c) * swap;
  *s_out = sin_part * static_cast<float>(1 - (n & 2));
  *c_out = cos_part * static_cast<float>(1 - ((n + 1) & 2));
}

// floor() of a value well inside the int range, through a truncation.
inline float floor_small(float v) {
  // Truncation rounds towards zero, so a negative fraction lands one too high and is corrected:
  // -1.25 truncates to -1, which is above it, and yields -2. The value must fit an int32 for the
  // conversion to be defined.
  const float t = static_cast<float>(static_cast<std::int32_t>(v));
  return t - (t > v ? 1.0f : 0.0f);
}

void twirl_row(const DistortArgs& a, float cx, float cy, float r_min, float y, std::int32_t first, std::int32_t count,
               float* dx, float* dy) {
  // The angle is converted to turns because sincos_turns takes turns, not radians.
  const float py = y - cy, angle_turns = static_cast<float>(a.twirl_angle) / kTwoPi;
  const float x0 = static_cast<float>(first) + 0.5f - cx;
  // Pixels outside the circle must read as unmoved, and the loop below writes only a part of the
  // row, so the whole run is cleared first.
  std::fill(dx, dx + count, 0.0f);
  std::fill(dy, dy + count, 0.0f);
  // Only the chord of the circle moves; a pixel of margin on either side
  // leaves the decision to the test below.
  if (!(std::fabs(py) < r_min)) return;
  const float half = std::sqrt(r_min * r_min - py * py);
  // Clamping happens while the value is still a float, so a chord far outside the run cannot
  // overflow the integer conversion; it ends in an empty or shortened range.
  const auto clamp_column = [count](float j) {
    return static_cast<std::int32_t>(std::clamp(j, 0.0f, static_cast<float>(count)));
  };
  // With r_min 50 and py 30 the half chord is 40. If x0 is -99.5, the range is columns 58 to 141,
  // while only 60 to 139 lie inside the circle.
  const std::int32_t begin = clamp_column(std::floor(-half - x0) - 1), end = clamp_column(std::ceil(half - x0) + 2);
  for (std::int32_t j = begin; j < end; ++j) {
    const float px = x0 + static_cast<float>(j), r = std::sqrt(px * px + py * py);
    // The circle test becomes a factor of 0 or 1 instead of a branch, so the loop stays
    // vectorisable. The centre pixel and those on the rim get 0, just as the scalar twirl leaves
    // them.
    const float moves = r > 0 && r < r_min ? 1.0f : 0.0f;
    const float t = 1 - r / r_min;
    float c, s;
    sincos_turns(t * t * angle_turns, &s, &c);
    dx[j] = (px * c - py * s - px) * moves;
    dy[j] = (px * s + py * c - py) * moves;
  }
}

// One generator's wave added to a row, one loop per wave shape so that each
// vectorises.
template <typename Shape>
void add_wave(const WaveGenerator& g, float y, std::int32_t first, std::int32_t count, float* __restrict dx,
              float* __restrict dy, Shape shape) {
  // The fields are copied to locals, and what does not depend on the column is worked out once per
  // row. The __restrict qualifiers promise that dx and dy do not overlap; a caller passing
  // overlapping buffers would break that.
  const float phase = g.phase, cos_theta = g.cos_theta, wavelength = g.wavelength;
  const float along = y * g.sin_theta, ax = g.cos_theta * g.amplitude, ay = g.sin_theta * g.amplitude;
  const float x0 = static_cast<float>(first) + 0.5f;
  for (std::int32_t j = 0; j < count; ++j) {
    const float q = phase + ((x0 + static_cast<float>(j)) * cos_theta + along) / wavelength;
    const float w = shape(q);
    dx[j] += ax * w;
    dy[j] += ay * w;
  }
}

// The sine wave of one generator along a run is a sinusoid in the column:
// four lanes start from exact sines and turn by four columns' phase a step,
// so a run costs a rotation per pixel; its rounding stays near 1e-5 of the
// amplitude over a run.
void add_sine_wave(const WaveGenerator& g, float y, std::int32_t first, std::int32_t count, float* __restrict dx,
                   float* __restrict dy) {
  const float phase = g.phase, cos_theta = g.cos_theta, wavelength = g.wavelength;
  const float along = y * g.sin_theta, ax = g.cos_theta * g.amplitude, ay = g.sin_theta * g.amplitude;
  const float x0 = static_cast<float>(first) + 0.5f;
  const auto exact = [&](std::int32_t j, float* s, float* c) {
    sincos_turns(phase + ((x0 + static_cast<float>(j)) * cos_theta + along) / wavelength, s, c);
  };
  float s[4], c[4], turn_s, turn_c;
  // The four lanes hold columns 0 to 3 of the run, not of the plane, so the rounding of a given
  // pixel can vary slightly with where its run starts.
  for (std::int32_t l = 0; l < 4; ++l) exact(l, &s[l], &c[l]);
  sincos_turns(4.0f * cos_theta / wavelength, &turn_s, &turn_c);
  std::int32_t j = 0;
  for (; j + 4 <= count; j += 4) {
    for (std::int32_t l = 0; l < 4; ++l) {
      dx[j + l] += ax * s[l];
      dy[j + l] += ay * s[l];
      // This is the angle addition formula. The new sine is kept aside because the cosine update
      // on the next line still needs the old one.
      const float next_s = s[l] * turn_c + c[l] * turn_s;
      c[l] = c[l] * turn_c - s[l] * turn_s;
      s[l] = next_s;
    }
  }
  // The up to three columns left over are computed directly from their position; the lane state is
  // not used for them.
  for (; j < count; ++j) {
    float w, unused;
    exact(j, &w, &unused);
    dx[j] += ax * w;
    dy[j] += ay * w;
  }
}

// Overwrites dx and dy instead of adding to what the caller left there. The mode is tested once
// per generator, outside the pixel loops, and a value other than 1 or 2 means sine, as in wave.
void wave_row(const DistortArgs& a, const std::vector<WaveGenerator>& generators, float y, std::int32_t first,
              std::int32_t count, float* dx, float* dy) {
  std::fill(dx, dx + count, 0.0f);
  std::fill(dy, dy + count, 0.0f);
  for (const WaveGenerator& g : generators) {
    if (a.mode == 1) {
      add_wave(g, y, first, count, dx, dy, [](float q) { return 4.0f * std::fabs(q - floor_small(q) - 0.5f) - 1.0f; });
    } else if (a.mode == 2) {
      add_wave(g, y, first, count, dx, dy, [](float q) { return q - floor_small(q) < 0.5f ? 1.0f : -1.0f; });
    } else {
      add_sine_wave(g, y, first, count, dx, dy);
    }
  }
  // The common scale is applied once after the generators are summed. An empty list would make
  // root zero and turn the cleared rows into NaN, so callers pass the result of wave_generators.
  const float root = std::sqrt(static_cast<float>(generators.size()));
  const float kx = static_cast<float>(a.horizontal_scale) / root, ky = static_cast<float>(a.vertical_scale) / root;
  for (std::int32_t j = 0; j < count; ++j) {
    dx[j] *= kx;
    dy[j] *= ky;
  }
}

// With the axis at 50, mode 0 keeps 30 and sends 70 to 30, so the first half appears on both
// sides. Mode 1 keeps 70 and sends 30 to 70. Any other mode reflects both.
float mirrored(float p, float axis, std::int32_t mode) {
  const float reflected = 2.0f * axis - p;
  if (mode == 0) return p < axis ? p : reflected;
  if (mode == 1) return p < axis ? reflected : p;
  return reflected;
}

}  // namespace

float glass_height(std::int32_t texture, float a, float b) {
  const float c = fractf(a) - 0.5f, d = fractf(b) - 0.5f;
  // A four-sided pyramid per cell: 1 at the cell centre, 0 at its corners.
  if (texture <= 0) return 1.0f - (std::fabs(c) + std::fabs(d));
  if (texture == 1) return (std::sin(kTwoPi * a) + std::sin(kTwoPi * b)) * 0.25f + 0.5f;
  if (texture == 2) {
    // Two octaves of noise weighted two to one, the finer one offset so that both do not sample
    // the same point at the origin; the last step moves the range from -1..1 to 0..1.
    return (noise::gradient_noise(a, b) * 0.6666667f +
            noise::gradient_noise(2 * a + 19.5f, 2 * b + 7.25f) * 0.33333334f) * 0.5f + 0.5f;
  }
  // A round dome that reaches 0 half a cell from the centre; the maximum flattens the cell
  // corners, where the parabola would go negative.
  return std::max(1.0f - 4.0f * (c * c + d * d), 0.0f);
}

std::array<double, 8> square_to_quad(const std::array<double, 8>& p, bool* degenerate) {
  const double x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3], x2 = p[4], y2 = p[5], x3 = p[6], y3 = p[7];
  if (degenerate) *degenerate = false;
  const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
  // Opposite edges that match exactly make a parallelogram, where the map is affine and both
  // perspective terms are zero.
  if (sx == 0 && sy == 0) return {x1 - x0, x2 - x1, x0, y1 - y0, y2 - y1, y0, 0, 0};
  const double den = (x1 - x2) * (y3 - y2) - (x3 - x2) * (y1 - y2);
  // The denominator is the cross product of the two edges meeting at the third corner, zero when
  // the second, third and fourth corners lie on one line. The negated comparison also catches NaN.
  if (!(std::fabs(den) > 1e-12)) {
    if (degenerate) *degenerate = true;
    return {1, 0, 0, 0, 1, 0, 0, 0};
  }
  // For corners (0,0), (4,0), (3,2), (1,2), sx is -2, sy 0 and den -4, so g is 0 and h is 1. The
  // result is 4, 2, 0, 0, 4, 0, 0, 1, and (1,1) maps to (6/2, 4/2), the third corner.
  const double g = (sx * (y3 - y2) - sy * (x3 - x2)) / den;
  const double h = ((x1 - x2) * sy - sx * (y1 - y2)) / den;
  return {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h};
}

void distort_displacement(const DistortArgs& a, std::int32_t cols, std::int32_t rows,
                          const filters::DisplacementMap* map, float x, float y, float* out_dx, float* out_dy) {
  const float W = static_cast<float>(std::max(cols, 1)), H = static_cast<float>(std::max(rows, 1));
  const float cx = W / 2, cy = H / 2, r_min = std::min(cx, cy);
  const float amount = static_cast<float>(a.amount);
  // Zero means unmoved, so a case that breaks early, or a kind outside the enum, leaves the pixel
  // where it is.
  float dx = 0, dy = 0;
  switch (static_cast<DistortKind>(a.kind)) {
    case DistortKind::displace: {
      if (map == nullptr || !map->usable()) break;
      const bool tile = a.mode == 1;
      // Tiling uses one map texel per plane pixel. Otherwise the map is stretched over the plane:
      // with a map 100 wide and a plane 400 wide, x = 200 reads u = 50.
      const float u = tile ? x : x * static_cast<float>(map->width) / W;
      const float v = tile ? y : y * static_cast<float>(map->height) / H;
      const float h = map_sample(map->horizontal, map->width, map->height, tile, u, v);
      const float w = map_sample(map->vertical, map->width, map->height, tile, u, v);
      // A map value of 128 is neutral; 0 shifts by -128 and 255 by 127 times the scale.
      dx = (h - 128.0f) * static_cast<float>(a.horizontal_scale);
      dy = (w - 128.0f) * static_cast<float>(a.vertical_scale);
      break;
    }
    case DistortKind::pinch: {
      const float L = (x - cx) / cx, M = (y - cy) / cy, r = std::sqrt(L * L + M * M);
      if (r == 0 || r >= 1) break;
      // Works in an ellipse touching the plane's sides, where r is 1. At r = 0.5 an amount of 1
      // gives s = 1.414, so the pixel reads from further out and the content shrinks; -1 gives
      // 0.707 and magnifies. At the rim s tends to 1, which joins the unmoved area without a step.
      const float s = std::pow(std::sin(r * kHalfPi), -amount);
      dx = cx * (L * s - L);
      dy = cy * (M * s - M);
      break;
    }
    case DistortKind::polar_coordinates: {
      const float D = std::sqrt(cx * cx + cy * cy);
      float sx, sy;
      if (a.mode == 0) {
        // The angle runs clockwise from straight up, since y grows downwards. A point right of the
        // centre has a quarter turn and reads column 3W/4; the other mode undoes exactly this, and
        // D, the half diagonal, ties the corners to the bottom row.
        float theta = std::atan2(x - cx, -(y - cy));
        if (theta < 0) theta += kTwoPi;
        sx = W - W * theta / kTwoPi;
        sy = H * std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / D;
      } else {
        const float angle = (W - x) * kTwoPi / W, rho = y * D / H;
        sx = cx + rho * std::sin(angle);
        sy = cy - rho * std::cos(angle);
      }
      dx = sx - x;
      dy = sy - y;
      break;
    }
    case DistortKind::ripple: {
      const float k = kTwoPi / static_cast<float>(a.ripple_wavelength);
      const float amp = static_cast<float>(a.ripple_amplitude);
      dx = std::sin(y * k) * amp;
      dy = std::sin(x * k) * amp;
      break;
    }
    case DistortKind::spherize: {
      const float L = (x - cx) / cx * (a.mode == 2 ? 0.0f : 1.0f);
      const float M = (y - cy) / cy * (a.mode == 1 ? 0.0f : 1.0f);
      const float r = std::sqrt(L * L + M * M);
      if (r == 0 || r >= 1) break;
      // Both curves keep 0 and 1 fixed. At r = 0.5 the arcsine gives 0.333, reading closer to the
      // centre for a bulge, and the sine gives 0.707 for the opposite.
      const float f = amount >= 0 ? std::asin(std::min(r, 1.0f)) * 0.63661975f : std::sin(r * kHalfPi);
      // The amount blends between r and the curve: at r = 0.5 and amount 0.5 the source radius is
      // 0.417, so k is 0.833.
      const float k = ((f - r) * std::fabs(amount) + r) / r;
      dx = cx * (L * k - L);
      dy = cy * (M * k - M);
      break;
    }
    case DistortKind::twirl: {
      const float px = x - cx, py = y - cy, r = std::sqrt(px * px + py * py);
      if (r == 0 || r >= r_min) break;
      const float t = 1 - r / r_min, phi = t * t * static_cast<float>(a.twirl_angle);
      const float c = std::cos(phi), s = std::sin(phi);
      dx = px * c - py * s - px;
      dy = px * s + py * c - py;
      break;
    }
    case DistortKind::wave:
      wave(a, wave_generators(a), x, y, &dx, &dy);
      break;
    case DistortKind::zigzag: {
      const float px = x - cx, py = y - cy, r = std::sqrt(px * px + py * py);
      if (r == 0 || r >= r_min) break;
      const float q = std::sin(r * (static_cast<float>(a.ridges) * kTwoPi) / r_min);
      // The ripple fades linearly to nothing at the rim. With r_min 80, amount 1 and r 40, the
      // offset peaks at 0.5 * 80 * 0.125 = 5 pixels.
      const float o = (1 - r / r_min) * (r_min * amount * 0.125f * q);
      const float ux = px / r, uy = py / r;
      if (a.mode == 1) {
        dx = ux * o;
        dy = uy * o;
      } else if (a.mode == 2) {
        dx = -uy * o;
        dy = ux * o;
      } else {
        dx = (ux - uy) * o * 0.70710677f;
        dy = (ux + uy) * o * 0.70710677f;
      }
      break;
    }
    case DistortKind::shear:
      // The sign is flipped because the warp reads backwards: to move content right by the offset,
      // a pixel must read from its left.
      dx = -shear_offset(a, y / H);
      break;
    case DistortKind::glass: {
      const float g = static_cast<float>(a.glass_smoothness);
      // The cell is at least four sampling steps wide, so the two taps, 2g apart, span no more
      // than half a cell.
      const float c = std::max(16.0f * static_cast<float>(a.glass_scaling), 4.0f * g);
      const std::int32_t t = a.glass_texture;
      const float h1 = glass_height(t, (x + g) / c, y / c), h2 = glass_height(t, (x - g) / c, y / c);
      const float h3 = glass_height(t, x / c, (y + g) / c), h4 = glass_height(t, x / c, (y - g) / c);
      // Turns a height difference over 2g pixels into a slope per cell. With smoothness 2 and
      // scaling 1, c is 16 and the factor is 4 before distortion and sign.
      const float f = (c * 0.5f / g) * static_cast<float>(a.glass_distortion * a.glass_sign);
      dx = (h1 - h2) * f;
      dy = (h3 - h4) * f;
      break;
    }
    case DistortKind::ocean_ripple: {
      const float s = 1.0f / static_cast<float>(a.ocean_size), u = x * s, v = y * s;
      const float m = static_cast<float>(a.ocean_magnitude);
      dx = (noise::gradient_noise(u, v) * 0.6666667f +
            noise::gradient_noise(2 * u + 11.5f, 2 * v + 3.25f) * 0.33333334f) * m;
      // The different offsets sample another region of the noise, so that dx and dy do not move
      // together along a diagonal.
      dy = (noise::gradient_noise(u + 57.5f, v + 91.25f) * 0.6666667f +
            noise::gradient_noise(2 * u + 23.75f, 2 * v + 41.5f) * 0.33333334f) * m;
      break;
    }
    case DistortKind::mirror:
      if (a.mirror_axis != 1) dx = mirrored(x, W * static_cast<float>(a.mirror_x), a.mirror_mode) - x;
      if (a.mirror_axis == 1 || a.mirror_axis == 2)
        dy = mirrored(y, H * static_cast<float>(a.mirror_y), a.mirror_mode) - y;
      break;
    case DistortKind::kaleidoscope: {
      const float segments = static_cast<float>(a.segments);
      if (!(segments >= 1.5f)) break;
      const float kx = W * static_cast<float>(a.center_x), ky = H * static_cast<float>(a.center_y);
      const float px = x - kx, py = y - ky, r2 = px * px + py * py;
      if (r2 == 0) break;
      const float r = std::sqrt(r2), start = static_cast<float>(a.kaleido_angle);
      const float beta = kTwoPi / segments;
      const float theta = std::atan2(py, px) - start;
      // Brings the angle into one segment, also from below zero: with six segments, -10 degrees
      // becomes 50, and the mirror on the next line turns that into 10.
      float folded = theta - beta * std::floor(theta / beta);
      if (a.kaleido_mirror != 0 && beta - folded < folded) folded = beta - folded;
      dx = kx + r * std::cos(folded + start) - x;
      dy = ky + r * std::sin(folded + start) - y;
      break;
    }
    case DistortKind::perspective_warp: {
      const auto& h = a.homography;
      const float u = x / W, v = y / H;
      const float d = static_cast<float>(h[6]) * u + static_cast<float>(h[7]) * v + 1;
      // Close to the line where the denominator vanishes the source runs off to infinity, so such
      // pixels stay unmoved.
      if (std::fabs(d) < 1e-6f) break;
      dx = W * ((static_cast<float>(h[0]) * u + static_cast<float>(h[1]) * v + static_cast<float>(h[2])) / d - u);
      dy = H * ((static_cast<float>(h[3]) * u + static_cast<float>(h[4]) * v + static_cast<float>(h[5])) / d - v);
      break;
    }
  }
  *out_dx = dx;
  *out_dy = dy;
}

namespace {

void distort_row(const DistortArgs& a, std::int32_t cols, std::int32_t rows, const filters::DisplacementMap* map,
                 const std::vector<WaveGenerator>& generators, std::int32_t row, std::int32_t first,
                 std::int32_t count, float* dx, float* dy) {
  const float y = static_cast<float>(row) + 0.5f;
  const float W = static_cast<float>(std::max(cols, 1)), H = static_cast<float>(std::max(rows, 1));
  if (a.kind == static_cast<std::int32_t>(DistortKind::twirl)) {
    twirl_row(a, W / 2, H / 2, std::min(W / 2, H / 2), y, first, count, dx, dy);
  } else if (a.kind == static_cast<std::int32_t>(DistortKind::wave)) {
    wave_row(a, generators, y, first, count, dx, dy);
  } else {
    for (std::int32_t j = 0; j < count; ++j)
      distort_displacement(a, cols, rows, map, static_cast<float>(first + j) + 0.5f, y, &dx[j], &dy[j]);
  }
}

}  // namespace

void distort_row_displacements(const DistortArgs& args, std::int32_t cols, std::int32_t rows,
                               const filters::DisplacementMap* map, std::int32_t row, std::int32_t first,
                               std::int32_t count, float* dx, float* dy) {
  distort_row(args, cols, rows, map, wave_generators(args), row, first, count, dx, dy);
}

bool distort_planes_u8(const RemapPlanes& planes, const IRect& rect, const DistortArgs& args, std::string* error) {
  // This share keeps the map alive until remap_u8 returns; the row callback holds only a raw
  // pointer to it.
  std::shared_ptr<filters::DisplacementMap> map;
  if (args.kind == static_cast<std::int32_t>(DistortKind::displace)) {
    map = filters::displacement_map();
    if (!map || !map->usable()) {
      set_error(error, "Displace: no displacement map is loaded \u2014 choose one first");
      return false;
    }
  }
  // remap_u8 refuses bad plane records by name.
  const View8* first = planes.count >= 1 ? planes.src[0] : nullptr;
  const std::int32_t cols = first ? first->cols : 0, rows = first ? first->rows : 0;
  const filters::DisplacementMap* picture = map.get();
  RemapField field;
  const bool waves = args.kind == static_cast<std::int32_t>(DistortKind::wave);
  // The generators are built here once and moved into the callback, instead of being rebuilt per
  // row as distort_row_displacements does. Capturing args by reference ties the callback to this
  // call.
  field.rows = [&args, cols, rows, picture, generators = waves ? wave_generators(args) : std::vector<WaveGenerator>{}](
                   std::int32_t row, std::int32_t first, std::int32_t count, float* dx, float* dy) {
    distort_row(args, cols, rows, picture, generators, row, first, count, dx, dy);
  };
  RemapOptions options;
  options.edge = args.edge;
  options.sampling = args.sampling;
  options.fill.fill(args.background);
  return remap_u8(planes, rect, field, options, error);
}

bool distort_u8(const View8& source, const View8& destination, const IRect& rect, const DistortArgs& args,
                std::string* error) {
  RemapPlanes planes;
  planes.src[0] = &source;
  planes.dst[0] = &destination;
  planes.count = 1;
  return distort_planes_u8(planes, rect, args, error);
}

}  // namespace photodoc::fast
