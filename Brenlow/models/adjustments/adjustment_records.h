#pragma once

// The parameter records of the raster adjustments as the interface layer
// passes them: a dialog opens with a configuration and hands a values record
// to its preview and apply callbacks. Plain values: copies copy their lists
// and nothing refers to a document. Levels are whole numbers meant for 0…255.
// Checks and normalisers are in adjustment_validation.h.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

struct WexoCurvePoint {
  std::int64_t input = 0;
  std::int64_t output = 0;
  bool operator==(const WexoCurvePoint&) const = default;
};

// One band of Levels; `gamma` in hundredths (100 is 1.00).
struct WexoAdjLevelsBandValue {
  std::int32_t blackLevel = 0;
  std::int32_t grayLevel = 128;
  std::int32_t whiteLevel = 255;
  std::int32_t lowLevel = 0;
  std::int32_t highLevel = 255;
  std::int32_t gamma = 100;
  bool operator==(const WexoAdjLevelsBandValue&) const = default;
};

// One histogram per band, in the order of the channel titles shown with it.
struct WexoAdjHistogramSet {
  std::vector<std::vector<std::uint32_t>> bands;
  bool operator==(const WexoAdjHistogramSet&) const = default;
};

// An entry of a band picker: the channel's position and its title.
struct WexoLevelsBand {
  std::int64_t index = 0;
  std::string title;
  bool operator==(const WexoLevelsBand&) const = default;
};

struct WexoLevelsConfiguration {
  static constexpr std::string_view identifier = "levels";
  std::vector<std::string> channelTitles;
  std::vector<WexoAdjLevelsBandValue> bands;
  std::int64_t selectedBand = 0;
  bool showsColorBands = false;
  std::string title;
  bool operator==(const WexoLevelsConfiguration&) const = default;
};

struct WexoLevelsValues {
  std::int64_t inputLow = 0;
  std::int64_t inputHigh = 255;
  double gamma = 1.0;
  std::int64_t outputLow = 0;
  std::int64_t outputHigh = 255;
  // Raster-model channel: the band's index minus one (−1 is the first band).
  std::int64_t channel = -1;
  // Empty: the five fields above describe the adjustment as one band.
  std::vector<WexoAdjLevelsBandValue> bands;
  bool operator==(const WexoLevelsValues&) const = default;

  bool validate(std::string* err = nullptr) const;
  // The five single-band fields as one band (levels_arithmetic.cpp).
  WexoAdjLevelsBandValue bandValue() const;
  // Every band (or the single band) is the default one.
  bool isIdentity() const;
};

struct WexoBrightnessContrastConfiguration {
  static constexpr std::string_view identifier = "brightness-contrast";
  std::int64_t mean = -1;
  std::int64_t brightnessLevel = 0;
  std::int64_t contrastLevel = 0;
  std::int64_t range = 100;
  std::vector<std::string> channelTitles;
  std::string title = "Brightness/Contrast";
  bool operator==(const WexoBrightnessContrastConfiguration&) const = default;

  bool validate(std::string* err = nullptr) const;
};

struct WexoBrightnessContrastValues {
  std::int64_t brightness = 0;
  std::int64_t contrast = 0;
  std::int64_t mean = -1;
  std::int64_t channel = 0;
  bool operator==(const WexoBrightnessContrastValues&) const = default;
};

enum class ColorBalanceAdjustmentBand { shadows, midtones, highlights };
inline constexpr std::array<ColorBalanceAdjustmentBand, 3> kColorBalanceAdjustmentBands = {
    ColorBalanceAdjustmentBand::shadows, ColorBalanceAdjustmentBand::midtones, ColorBalanceAdjustmentBand::highlights};
std::string_view title(ColorBalanceAdjustmentBand band);

// `levels`: three rows (shadows, midtones, highlights) of Cyan–Red,
// Magenta–Green and Yellow–Blue, each −range…range.
struct WexoColorBalanceConfiguration {
  static constexpr std::string_view identifier = "color-balance";
  std::vector<std::vector<std::int64_t>> levels;
  ColorBalanceAdjustmentBand selectedBand = ColorBalanceAdjustmentBand::midtones;
  std::int64_t range = 100;
  bool preserveLuminosity = true;
  std::string title;
  bool operator==(const WexoColorBalanceConfiguration&) const = default;

  bool validate(std::string* err = nullptr) const;
};

