/*
 * Converts unit RGB, HSB, CMYK, Lab and hex text to 8-bit RGB. The HSB, CMYK and Lab conversions
 * end in fromUnit, where presetChannel clamps and rounds; fromHex takes its bytes straight from
 * the digits.
 */
#include <algorithm>
#include <cmath>

#include "Brenlow/models/swatch-library/WexoGRDLibrary.h"

namespace brenlow {

namespace {

int presetChannel(double x) {
  // The negated test also sends NaN to 0, so it never reaches the cast to int. Below, 0.5 becomes
  // 127.5 and rounds to 128.
  if (!(x > 0)) return 0;
  return std::clamp(static_cast<int>(std::round(std::min(x, 1.0) * 255)), 0, 255);
}

double presetUnit(double x) { return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0; }

int presetHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

WexoPresetRGB WexoPresetRGB::fromUnit(double r, double g, double b) { return {presetChannel(r), presetChannel(g), presetChannel(b)}; }

// The hue picks a sector of 60 degrees, and kOrder says which of c, x and 0 goes to red, green and
// blue. For 210, 1, 1: hp is 3.5, sector 3, x 0.5, so the result is 0, 128, 255.
WexoPresetRGB WexoPresetRGB::fromHSB(double h, double s, double v) {
  s = presetUnit(s);
  v = presetUnit(v);
  h = std::isfinite(h) ? std::fmod(h, 360.0) : 0.0;
  if (h < 0) h += 360;
  // A tiny negative hue can round to exactly 360 after the addition, making hp 6; the remainder
  // below turns that into sector 0.
  const double hp = std::min(h / 60, 6.0);
  const int sector = static_cast<int>(hp) % 6;
  const double c = v * s;
  const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
  const double m = v - c;
  static constexpr int kOrder[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
  const double parts[3] = {c, x, 0};
  return fromUnit(parts[kOrder[sector][0]] + m, parts[kOrder[sector][1]] + m, parts[kOrder[sector][2]] + m);
}

WexoPresetRGB WexoPresetRGB::fromCMYK(double c, double m, double y, double k) {
  auto unit = [](double p) { return std::isfinite(p) ? std::clamp(p, 0.0, 100.0) / 100 : 0.0; };
  const double kk = 1 - unit(k);
  return fromUnit((1 - unit(c)) * kk, (1 - unit(m)) * kk, (1 - unit(y)) * kk);
}

// Goes from Lab to XYZ with the D50 white, then by a matrix to linear sRGB, which encode gives its
// transfer curve.
WexoPresetRGB WexoPresetRGB::fromLab(double l, double a, double b) {
  if (!std::isfinite(l)) l = 0;
  if (!std::isfinite(a)) a = 0;
  if (!std::isfinite(b)) b = 0;
  const double fy = (l + 16) / 116;
  const double fx = fy + a / 500;
  const double fz = fy - b / 200;
  auto t = [](double f) { return f * f * f > 0.008856 ? f * f * f : (f - 16.0 / 116) / 7.787; };
  const double x = 0.96422 * t(fx), yy = t(fy), z = 0.82521 * t(fz);
  auto encode = [](double v) {
    // Clamped first, because a colour outside sRGB gives negative values, and pow of those would
    // be NaN.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  };
  return fromUnit(encode(3.1338561 * x - 1.6168667 * yy - 0.4906146 * z),
                  encode(-0.9787684 * x + 1.9161415 * yy + 0.033454 * z),
                  encode(0.0719453 * x - 0.2289914 * yy + 1.4052427 * z));
}

WexoPresetRGB WexoPresetRGB::fromHex(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  std::string digits(text);
  // Three digits are doubled, "f80" to "ff8800". Four or five give the default value, and whatever
  // follows the sixth is ignored.
  if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  if (digits.size() < 6) return {};
  int value = 0;
  for (int i = 0; i < 6; ++i) {
    const int d = presetHexDigit(digits[static_cast<std::size_t>(i)]);
    if (d < 0) return {};
    value = value * 16 + d;
  }
  return {(value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF};
}

}  // namespace brenlow
