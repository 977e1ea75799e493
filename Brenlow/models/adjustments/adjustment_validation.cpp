/*
 * Decides whether adjustment records and typed levels are acceptable, and reshapes records into
 * fixed sizes and ranges. The checks on Levels and Curves return an error value that `validate`
 * turns into its sentence; the other checks refuse with their sentence directly. Normalisers never
 * refuse: they cut, pad or clamp into a new value and leave their input unchanged. Curves join the
 * two halves, since their check counts knots only after normalising them.
 */
#include "Brenlow/models/adjustments/adjustment_validation.h"

#include <algorithm>

#include "platform/set_error.h"

namespace brenlow {

namespace {

// Both ends are included; a lower bound above the upper one accepts nothing.
bool within(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

}  // namespace

std::string_view description(LevelsDialogValidationError error) {
  switch (error) {
    case LevelsDialogValidationError::invalidBandCount: return "Levels needs at least one band.";
    case LevelsDialogValidationError::invalidLevels:
      return "Input must satisfy Black 0-253, Gray between Black and White, White 2-255, Output 0-255, and Gamma 10-9999.";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

std::string_view description(CurvesDialogValidationError error) {
  switch (error) {
    case CurvesDialogValidationError::invalidBandCount: return "Curves needs at least one channel.";
    case CurvesDialogValidationError::invalidKnots: return "A curve needs 2 to 16 points with distinct inputs.";
  }
  return "";
}

std::string_view description(BrightnessContrastDialogValidationError) {
  return "Brightness and Contrast must be whole numbers from -100 to +100.";
}

std::string_view description(ColorBalanceDialogValidationError) {
  return "Color Balance levels must be whole numbers from -100 to +100.";
}

std::string_view description(HueSaturationDialogValidationError) {
  return "Hue must be -180 to +180. Saturation must be -100 to +100 (0 to 100 in Colorize). Lightness must be -100 to +100.";
}

std::string_view description(ThresholdDialogValidationError) {
  return "Threshold Level must be a whole number from 1 to 255.";
}

std::string_view description(PosterizeDialogValidationError) { return "Levels must be a whole number from 2 to 255."; }

std::string_view description(ArbitraryMapDialogError) {
  return "Arbitrary Map data must contain 1, 3, or 4 historical 256-byte maps.";
}

// Stops at the first bad band, and the result does not tell which band it was.
std::optional<LevelsDialogValidationError> levelsBandsError(const std::vector<WexoAdjLevelsBandValue>& bands) {
  if (bands.empty()) return LevelsDialogValidationError::invalidBandCount;
  for (const auto& b : bands) {
    // White needs no lower check of its own: black is at least 0 and white at least black + 2, so
    // white is at least 2. The gap of two leaves room for a gray strictly between, so black 253
    // allows only gray 254 and white 255. Output low and high may be equal.
    bool ok = within(b.blackLevel, 0, 253) && b.whiteLevel <= 255 &&
              static_cast<std::int64_t>(b.whiteLevel) >= static_cast<std::int64_t>(b.blackLevel) + 2 &&
              b.grayLevel > b.blackLevel && b.grayLevel < b.whiteLevel && within(b.lowLevel, 0, 255) &&
              b.highLevel >= b.lowLevel && b.highLevel <= 255 && within(b.gamma, 10, 9999);
    if (!ok) return LevelsDialogValidationError::invalidLevels;
  }
  return std::nullopt;
}

std::optional<CurvesDialogValidationError> curvesBandsError(const std::vector<std::vector<WexoCurvePoint>>& bands) {
  if (bands.empty()) return CurvesDialogValidationError::invalidBandCount;
  for (const auto& curve : bands) {
    // Counting after normalising means knots that merge count once: inputs -5 and 0 both clamp to
    // 0, so a curve of just those two has one knot and fails.
    std::size_t n = normalizedCurveKnots(curve).size();
    if (n < 2 || n > 16) return CurvesDialogValidationError::invalidKnots;
  }
  return std::nullopt;
}

bool WexoLevelsValues::validate(std::string* err) const {
  if (auto error = levelsBandsError(bands)) return platform::refuse(err, description(*error));
  return true;
}

bool WexoCurvesValues::validate(std::string* err) const {
  if (auto error = curvesBandsError(bands)) return platform::refuse(err, description(*error));
  return true;
}

bool WexoBrightnessContrastConfiguration::validate(std::string* err) const {
  // `range >= 1` stands before the uses of `-range`, so the negation cannot overflow and the
  // interval is never reversed. A mean of -1, the record's default, is accepted.
  bool ok = within(mean, -1, 255) && range >= 1 && within(brightnessLevel, -range, range) &&
            within(contrastLevel, -range, range);
  return ok || platform::refuse(err, description(BrightnessContrastDialogValidationError::invalidLevels));
}

bool WexoColorBalanceConfiguration::validate(std::string* err) const {
  // The row count and range are settled first; `ok` in both loop conditions then ends the scan at
  // the first bad row or number.
  bool ok = range >= 1 && levels.size() == 3;
  for (std::size_t i = 0; ok && i < levels.size(); ++i) {
    ok = levels[i].size() == 3;
    for (std::size_t j = 0; ok && j < levels[i].size(); ++j) ok = within(levels[i][j], -range, range);
  }
  return ok || platform::refuse(err, description(ColorBalanceDialogValidationError::invalidLevels));
}

bool WexoHueSaturationConfiguration::validate(std::string* err) const {
  // Hue keeps its fixed limits whatever `range` is, while saturation loses its negative half in
  // Colorize: with range 100, -20 passes normally but fails there.
  bool ok = range >= 1 && within(hue, -180, 180) && within(lightness, -range, range) &&
            (colorize ? within(saturation, 0, range) : within(saturation, -range, range));
  return ok || platform::refuse(err, description(HueSaturationDialogValidationError::invalidLevels));
}

bool WexoAdjArbitraryMaps::validate(std::string* err) const {
  // Only lengths are checked, because any byte is a possible output level.
  bool ok = master.size() == 256 && red.size() == 256 && green.size() == 256 && blue.size() == 256;
  return ok || platform::refuse(err, description(ArbitraryMapDialogError::invalidMapData));
}

bool validateThresholdText(std::string_view text, const WexoThresholdConfiguration& configuration,
                           std::int64_t* level, std::string* err) {
  auto n = parseWholeNumberText(text);
  // Blank text parses as 0 and is refused here by the lower bound of 1.
  if (!n || !within(*n, 1, 255) || configuration.histogram.size() < 256)
    return platform::refuse(err, description(ThresholdDialogValidationError::invalidLevel));
  // Written only on success, so a refused text leaves the caller's level as it was; null skips the
  // write.
  if (level) *level = *n;
  return true;
}

bool validatePosterizeText(std::string_view text, std::int64_t* levels, std::string* err) {
  auto n = parseWholeNumberText(text);
  // Blank text reads 0, which falls below 2 and is refused.
  if (!n || !within(*n, 2, 255)) return platform::refuse(err, description(PosterizeDialogValidationError::invalidLevels));
  if (levels) *levels = *n;
  return true;
}

std::optional<std::int64_t> parseWholeNumberText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return 0;
  // A sign, decimal point or inner space also ends here, so "-5" and "1 0" give no value.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  // Comparing as text matches comparing as numbers because both sides are ten digits long. The
  // limit on length also keeps the sum below from overflowing. Leading zeros count towards it: ten
  // characters ending in 5 can read 5, eleven are refused.
  if (text.size() > 10 || (text.size() == 10 && text > std::string_view("2147483647"))) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value >= 32768) return std::nullopt;
  return value;
}

std::vector<std::uint32_t> histogramBins256(const std::vector<std::uint32_t>& bins) {
  std::vector<std::uint32_t> out(256, 0);
  // The smaller of the two sizes keeps the copy inside both lists.
  std::copy_n(bins.begin(), std::min<std::size_t>(bins.size(), 256), out.begin());
  return out;
}

std::vector<std::vector<std::uint32_t>> normalizedHistogramBins(const std::vector<std::vector<std::uint32_t>>& bands) {
  if (bands.empty()) return {std::vector<std::uint32_t>(256, 0)};
  std::vector<std::vector<std::uint32_t>> out;
  out.reserve(bands.size());
  for (const auto& band : bands) out.push_back(histogramBins256(band));
  return out;
}

std::vector<std::vector<std::int64_t>> normalizedHueSaturationRanges(const std::vector<std::vector<std::int64_t>>& ranges) {
  std::vector<std::vector<std::int64_t>> out(6, std::vector<std::int64_t>(3, 0));
  // Rows may differ in length; each missing number keeps its zero and extra ones are ignored.
  for (std::size_t i = 0; i < 6 && i < ranges.size(); ++i)
    for (std::size_t j = 0; j < 3 && j < ranges[i].size(); ++j) out[i][j] = ranges[i][j];
  return out;
}

std::array<std::int32_t, 9> normalizedColorBalanceLevels(const std::vector<std::vector<std::int64_t>>& levels) {
  std::array<std::int32_t, 9> out{};
  // Row i, column j lands at i * 3 + j, so the second number of the third row is entry 7.
  for (std::size_t i = 0; i < 3 && i < levels.size(); ++i)
    for (std::size_t j = 0; j < 3 && j < levels[i].size(); ++j)
      out[i * 3 + j] = static_cast<std::int32_t>(std::clamp<std::int64_t>(levels[i][j], -100, 100));
  return out;
}

std::vector<WexoCurvePoint> normalizedCurveKnots(const std::vector<WexoCurvePoint>& knots) {
  std::vector<WexoCurvePoint> sorted;
  sorted.reserve(knots.size());
  for (const auto& k : knots)
    sorted.push_back({std::clamp<std::int64_t>(k.input, 0, 255), std::clamp<std::int64_t>(k.output, 0, 255)});
  // Clamping has to come first, as it can create equal inputs, and the sort must be stable so that
  // those keep their given order. (300, 10) then (255, 20) become two knots at 255, and the later
  // one, output 20, survives the merge below.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const WexoCurvePoint& a, const WexoCurvePoint& b) { return a.input < b.input; });
  std::vector<WexoCurvePoint> out;
  out.reserve(sorted.size());
  for (const auto& k : sorted) {
    if (!out.empty() && out.back().input == k.input)
      out.back() = k;
    else
      out.push_back(k);
  }
  return out;
}

std::vector<std::vector<std::int32_t>> curveBandNumbers(const std::vector<std::vector<WexoCurvePoint>>& bands) {
  std::vector<std::vector<std::int32_t>> out;
  out.reserve(bands.size());
  for (const auto& curve : bands) {
    std::vector<std::int32_t> numbers;
    for (const auto& k : normalizedCurveKnots(curve)) {
      // Normalised numbers lie in 0…255, so the narrowing loses nothing. Knots (0, 0) and (255,
      // 255) give 0, 0, 255, 255; an empty curve gives an empty list and keeps its place.
      numbers.push_back(static_cast<std::int32_t>(k.input));
      numbers.push_back(static_cast<std::int32_t>(k.output));
    }
    out.push_back(std::move(numbers));
  }
  return out;
}

std::array<WexoAdjLevelsBandValue, 4> paddedLevelsBands(const std::vector<WexoAdjLevelsBandValue>& bands) {
  // The braces apply the record's member defaults, so unfilled bands are 0, 128, 255, 0, 255, 100
  // and not zeros.
  std::array<WexoAdjLevelsBandValue, 4> out{};
  std::copy_n(bands.begin(), std::min<std::size_t>(bands.size(), 4), out.begin());
  return out;
}

// An empty list counts as identity, and rows or numbers beyond three are examined too.
bool isIdentityColorBalance(const std::vector<std::vector<std::int64_t>>& levels) {
  for (const auto& row : levels)
    for (std::int64_t v : row)
      if (v != 0) return false;
  return true;
}

}  // namespace brenlow
