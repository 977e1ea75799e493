#pragma once

// The six curves of the HSL Curves palette: their titles, evaluation by a
// monotone cubic through the points (periodic on the hue axis, flat beyond
// the outer points elsewhere), the lookup tables the raster model takes and
// the hue, saturation and luminance histograms of a composite. Pure
// functions.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brenlow {

enum class WexoHSLCurveMode : int { hueVsHue = 0, hueVsSat, hueVsLum, lumVsSat, satVsSat, satVsLum };

inline constexpr int kHSLCurveCount = 6;

struct WexoHSLCurveModeInfo {
  WexoHSLCurveMode mode;
  std::string_view title;
  std::string_view chip;
  std::string_view inputTitle;
  std::string_view outputTitle;
  // The index of the hue (0), saturation (1) or luminance (2) histogram of its input.
  int histogram;
};

const std::array<WexoHSLCurveModeInfo, kHSLCurveCount>& hslCurveModes();
const WexoHSLCurveModeInfo& hslCurveModeInfo(WexoHSLCurveMode mode);
// Hue, Saturation and Luminance modes put hue on x, which wraps around.
inline bool isHueMode(WexoHSLCurveMode mode) { return static_cast<int>(mode) < 3; }

// x and y in 0…1; y 0.5 leaves a pixel unchanged.
struct WexoHSLCurvePoint {
  double x = 0;
  double y = 0.5;
  bool operator==(const WexoHSLCurvePoint&) const = default;
};

using WexoHSLCurveSet = std::array<std::vector<WexoHSLCurvePoint>, kHSLCurveCount>;

// 256 values at x = j / 255 of the points, sorted by x (ties keep their
// order), with points closer than 1/512 to the one kept before dropped.
std::vector<double> hslCurveSamples(WexoHSLCurveMode mode, const std::vector<WexoHSLCurvePoint>& points);
// Fritsch–Carlson monotone cubic through points sorted by x; 256 values,
// each clamped to 0…1 (not a number reads 0); none gives 0.5, one its y.
std::vector<double> monotoneSamples(const std::vector<WexoHSLCurvePoint>& points);
// 6 × 256 floats in mode order: the hue shift in 1/256 turn for the first,
// gains 0…2 for the others.
std::vector<float> hslCurveLookupTables(const WexoHSLCurveSet& curves);
// Every point within 0.0005 of neutral.
bool hslCurvesAreIdentity(const WexoHSLCurveSet& curves);
// Curve index, x, y for every point, curves in mode order.
std::vector<float> hslCurvePointList(const WexoHSLCurveSet& curves);
// The points of a stored list of triples; indices outside 0…5 are skipped.
WexoHSLCurveSet hslCurvesFromPointList(const std::vector<float>& triples);

struct WexoHSLHistograms {
  std::array<std::uint32_t, 256> hue{};
  std::array<std::uint32_t, 256> saturation{};
  std::array<std::uint32_t, 256> luminance{};
  bool operator==(const WexoHSLHistograms&) const = default;
};
// Straight RGBA pixels; alpha below 8 is skipped, grey adds no hue, nor a
// saturation bin of 12 or less.
WexoHSLHistograms accumulateHSLHistograms(const std::uint8_t* rgba, std::int64_t width, std::int64_t height);

}  // namespace brenlow
