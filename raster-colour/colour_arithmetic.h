#pragma once

// The scalar colour formulas of the colour engine: sRGB transfer, linear sRGB
// to and from CIE Lab (D50), the press dot-gain curve, and table ramps.
// All are pure functions; inline copies in inner loops must match them.

#include <cstdint>

#include "raster-colour/separation_setup.h"

namespace photodoc::color {

// Byte luminance (30 R + 59 G + 11 B + 50) / 100 in integers; a grey keeps
// its value. Vectorised copies must give the same integer for every input;
// the same formula on 16-bit samples gives the 16-bit luminance.
constexpr std::uint32_t luminance(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (30 * r + 59 * g + 11 * b + 50) / 100;
}
constexpr std::uint8_t byte_luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint8_t>(luminance(r, g, b));
}

// D50 white of the Lab conversions.
inline constexpr double kD50X = 0.96422;
inline constexpr double kD50Y = 1.0;
inline constexpr double kD50Z = 0.82521;

// sRGB transfer, linear to encoded and back; both clamp to 0..1.
double srgb_encode(double x);
double srgb_decode(double x);

// The Lab companding f(t): cube root above 216/24389, linear below.
double lab_f(double t);

// Linear-light sRGB (D50-adapted primaries) to CIE L*a*b* and back; no clamping.
void linear_rgb_to_lab(double* L, double* a, double* b, double r, double g, double bl);
void lab_to_linear_rgb(double* r, double* g, double* bl, double L, double a, double b);

// 8-bit sRGB to the bytes of a Lab document: L·255/100, a + 128, b + 128,
// rounded and clamped to 0..255.
void srgb_bytes_to_lab_bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t lab[3]);

// Printed coverage of a nominal dot x for a gain factor g > 0: x + g·x·(1 − x).
double dot_gain_forward(double x, double g);
// The root of the forward curve in 0..1; clamps v to 0..1.
double dot_gain_inverse(double v, double g);

// True exactly for the default press (80, 80, 100, 100, 80, 100, 50, 140, 300, 0).
bool is_default_setup(const mode_ops::SeparationSetup& setup);

// Ramps fill n entries; a count below 1 writes nothing.

// The fully saturated hue circle red, yellow, green, cyan, blue, magenta; with
// `closed` the last entry is red again.
void spectrum_ramp(std::int32_t n, bool closed, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b);
// Rises from 0 to s along atan(i/(n − 1)) scaled by 4/π; rounding 1 rounds down,
// anything else to nearest.
void atan_ramp(std::int32_t n, double s, std::int32_t rounding, std::uint8_t* out);
// 65 bytes: the angle of slope i/64 in 1/256 of a turn; built once.
const std::uint8_t* atan_table();
// Three periods of |l − 2·trunc(l/2) − 1|·A, l = 6i/n.
void triangle_ramp(std::int32_t n, std::int32_t amplitude, std::uint16_t* out);
// |cos(2π·i/n)|·A.
void cosine_ramp(std::int32_t n, std::int32_t amplitude, std::uint16_t* out);
// start + i·step clamped to low..high (low tested first).
void linear_ramp(std::int32_t n, std::int32_t start, std::int32_t step, std::int32_t low,
                 std::int32_t high, std::int16_t* out);
// Falls from A to 0, linear in log10(i/(n − 1)), reaching A at 10^(−decades).
void log_ramp(std::int32_t n, std::int32_t amplitude, std::int16_t* out, double decades);

}  // namespace photodoc::color