struct WexoColorBalanceValues {
  std::vector<std::vector<std::int64_t>> levels;
  bool preserveLuminosity = true;
  bool operator==(const WexoColorBalanceValues&) const = default;
};

// `rangeValues`: six colour ranges of hue, saturation and lightness shifts.
struct WexoHueSaturationConfiguration {
  static constexpr std::string_view identifier = "hue-saturation";
  std::int64_t hue = 0;
  std::int64_t saturation = 0;
  std::int64_t lightness = 0;
  std::int64_t range = 100;
  bool colorize = false;
  std::string title = "Hue/Saturation";
  std::vector<std::vector<std::int64_t>> rangeValues = std::vector<std::vector<std::int64_t>>(6, {0, 0, 0});
  bool operator==(const WexoHueSaturationConfiguration&) const = default;

  static const WexoHueSaturationConfiguration& defaultConfiguration();
  bool validate(std::string* err = nullptr) const;
};

struct WexoHueSaturationValues {
  std::int64_t hue = 0;
  std::int64_t saturation = 0;
  std::int64_t lightness = 0;
  bool colorize = false;
  std::vector<std::vector<std::int64_t>> rangeValues;
  bool operator==(const WexoHueSaturationValues&) const = default;

  bool isIdentity() const;
};

struct WexoThresholdConfiguration {
  static constexpr std::string_view identifier = "threshold";
  // A level is accepted only while this has at least 256 bins.
  std::vector<std::uint32_t> histogram;
  std::int64_t thresholdLevel = 128;
  std::string title;
  bool operator==(const WexoThresholdConfiguration&) const = default;
};

struct WexoThresholdValues {
  std::int64_t level = 128;
  bool operator==(const WexoThresholdValues&) const = default;
};

struct WexoPosterizeConfiguration {
  static constexpr std::string_view identifier = "posterize";
  std::int64_t levels = 4;
  std::string title;
  bool operator==(const WexoPosterizeConfiguration&) const = default;
};

struct WexoPosterizeValues {
  std::int64_t levels = 4;
  bool operator==(const WexoPosterizeValues&) const = default;
};

enum class ArbitraryMapPanelBand { master, red, green, blue };

// Four tone maps; a valid map holds 256 entries, entry i the output for input i.
struct WexoAdjArbitraryMaps {
  std::vector<std::uint8_t> master;
  std::vector<std::uint8_t> red;
  std::vector<std::uint8_t> green;
  std::vector<std::uint8_t> blue;
  bool operator==(const WexoAdjArbitraryMaps&) const = default;

  static const WexoAdjArbitraryMaps& identity();
  bool validate(std::string* err = nullptr) const;

  // The operations below live in arbitrary_map_operations.cpp. Each result
  // is a new value; none (with the invalid-map sentence) leaves this as it was.
  const std::vector<std::uint8_t>& map(ArbitraryMapPanelBand band) const;
  // None unless `map` holds 256 entries.
  std::optional<WexoAdjArbitraryMaps> replacingMap(const std::vector<std::uint8_t>& map,
                                                   ArbitraryMapPanelBand band, std::string* err = nullptr) const;
  // A map file as the raster model reads it (256, 768 or 1,024 bytes);
  // without colour bands every map is folded into the master.
  static std::optional<WexoAdjArbitraryMaps> fromFileData(const std::vector<std::uint8_t>& data, bool isColor,
                                                          std::string* err = nullptr);
  // The shortest file that holds the maps: 256, 768 or 1,024 bytes.
  std::vector<std::uint8_t> fileData() const;
  // Master, red, green and blue back to back: the 1,024 bytes the facade takes.
  std::vector<std::uint8_t> joined() const;
};

struct ArbitraryMapPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const ArbitraryMapPoint&) const = default;
};

// On the map's drawing square, y growing downwards (y = 255 − output).
struct ArbitraryMapCanvasPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const ArbitraryMapCanvasPoint&) const = default;
};

struct ArbitraryMapRulerTick {
  std::int64_t level = 0;
  std::int64_t length = 0;
  bool operator==(const ArbitraryMapRulerTick&) const = default;
};

