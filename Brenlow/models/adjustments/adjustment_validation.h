#pragma once

// The checks that decide whether an adjustment record may be previewed or
// applied, the sentence each failure shows, and the normalisers that bring
// records into the shapes the raster model takes. Pure functions. The checks
// themselves are the `validate` members of the records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"

namespace brenlow {

enum class LevelsDialogValidationError { invalidBandCount, invalidLevels };
enum class CurvesDialogValidationError { invalidBandCount, invalidKnots };
enum class BrightnessContrastDialogValidationError { invalidLevels };
enum class ColorBalanceDialogValidationError { invalidLevels };
enum class HueSaturationDialogValidationError { invalidLevels };
enum class ThresholdDialogValidationError { invalidLevel };
enum class PosterizeDialogValidationError { invalidLevels };
enum class ArbitraryMapDialogError { invalidMapData };

// The sentence the dialog shows for each failure.
std::string_view description(LevelsDialogValidationError error);
std::string_view description(CurvesDialogValidationError error);
std::string_view description(BrightnessContrastDialogValidationError error);
std::string_view description(ColorBalanceDialogValidationError error);
std::string_view description(HueSaturationDialogValidationError error);
std::string_view description(ThresholdDialogValidationError error);
std::string_view description(PosterizeDialogValidationError error);
std::string_view description(ArbitraryMapDialogError error);

// Levels bands as a Levels dialog or palette edits them.
std::optional<LevelsDialogValidationError> levelsBandsError(const std::vector<WexoAdjLevelsBandValue>& bands);
std::optional<CurvesDialogValidationError> curvesBandsError(const std::vector<std::vector<WexoCurvePoint>>& bands);

// Threshold and Posterize check the typed text: 1…255 with a histogram of
// at least 256 bins, and 2…255.
bool validateThresholdText(std::string_view text, const WexoThresholdConfiguration& configuration,
                           std::int64_t* level, std::string* err = nullptr);
bool validatePosterizeText(std::string_view text, std::int64_t* levels, std::string* err = nullptr);

// A whole number typed in a field: spaces (U+0020 only) at the ends dropped,
// nothing left reads 0, digits only, below 32768.
std::optional<std::int64_t> parseWholeNumberText(std::string_view text);

// Exactly 256 counts: cut or padded with zeros.
std::vector<std::uint32_t> histogramBins256(const std::vector<std::uint32_t>& bins);
// Every histogram at 256 bins; none gives one of zeros.
std::vector<std::vector<std::uint32_t>> normalizedHistogramBins(const std::vector<std::vector<std::uint32_t>>& bands);
// Exactly six ranges of three numbers, padded with zeros, not clamped.
std::vector<std::vector<std::int64_t>> normalizedHueSaturationRanges(const std::vector<std::vector<std::int64_t>>& ranges);
// Nine numbers row after row, each clamped to −100…100, missing ones 0.
std::array<std::int32_t, 9> normalizedColorBalanceLevels(const std::vector<std::vector<std::int64_t>>& levels);
// Clamped to 0…255, sorted by input; of knots sharing an input the last given wins.
std::vector<WexoCurvePoint> normalizedCurveKnots(const std::vector<WexoCurvePoint>& knots);
// Per curve: input then output of each normalised knot.
std::vector<std::vector<std::int32_t>> curveBandNumbers(const std::vector<std::vector<WexoCurvePoint>>& bands);
// Exactly four bands: the first four given over default ones.
std::array<WexoAdjLevelsBandValue, 4> paddedLevelsBands(const std::vector<WexoAdjLevelsBandValue>& bands);
bool isIdentityColorBalance(const std::vector<std::vector<std::int64_t>>& levels);

}  // namespace brenlow
