/*
 * Orders and limits raw Levels values into a band, converts between gray point and gamma, and
 * picks input levels from a histogram. bandValue() settles black first, white from black, then
 * gamma, and derives the gray point from those three, so its steps cannot be reordered.
 */
#include "Brenlow/models/adjustments/levels_arithmetic.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/adjustments/adjustment_validation.h"

namespace brenlow {

namespace {

std::int32_t clamp_level(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

}  // namespace

std::int32_t levelsGrayFromGamma(std::int32_t black, std::int32_t white, std::int32_t gamma) {
  const double fraction = std::exp2(-static_cast<double>(gamma) / 100.0);
  const std::int64_t gray = black + static_cast<std::int64_t>(std::round(fraction * (white - black)));
  // With white at least two above black this stays strictly between them: a gamma of 9999 rounds
  // to black itself and is raised to black + 1.
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(gray, black + 1), white - 1));
}

WexoAdjLevelsBandValue WexoLevelsValues::bandValue() const {
  WexoAdjLevelsBandValue band;
  // Black stops at 253 so that white, two levels higher at least, still fits in 255.
  band.blackLevel = clamp_level(inputLow, 0, 253);
  band.whiteLevel = clamp_level(std::max<std::int64_t>(inputHigh, band.blackLevel + 2), 0, 255);
  // A NaN would pass through the clamp below and has no defined integer value, so a gamma that is
  // not finite becomes 100.
  const double hundredths = std::isfinite(gamma) ? std::round(gamma * 100.0) : 100.0;
  band.gamma = static_cast<std::int32_t>(std::clamp(hundredths, 10.0, 9999.0));
  band.grayLevel = levelsGrayFromGamma(band.blackLevel, band.whiteLevel, band.gamma);
  band.lowLevel = clamp_level(outputLow, 0, 255);
  band.highLevel = clamp_level(std::max<std::int64_t>(outputHigh, band.lowLevel), 0, 255);
  return band;
}

bool WexoLevelsValues::isIdentity() const {
  return bands.empty() ? isIdentityLevelsBands({bandValue()}) : isIdentityLevelsBands(bands);
}

std::int32_t levelsGammaFromGray(std::int32_t black, std::int32_t gray, std::int32_t white) {
  if (!(black < gray && gray < white)) return 100;
  const std::int64_t sum = static_cast<std::int64_t>(black) + white;
  // An odd sum has two middles: between 0 and 255 both 127 and 128 read as 100, where the
  // logarithm would give 101 and 99.
  if (gray == sum / 2 || gray == (sum + 1) / 2) return 100;
  const double x = static_cast<double>(gray - black) / static_cast<double>(white - black);
  if (!(x > 0 && x < 1)) return 100;
  // Inverts 2^(-gamma / 100), but whole levels lose precision: gamma 200 over 0 to 255 gives gray
  // 64, which reads back as 199.
  const double gamma = std::round(std::log(x) * 100.0 / -std::log(2.0));
  return static_cast<std::int32_t>(std::clamp(gamma, 10.0, 9999.0));
}

bool isIdentityLevelsBands(const std::vector<WexoAdjLevelsBandValue>& bands) {
  return std::all_of(bands.begin(), bands.end(), [](const WexoAdjLevelsBandValue& b) { return b == WexoAdjLevelsBandValue{}; });
}

std::optional<std::pair<std::int32_t, std::int32_t>> levelsAutoRange(const std::vector<std::uint32_t>& histogram,
                                                                     double blackClip, double whiteClip) {
  const std::vector<std::uint32_t> h = histogramBins256(histogram);
  std::uint64_t total = 0;
  for (std::uint32_t c : h) total += c;
  if (total == 0) return std::nullopt;
  // With 10000 pixels a clip of 5 is 50 pixels; the running sum must exceed that, so a clip of 0
  // stops at the first bin in use.
  const double blackCount = std::round(std::max(blackClip, 0.0) * static_cast<double>(total) / 1000.0);
  const double whiteCount = std::round(std::max(whiteClip, 0.0) * static_cast<double>(total) / 1000.0);
  std::int32_t black = -1;
  std::uint64_t sum = 0;
  for (std::int32_t v = 0; v <= 254; ++v) {
    sum += h[static_cast<std::size_t>(v)];
    if (static_cast<double>(sum) > blackCount) {
      black = v;
      break;
    }
  }
  if (black < 0 || black > 253) return std::nullopt;
  std::int32_t white = black + 1;
  sum = 0;
  // White is sought from the top down to black + 2; if no bin passes, it keeps black + 1 and the
  // check below returns none.
  for (std::int32_t v = 255; v > black + 1; --v) {
    sum += h[static_cast<std::size_t>(v)];
    if (static_cast<double>(sum) > whiteCount) {
      white = v;
      break;
    }
  }
  if (white < black + 2) return std::nullopt;
  return std::pair{black, white};
}

}  // namespace brenlow