struct WexoArbitraryMapConfiguration {
  static constexpr std::string_view identifier = "arbitrary-map";
  WexoAdjArbitraryMaps maps;
  ArbitraryMapPanelBand selectedBand = ArbitraryMapPanelBand::master;
  bool showsColorBands = false;
  // Readouts under the pencil; absent outside the map.
  std::optional<std::int64_t> xLevel;
  std::optional<std::int64_t> yLevel;
  ArbitraryMapPoint previousPoint;
  ArbitraryMapCanvasPoint previousCanvasPoint;
  // Smooth steps since the last pencil stroke, 0…10.
  std::int64_t smoothCount = 0;
  std::string title;
  bool operator==(const WexoArbitraryMapConfiguration&) const = default;

  // Smooth: radius 5 × min(smoothCount + 1, 10), three passes, ends not
  // wrapped, on the selected band's map.
  std::optional<WexoArbitraryMapConfiguration> smoothed(std::string* err = nullptr) const;
  // One pencil segment into the selected map, with the readout and the last
  // points it leaves; smoothCount back to 0.
  std::optional<WexoArbitraryMapConfiguration> applyingPencilSegment(ArbitraryMapCanvasPoint from,
                                                                     ArbitraryMapCanvasPoint to,
                                                                     std::string* err = nullptr) const;
};

struct WexoArbitraryMapValues {
  WexoAdjArbitraryMaps maps;
  bool operator==(const WexoArbitraryMapValues&) const = default;
};

struct WexoEqualizeConfiguration {
  static constexpr std::string_view identifier = "equalize-map";
  // On: "Entire Image Based on Area"; off: "Selected Area Only".
  bool applyWholeImage = false;
  std::string title;
  bool operator==(const WexoEqualizeConfiguration&) const = default;
};

struct WexoEqualizeValues {
  bool applyWholeImage = false;
  bool operator==(const WexoEqualizeValues&) const = default;
};

struct WexoHistogramConfiguration {
  std::string documentTitle = "Untitled";
  std::vector<std::string> channelTitles;
  WexoAdjHistogramSet histograms;
  bool showsBandControls = false;
  std::string title = "Histogram";
  bool operator==(const WexoHistogramConfiguration&) const = default;
};

struct WexoCurvesConfiguration {
  static constexpr std::string_view identifier = "curves";
  std::vector<std::string> channelTitles;
  // One curve per channel title, composite first.
  std::vector<std::vector<WexoCurvePoint>> bands;
  std::int64_t selectedBand = 0;
  WexoAdjHistogramSet histograms;
  bool showsColorBands = false;
  std::string title;
  bool operator==(const WexoCurvesConfiguration&) const = default;
};

struct WexoCurvesValues {
  std::vector<std::vector<WexoCurvePoint>> bands;
  std::int64_t selectedBand = 0;
  bool operator==(const WexoCurvesValues&) const = default;

  bool validate(std::string* err = nullptr) const;
};

// Shared channel titles, made once.
const std::vector<std::string>& channelTitlesRGB();
const std::vector<std::string>& channelTitlesCMYK();
const std::vector<std::string>& channelTitlesLab();
const std::vector<std::string>& channelTitlesGray();
// The RGB titles where histograms are titled: the first is "Gray".
const std::vector<std::string>& histogramChannelTitlesRGB();

// input level i → output level i.
const std::array<std::uint8_t, 256>& identityToneMap();

// Levels configurations by document mode; Bitmap and Indexed have none.
WexoLevelsConfiguration channelBandsGray();
WexoLevelsConfiguration channelBandsRGB();
WexoLevelsConfiguration channelBandsCMYK();
WexoLevelsConfiguration channelBandsLab();
// "Channel 1" … "Channel n", n at least 1.
WexoLevelsConfiguration channelBandsMultichannel(std::int64_t count);

std::vector<WexoLevelsBand> levelsBands(const std::vector<std::string>& channelTitles);

}  // namespace brenlow

template <>
struct std::hash<brenlow::WexoCurvePoint> {
  std::size_t operator()(const brenlow::WexoCurvePoint& p) const noexcept {
    std::size_t h = std::hash<std::int64_t>{}(p.input);
    return h ^ (std::hash<std::int64_t>{}(p.output) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};

template <>
struct std::hash<brenlow::WexoLevelsBand> {
  std::size_t operator()(const brenlow::WexoLevelsBand& b) const noexcept {
    std::size_t h = std::hash<std::int64_t>{}(b.index);
    return h ^ (std::hash<std::string>{}(b.title) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};
