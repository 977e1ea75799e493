/*
 * Turns 8-bit Lab rows into sRGB bytes through precomputed tables. The L byte selects fy and Y
 * directly, while a and b shift fy to the positions where X and Z are looked up; a matrix then
 * gives linear RGB, which a last table encodes. Every call shares one LabTables, whose constructor
 * fills it before any row is read.
 */
#include "raster-engine/colour/lab_rows.h"

#include <algorithm>
#include <array>

#include "raster-engine/colour/colour_arithmetic.h"

namespace photodoc {

namespace {

constexpr int kSteps = 4096;
// f values from −0.5 to 1.65 map onto the X and Z tables' 4097 entries.
constexpr double kFScale = 1905.1162790697674;
// Must match kFScale: the rows scale f with this value, but the tables are spaced with the other.
constexpr float kFScaleF = 1905.1163f;

// Inverse of the Lab f curve: a cube above 6/29, and below it a straight line that turns negative
// under 16/116.
double lab_f_inverse(double t) {
  return t > 0.20689655172413793 ? t * t * t : (116.0 * t - 16.0) / 903.2962962962963;
}

struct LabTables {
  std::array<float, 256> fy_of_L{};
  std::array<float, 256> a_term{};
  std::array<float, 256> b_term{};
  std::array<float, 256> Y_of_L{};
  // One spare entry repeats the last, so interpolation may read i + 1 at the top.
  std::array<float, kSteps + 2> X{};
  std::array<float, kSteps + 2> Z{};
  std::array<float, kSteps + 2> encode{};

  LabTables() {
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

// Needs p within 0 to kSteps, where truncation rounds down; p = 4096 reads entries 4096 and 4097.
float lookup(const std::array<float, kSteps + 2>& table, float p) {
  const int i = static_cast<int>(p);
  return table[i] + (p - static_cast<float>(i)) * (table[i + 1] - table[i]);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Out-of-gamut colours fall outside 0 to 1, so the clamp keeps the table index in range; adding
// 0.5 makes the cast round.
std::uint8_t encoded(const LabTables& t, float linear) {
  return static_cast<std::uint8_t>(lookup(t.encode, clamp01(linear) * kSteps) + 0.5f);
}

}  // namespace

void lab_rows_to_rgb(const std::uint8_t* L, const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* r,
                     std::uint8_t* g, std::uint8_t* bl, std::size_t count) {
  if (!L || !a || !b || !r || !g || !bl || count == 0) return;
  const LabTables& t = tables();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t l = L[i], av = a[i], bv = b[i];
    const float fy = t.fy_of_L[l];
    const float y = t.Y_of_L[l];
    // The 0.5 undoes the tables' start at f = −0.5: L 255 with a 128 has f = 1, so px is 1.5 ·
    // 1905.1163, about 2857.67.
    const float px = std::clamp((fy + t.a_term[av] + 0.5f) * kFScaleF, 0.0f, static_cast<float>(kSteps));
    const float pz = std::clamp((fy - t.b_term[bv] + 0.5f) * kFScaleF, 0.0f, static_cast<float>(kSteps));
    const float x = lookup(t.X, px);
    const float z = lookup(t.Z, pz);
    const float lr = 3.1338561f * x - 1.6168667f * y - 0.4906146f * z;
    const float lg = -0.9787684f * x + 1.9161415f * y + 0.0334540f * z;
    const float lb = 0.0719453f * x - 0.2289914f * y + 1.4052427f * z;
    r[i] = encoded(t, lr);
    g[i] = encoded(t, lg);
    bl[i] = encoded(t, lb);
  }
}

}  // namespace photodoc
