/*
 * Converts colours between hexadecimal text, RGB, HSB, CMYK and Lab, and caches the costlier
 * device CMYK conversion. Most functions are independent formulas on doubles; Lab goes through
 * linear light and D50 XYZ in both directions. WexoColorCache rounds the inks to thousandths,
 * packs them into one key and asks a shared least-recently-used table before converting. That
 * table is the only mutable state, and its own mutex guards it.
 */
#include "Brenlow/models/controls/colour_values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Brenlow/models/controls/paint_hex.h"
#include "platform/numbers.h"
#include "raster-colour/builtin_cmyk_profile.h"

namespace brenlow {

namespace {

// NaN fails the first comparison and becomes 0, so callers need no separate test for it.
double unit_clamped(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

std::string_view strip_spaces_tabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Large finite components still print (more than two digits), as callers
// that pass them expect; the bound only keeps the conversion defined.
long long byte_of(double v) {
  if (!std::isfinite(v)) return 0;
  return std::llround(std::clamp(v * 255.0, -1e15, 1e15));
}

// Negative components take the linear branch, so pow does not see a negative base.
double srgb_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double srgb_encoded(double v) {
  // Clamping first keeps negative light and NaN out of pow; the second clamp absorbs rounding just
  // past 1.
  v = unit_clamped(v);
  return unit_clamped(v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
}

// The two branches of lab_f meet at this threshold: the cube root of 216/24389 is 6/29, and the
// straight line gives 2/29 + 4/29, also 6/29. Changing one constant alone would open a jump in the
// curve.
constexpr double kLabEpsilon = 216.0 / 24389.0;
constexpr double kLabKappaSlope = 841.0 / 108.0;
constexpr double kLabOffset = 4.0 / 29.0;
// D50 white with Y equal to 1, which is why y is not divided by a white value below.
constexpr double kWhiteX = 0.96422, kWhiteZ = 0.82521;

double lab_f(double t) { return t > kLabEpsilon ? std::cbrt(t) : t * kLabKappaSlope + kLabOffset; }
double lab_f_inverse(double f) {
  const double cube = f * f * f;
  // Testing the cube against the same threshold picks the branch that lab_f used. At L = 0, f is
  // 4/29 and the straight line returns exactly black.
  return cube > kLabEpsilon ? cube : (f - kLabOffset) * 108.0 / 841.0;
}

}  // namespace

std::string hexRGB(double r, double g, double b) {
  // A negative component turns into a large unsigned number of up to 16 hex digits. Three of those
  // with "#" and the terminator need 50 bytes, so 64 is enough.
  char text[64];
  std::snprintf(text, sizeof text, "#%02llX%02llX%02llX", static_cast<unsigned long long>(byte_of(r)),
                static_cast<unsigned long long>(byte_of(g)), static_cast<unsigned long long>(byte_of(b)));
  return text;
}

std::string normalizedColorHex(std::optional<std::string_view> text) {
  if (!text) return "#000000";
  const std::string_view s = strip_spaces_tabs(*text);
  if (s.empty()) return "#000000";
  if (s.front() == '#') {
    const WexoRgb rgb = rgbFromHex(s);
    return hexRGB(rgb.r, rgb.g, rgb.b);
  }
  // Only the three letters are tested, in any case, so "rgba" and "RGB" take this path too.
  const bool rgb_form = s.size() >= 3 && std::tolower(static_cast<unsigned char>(s[0])) == 'r' &&
                        std::tolower(static_cast<unsigned char>(s[1])) == 'g' &&
                        std::tolower(static_cast<unsigned char>(s[2])) == 'b';
  if (!rgb_form) return "#000000";
  std::vector<double> numbers;
  std::size_t start = 0;
  // Runs one past the end so the last piece is handled even without a closing bracket. Pieces that
  // are not numbers, such as the leading "rgb", are skipped: "rgb(255, 128, 0)" yields 255, 128, 0
  // and then "#FF8000".
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != '(' && s[i] != ')' && s[i] != ',') continue;
    double value = 0;
    if (platform::parse_double(strip_spaces_tabs(s.substr(start, i - start)), &value)) numbers.push_back(value);
    start = i + 1;
  }
  if (numbers.size() <= 2) return "#000000";
  return hexRGB(unit_clamped(numbers[0] / 255), unit_clamped(numbers[1] / 255), unit_clamped(numbers[2] / 255));
}

WexoHSB rgbToHSB(double r, double g, double b) {
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double delta = max - min;
  double hue = 0;
  // Greys have no spread to divide by and keep hue 0.
  if (delta > 0) {
    if (r == max) hue = std::fmod((g - b) / delta, 6.0);
    else if (g == max) hue = (b - r) / delta + 2;
    else hue = (r - g) / delta + 4;
    hue *= 60;
    // Colours between red and magenta come out negative: (1, 0, 0.5) gives -30, which wraps to
    // 330.
    if (hue < 0) hue += 360;
  }
  return {hue, max == 0 ? 0 : delta / max, max};
}

WexoColorValue hsbToRgb(double h, double s, double b) {
  // 360 folds to 0, but fmod keeps the sign, so -30 stays -30. Its sector is then -1 with f = 0.5,
  // which falls to the last branch and gives the same colour as 330.
  const double hh = std::fmod(h, 360.0);
  const double i = std::floor(hh / 60);
  const double f = hh / 60 - i;
  const double p = b * (1 - s), q = b * (1 - s * f), t = b * (1 - s * (1 - f));
  const double sector = std::fmod(i, 6.0);
  WexoColorValue out;
  if (sector == 0) out = {b, t, p};
  else if (sector == 1) out = {q, b, p};
  else if (sector == 2) out = {p, b, t};
  else if (sector == 3) out = {p, q, b};
  else if (sector == 4) out = {t, p, b};
  else out = {b, p, q};
  return {unit_clamped(out.r), unit_clamped(out.g), unit_clamped(out.b)};
}

WexoCMYKPercent rgbToCMYK(double r, double g, double b) {
  const double k = 1 - std::max({r, g, b});
  // Black would divide by zero below, so it is returned as pure black ink. Otherwise (0.5, 0.25,
  // 0) has k = 0.5 and gives 0, 50, 100 and 50 percent.
  if (k >= 1) return {0, 0, 0, 100};
  return {(1 - r - k) / (1 - k) * 100, (1 - g - k) / (1 - k) * 100, (1 - b - k) / (1 - k) * 100, k * 100};
}

WexoLab rgbToLab(double r, double g, double b) {
  const double lr = srgb_linear(r), lg = srgb_linear(g), lb = srgb_linear(b);
  // The coefficients of each row add up to the D50 white, so RGB white gives x = y = z = 1 and Lab
  // (100, 0, 0) apart from rounding.
  const double x = (0.4360747 * lr + 0.3850649 * lg + 0.1430804 * lb) / kWhiteX;
  const double y = 0.2225045 * lr + 0.7168786 * lg + 0.0606169 * lb;
  const double z = (0.0139322 * lr + 0.0971045 * lg + 0.7141733 * lb) / kWhiteZ;
  const double fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Lab colours outside sRGB are clipped channel by channel, so they do not survive a round trip
// through rgbToLab.
WexoColorValue labToRgb(double l, double a, double b) {
  const double fy = (l + 16) / 116;
  const double x = lab_f_inverse(fy + a / 500) * kWhiteX;
  const double y = lab_f_inverse(fy);
  const double z = lab_f_inverse(fy - b / 200) * kWhiteZ;
  return {srgb_encoded(3.1338561 * x - 1.6168667 * y - 0.4906146 * z),
          srgb_encoded(-0.9787684 * x + 1.9161415 * y + 0.0334540 * z),
          srgb_encoded(0.0719453 * x - 0.2289914 * y + 1.4052427 * z)};
}

namespace {

// Thousandths, halves away from zero; at or below 0 is 0.
std::uint64_t quantised(double v) {
  // Written as a negation so that NaN also becomes 0 and does not reach llround.
  if (!(v > 0)) return 0;
  return static_cast<std::uint64_t>(std::llround(std::min(v, 1.0) * 1000));
}

// Least recently used entries go first once the cache is full, so a long
// session of ever-new inks keeps a bounded table.
class ColourLru {
 public:
  bool find(std::uint64_t key, WexoColorValue* out) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    // splice relinks the node without copying it, so the iterator held in index_ stays valid.
    order_.splice(order_.begin(), order_, it->second);
    *out = it->second->second;
    return true;
  }
  void store(std::uint64_t key, WexoColorValue value) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    // Two threads can miss the same key and both convert it; the later one lands here and updates
    // the entry, so no duplicate node appears.
    if (it != index_.end()) {
      it->second->second = value;
      order_.splice(order_.begin(), order_, it->second);
      return;
    }
    order_.emplace_front(key, value);
    index_.emplace(key, order_.begin());
    if (order_.size() > WexoColorCache::kCapacity) {
      // The index entry goes first, because its key is read from the node about to be destroyed.
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }
  std::size_t size() {
    std::lock_guard lock(mutex_);
    return order_.size();
  }

 private:
  std::mutex mutex_;
  // Most recent at the front. Every node has exactly one entry in index_, so both containers must
  // change under the same lock.
  std::list<std::pair<std::uint64_t, WexoColorValue>> order_;
  std::unordered_map<std::uint64_t, std::list<std::pair<std::uint64_t, WexoColorValue>>::iterator> index_;
};

ColourLru& colour_lru() {
  static ColourLru* lru = new ColourLru;  // lives to process end; swatch redraws may run at exit
  return *lru;
}

WexoColorValue converted(const double inks[4]) {
  double linear[3];
  if (const auto* profile = photodoc::color::builtin_cmyk_profile(); profile && profile->to_linear_rgb(inks, linear)) {
    return {srgb_encoded(linear[0]), srgb_encoded(linear[1]), srgb_encoded(linear[2])};
  }
  // Used when there is no profile or it reports failure: each ink and black multiply, so c = 0.2
  // with k = 0.5 gives red 0.8 × 0.5 = 0.4.
  return {(1 - inks[0]) * (1 - inks[3]), (1 - inks[1]) * (1 - inks[3]), (1 - inks[2]) * (1 - inks[3])};
}

}  // namespace

WexoColorValue WexoColorCache::color(double c, double m, double y, double k) {
  const std::uint64_t qc = quantised(c), qm = quantised(m), qy = quantised(y), qk = quantised(k);
  // Each quantised ink is at most 1000 and fits in ten bits, so the four fields cannot overlap.
  const std::uint64_t key = qc << 30 | qm << 20 | qy << 10 | qk;
  WexoColorValue value;
  if (colour_lru().find(key, &value)) return value;
  // Converts the rounded inks, not the arguments, so an entry does not depend on which caller
  // filled it: 0.3334 and 0.333 give the same colour.
  const double inks[4] = {qc / 1000.0, qm / 1000.0, qy / 1000.0, qk / 1000.0};
  value = converted(inks);
  colour_lru().store(key, value);
  return value;
}

std::size_t WexoColorCache::size() { return colour_lru().size(); }

}  // namespace brenlow
