/*
 * Converts rows of 8-bit samples between Lab and RGB, grey or CMYK. Tables built once on first use
 * replace the powers and cube roots: byte inputs index them directly, and values in between are
 * interpolated. Grey needs a single table read per pixel in each direction. CMYK goes through RGB
 * in chunks, using either a caller's row function or a plain ink product, and then takes the
 * ordinary RGB path.
 */
#include "raster-colour/lab_rows.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "raster-colour/clamp01.h"
#include "raster-colour/cmyk_profile.h"
#include "raster-colour/colour_arithmetic.h"

namespace photodoc {

namespace {

constexpr int kSteps = 4096;
// f values from −0.5 to 1.65 map onto the X and Z tables' 4097 entries.
constexpr double kFScale = 1905.1162790697674;
// The range covers every pair of bytes: the widest term, fy − b/200, runs from 16/116 − 127/200 =
// −0.497 to 1 + 128/200 = 1.64. Changing kFScale means changing this copy, the 0.5 offset and the
// table fill together.
constexpr float kFScaleF = 1905.1163f;

std::uint8_t clamp_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

double lab_f_inverse(double t) {
  return t > 0.20689655172413793 ? t * t * t : (116.0 * t - 16.0) / 903.2962962962963;
}

// The 256-entry tables are indexed by a sample byte. The longer ones span a continuous range in
// kSteps steps and are read through lookup: X and Z by an f value, encode and f by a linear value
// in 0..1.
struct LabTables {
  std::array<float, 256> fy_of_L{};
  std::array<float, 256> a_term{};
  std::array<float, 256> b_term{};
  // Y depends on L alone, so it is exact per byte and needs no interpolation.
  std::array<float, 256> Y_of_L{};
  // One spare entry repeats the last, so interpolation may read i + 1 at the top.
  std::array<float, kSteps + 2> X{};
  std::array<float, kSteps + 2> Z{};
  std::array<float, kSteps + 2> encode{};
  std::array<float, 256> decode{};
  std::array<float, kSteps + 2> f{};
  std::array<std::uint8_t, 256> L_of_gray{};
  std::array<std::uint8_t, 256> gray_of_L{};

