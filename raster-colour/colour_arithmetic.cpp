/*
 * Computes the colour engine's scalar formulas in double precision and fills small ramps and
 * tables from closed formulas. An sRGB byte reaches Lab through srgb_decode and then
 * linear_rgb_to_lab, which divides by the D50 white and applies lab_f; lab_to_linear_rgb takes the
 * same steps backwards. The floating-point ramps round with floor after adding a bias. Nothing is
 * kept between calls except the angle table, which is built once.
 */
#include "raster-colour/colour_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace photodoc::color {

namespace {

constexpr double kLabEpsilon = 0.008856451679035631;  // 216/24389
constexpr double kLabKappa = 903.2962962962963;       // 24389/27
constexpr double kPi = 3.141592653589793;

double lab_f_inverse(double f) {
  // Testing the cube is the same as testing f against 6/29, since (6/29)³ = 216/24389. The linear
  // piece takes over below that and turns negative for f under 16/116.
  double f3 = f * f * f;
  return f3 > kLabEpsilon ? f3 : (116.0 * f - 16.0) / kLabKappa;
}

std::uint16_t clamp_u16(double v) { return static_cast<std::uint16_t>(std::clamp(v, 0.0, 65535.0)); }

}  // namespace

double lab_f(double t) { return t > kLabEpsilon ? std::cbrt(t) : (kLabKappa * t + 16.0) / 116.0; }

double srgb_encode(double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  if (x <= 0.0031308) return 12.92 * x;
  return std::fma(std::pow(x, 0.4166666666666667), 1.055, -0.055);
}

double srgb_decode(double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  if (x <= 0.04045) return x / 12.92;
  return std::pow((x + 0.055) / 1.055, 2.4);
}

void linear_rgb_to_lab(double* L, double* a, double* b, double r, double g, double bl) {
  // Each matrix row sums to its white component, so r = g = b = 1 gives fx = fy = fz = 1, hence L
  // = 100 and a = b = 0. Y needs no division because its white is 1.
  double x = 0.4360747 * r + 0.3850649 * g + 0.1430804 * bl;
  double y = 0.2225045 * r + 0.7168786 * g + 0.0606169 * bl;
  double z = 0.0139322 * r + 0.0971045 * g + 0.7141733 * bl;
  double fx = lab_f(x / kD50X);
  double fy = lab_f(y);
  double fz = lab_f(z / kD50Z);
  *L = 116.0 * fy - 16.0;
  *a = 500.0 * (fx - fy);
  *b = 200.0 * (fy - fz);
}

void lab_to_linear_rgb(double* r, double* g, double* bl, double L, double a, double b) {
  double fy = (L + 16.0) / 116.0;
  double fx = fy + a / 500.0;
  double fz = fy - b / 200.0;
  double x = kD50X * lab_f_inverse(fx);
  double y = lab_f_inverse(fy);
  double z = kD50Z * lab_f_inverse(fz);
  *r = 3.1338561 * x - 1.6168667 * y - 0.4906146 * z;
  *g = -0.9787684 * x + 1.9161415 * y + 0.0334540 * z;
  *bl = 0.0719453 * x - 0.2289914 * y + 1.4052427 * z;
}

void srgb_bytes_to_lab_bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t lab[3]) {
  double L = 0, A = 0, B = 0;
  linear_rgb_to_lab(&L, &A, &B, srgb_decode(r / 255.0), srgb_decode(g / 255.0), srgb_decode(b / 255.0));
  const auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); };
  lab[0] = byte(L * 255.0 / 100.0);
  lab[1] = byte(A + 128.0);
  lab[2] = byte(B + 128.0);
}

double dot_gain_forward(double x, double g) { return x + g * x * (1.0 - x); }

double dot_gain_inverse(double v, double g) {
  if (v <= 0.0) return 0.0;
  if (v >= 1.0) return 1.0;
  double d = (1.0 + g) * (1.0 + g) - 4.0 * g * v;
  if (d <= 0.0) return 1.0;
  return ((1.0 + g) - std::sqrt(d)) / (2.0 * g);
}

bool is_default_setup(const mode_ops::SeparationSetup& setup) {
  return setup == mode_ops::SeparationSetup{};
}