  LabTables() {
    for (int i = 0; i < 256; ++i) {
      const double linear = color::srgb_decode(i / 255.0);
      decode[i] = static_cast<float>(linear);
      double L = 0, a = 0, b = 0;
      color::linear_rgb_to_lab(&L, &a, &b, linear, linear, linear);
      L_of_gray[i] = clamp_byte(std::min(std::max(L, 0.0), 100.0) * 2.55);
      // With a = b = 0 the three channels agree up to rounding of the matrix, so red alone serves
      // as the grey.
      double red = 0, green = 0, blue = 0;
      color::lab_to_linear_rgb(&red, &green, &blue, i * 100.0 / 255.0, 0.0, 0.0);
      gray_of_L[i] = clamp_byte(color::srgb_encode(std::clamp(red, 0.0, 1.0)) * 255.0);
    }
    for (int i = 0; i <= kSteps; ++i) f[i] = static_cast<float>(color::lab_f(static_cast<double>(i) / kSteps));
    f[kSteps + 1] = f[kSteps];
    for (int i = 0; i < 256; ++i) {
      const double fy = (i * 100.0 / 255.0 + 16.0) / 116.0;
      fy_of_L[i] = static_cast<float>(fy);
      a_term[i] = static_cast<float>((i - 128) / 500.0);
      b_term[i] = static_cast<float>((i - 128) / 200.0);
      Y_of_L[i] = static_cast<float>(lab_f_inverse(fy));
    }
    for (int i = 0; i <= kSteps; ++i) {
      const double f = i / kFScale - 0.5;
      X[i] = static_cast<float>(lab_f_inverse(f) * color::kD50X);
      Z[i] = static_cast<float>(lab_f_inverse(f) * color::kD50Z);
      encode[i] = static_cast<float>(255.0 * color::srgb_encode(static_cast<double>(i) / kSteps));
    }
    X[kSteps + 1] = X[kSteps];
    Z[kSteps + 1] = Z[kSteps];
    encode[kSteps + 1] = encode[kSteps];
  }
};

const LabTables& tables() {
  static const LabTables built;
  return built;
}

// p must lie in 0..kSteps. The cast truncates, which is a floor only for values that are not
// negative, and at p = kSteps the read of i + 1 lands on the spare entry.
float lookup(const std::array<float, kSteps + 2>& table, float p) {
  const int i = static_cast<int>(p);
  return table[i] + (p - static_cast<float>(i)) * (table[i + 1] - table[i]);
}

std::uint8_t encoded(const LabTables& t, float linear) {
  // encode already holds 0..255, so adding 0.5 and truncating rounds to nearest, and the top value
  // 255.5 still becomes 255.
  return static_cast<std::uint8_t>(lookup(t.encode, clamp01(linear) * kSteps) + 0.5f);
}

}  // namespace

void lab_rows_to_rgb(const std::uint8_t* L, const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* r,
                     std::uint8_t* g, std::uint8_t* bl, std::size_t count) {
  if (!L || !a || !b || !r || !g || !bl || count == 0) return;
  const LabTables& t = tables();
  for (std::size_t i = 0; i < count; ++i) {
    // All three inputs are read before any output is written, so a row may be converted in place;
    // rows that overlap at an offset may not.
    const std::uint8_t l = L[i], av = a[i], bv = b[i];
    const float fy = t.fy_of_L[l];
    const float y = t.Y_of_L[l];
    // The position is (f + 0.5) · kFScaleF. Neutral white, bytes 255, 128, 128, has f = 1 and
    // lands at about 2857.7, where the table gives the D50 white's X.
    const float px = std::clamp((fy + t.a_term[av] + 0.5f) * kFScaleF, 0.0f, static_cast<float>(kSteps));
    const float pz = std::clamp((fy - t.b_term[bv] + 0.5f) * kFScaleF, 0.0f, static_cast<float>(kSteps));
    const float x = lookup(t.X, px);
    const float z = lookup(t.Z, pz);
    // The same matrix as lab_to_linear_rgb in single precision; the two must change together.
    const float lr = 3.1338561f * x - 1.6168667f * y - 0.4906146f * z;
    const float lg = -0.9787684f * x + 1.9161415f * y + 0.0334540f * z;
    const float lb = 0.0719453f * x - 0.2289914f * y + 1.4052427f * z;
    r[i] = encoded(t, lr);
    g[i] = encoded(t, lg);
    bl[i] = encoded(t, lb);
  }
}

void rgb_rows_to_lab(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* bl, std::uint8_t* L,
                     std::uint8_t* a, std::uint8_t* b, std::size_t count) {
  if (!r || !g || !bl || !L || !a || !b || count == 0) return;
  const LabTables& t = tables();
  const auto f_of = [&](float v) { return lookup(t.f, clamp01(v) * kSteps); };
  for (std::size_t i = 0; i < count; ++i) {
    const float lr = t.decode[r[i]], lg = t.decode[g[i]], lb = t.decode[bl[i]];
    // The X and Z rows are those of linear_rgb_to_lab already divided by the D50 white (0.4360747
    // / 0.96422 = 0.45225644), so each row sums to 1 and the result can index f directly.
    const float fx = f_of(0.45225644f * lr + 0.39935377f * lg + 0.14838979f * lb);
    const float fy = f_of(0.2225045f * lr + 0.7168786f * lg + 0.0606169f * lb);
    const float fz = f_of(0.016883217f * lr + 0.11767247f * lg + 0.8654443f * lb);
    const float lightness = 116.0f * fy - 16.0f;
    // Black can come out a hair below 0, and converting a negative float to an unsigned byte is
    // undefined, so it is caught first. White gives 100 · 2.55 + 0.5 and truncates to 255.
    L[i] = lightness < 0 ? 0 : static_cast<std::uint8_t>(std::min(lightness, 100.0f) * 2.55f + 0.5f);
    // Byte 128 stands for zero, so greys land there; the clamp comes before the cast because
    // strong colours could otherwise leave the byte range.
    a[i] = static_cast<std::uint8_t>(std::clamp(std::floor((fx - fy) * 500.0f + 0.5f) + 128.0f, 0.0f, 255.0f));
    b[i] = static_cast<std::uint8_t>(std::clamp(std::floor((fy - fz) * 200.0f + 0.5f) + 128.0f, 0.0f, 255.0f));
  }
}

void gray_rows_to_lab(const std::uint8_t* gray, std::uint8_t* L, std::uint8_t* a, std::uint8_t* b,
                      std::size_t count) {
  if (!gray || !L || count == 0) return;
  const LabTables& t = tables();
  for (std::size_t i = 0; i < count; ++i) L[i] = t.L_of_gray[gray[i]];
  // The a and b planes are optional here; when given, they are filled with the neutral value.
  if (a) std::fill(a, a + count, std::uint8_t{128});
  if (b) std::fill(b, b + count, std::uint8_t{128});
}

void lab_rows_to_gray(const std::uint8_t* L, std::uint8_t* gray, std::size_t count) {
  if (!L || !gray || count == 0) return;
  const LabTables& t = tables();
  for (std::size_t i = 0; i < count; ++i) gray[i] = t.gray_of_L[L[i]];
}

void cmyk_rows_to_lab(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y, const std::uint8_t* k,
                      std::uint8_t* L, std::uint8_t* a, std::uint8_t* b, std::size_t count, CmykToRgbRow to_rgb,
                      void* user) {
  if (!c || !m || !y || !k || !L || !a || !b) return;
  // Bounds the stack buffers and the count handed to to_rgb: 2500 pixels arrive as 1024, 1024 and
  // 452.
  constexpr std::size_t kChunk = 1024;
  std::uint8_t r[kChunk], g[kChunk], bl[kChunk];
  for (std::size_t start = 0; start < count; start += kChunk) {
    const std::size_t n = std::min(kChunk, count - start);
    if (to_rgb) {
      to_rgb(c + start, m + start, y + start, k + start, r, g, bl, n, user);
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        // Here 255 means no ink, so full bytes in all four planes give white and k = 0 gives
        // black. Adding 127 rounds the division to nearest: 200 with k = 128 gives 25727 / 255 =
        // 100.
        const unsigned key = k[start + i];
        r[i] = static_cast<std::uint8_t>((c[start + i] * key + 127) / 255);
        g[i] = static_cast<std::uint8_t>((m[start + i] * key + 127) / 255);
        bl[i] = static_cast<std::uint8_t>((y[start + i] * key + 127) / 255);
      }
    }
    rgb_rows_to_lab(r, g, bl, L + start, a + start, b + start, n);
  }
}

// Adapts the profile conversion to the row callback of cmyk_rows_to_lab. user must point to a
// color::CmykProfile, since the cast cannot check it, and count must fit an int, which the
// 1024-pixel chunks ensure.
void cmyk_profile_rgb_row(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y,
                          const std::uint8_t* k, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t count,
                          void* user) {
  if (!c || !m || !y || !k || !r || !g || !b || count == 0) return;
  color::cmyk_to_rgb_row_u8(c, m, y, k, r, g, b, static_cast<int>(count),
                            static_cast<const color::CmykProfile*>(user));
}

}  // namespace photodoc