void spectrum_ramp(std::int32_t n, bool closed, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) {
  if (n < 1) return;
  // A closed ramp divides by n − 1, so its last h is 6 and wraps to red; the max keeps n = 1 from
  // dividing by zero.
  double den = closed ? std::max(n - 1, 1) : std::max(n, 1);
  // Is 1 within one sixth of red and 0 from 2 to 4, with slopes between. Green and blue reuse it
  // shifted by 4 and 2: at h = 1 red and green are both 1 and blue is 0, which is yellow.
  auto wheel = [](double x) {
    double m = std::fmod(x, 6.0);
    if (m < 0.0) m += 6.0;
    return std::clamp(std::fabs(m - 3.0) - 1.0, 0.0, 1.0);
  };
  auto to_byte = [](double v) { return static_cast<std::uint8_t>(std::floor(v * 255.0 + 0.5)); };
  for (std::int32_t i = 0; i < n; ++i) {
    double h = 6.0 * i / den;
    r[i] = to_byte(wheel(h));
    g[i] = to_byte(wheel(h + 4.0));
    b[i] = to_byte(wheel(h + 2.0));
  }
}

void atan_ramp(std::int32_t n, double s, std::int32_t rounding, std::uint8_t* out) {
  if (n < 1) return;
  if (n == 1) {
    out[0] = 0;
    return;
  }
  // The tiny bias keeps an end value that lands a hair under s from being floored to s − 1. For s
  // = 255 and n = 3 the middle is 150.53: 150 with rounding 1, otherwise 151.
  double bias = rounding == 1 ? 1e-9 : 0.5;
  for (std::int32_t i = 0; i < n; ++i) {
    double v = std::floor(s * (4.0 / kPi) * std::atan(static_cast<double>(i) / (n - 1)) + bias);
    out[i] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  }
}

const std::uint8_t* atan_table() {
  static std::uint8_t table[65];
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < 64; ++i)
      table[i] = static_cast<std::uint8_t>(std::min(std::floor(std::atan(i / 64.0) * 40.74366543152521 + 0.5), 255.0));
    // Slope 1 is an eighth of a turn, 256 / 8 = 32.
    table[64] = 32;
  });
  return table;
}

void triangle_ramp(std::int32_t n, std::int32_t amplitude, std::uint16_t* out) {
  for (std::int32_t i = 0; i < n; ++i) {
    // l modulo 2, less 1, in absolute value: n = 6 gives A, 0, A, 0, A, 0.
    double l = 6.0 * i / n;
    out[i] = clamp_u16(std::floor(std::fabs(l - 2.0 * std::trunc(l / 2.0) - 1.0) * amplitude + 0.5));
  }
}

void cosine_ramp(std::int32_t n, std::int32_t amplitude, std::uint16_t* out) {
  for (std::int32_t i = 0; i < n; ++i)
    out[i] = clamp_u16(std::floor(std::fabs(std::cos(6.283185307179586 * i / n)) * amplitude + 0.5));
}

void linear_ramp(std::int32_t n, std::int32_t start, std::int32_t step, std::int32_t low,
                 std::int32_t high, std::int16_t* out) {
  for (std::int32_t i = 0; i < n; ++i) {
    // The product is taken in 64 bits because i·step can exceed 32.
    std::int64_t v = static_cast<std::int64_t>(start) + static_cast<std::int64_t>(i) * step;
    if (v < low) v = low;
    else if (v > high) v = high;
    out[i] = static_cast<std::int16_t>(v);
  }
}

void log_ramp(std::int32_t n, std::int32_t amplitude, std::int16_t* out, double decades) {
  if (n < 1) return;
  // Set directly, since log10(0) is minus infinity. With n = 101, A = 1000 and two decades, entry
  // 1 is still 1000, entry 10 is 500 and entry 100 is 0.
  out[0] = static_cast<std::int16_t>(amplitude);
  for (std::int32_t i = 1; i < n; ++i) {
    double v = 0.0;
    if (decades > 0.0)
      v = std::floor(0.5 - amplitude * std::log10(static_cast<double>(i) / (n - 1)) / decades);
    // The inner max keeps the clamp's bounds in order when amplitude is negative.
    out[i] = static_cast<std::int16_t>(std::clamp(v, 0.0, static_cast<double>(std::max(amplitude, 0))));
  }
}

}  // namespace photodoc::color
