/*
 * Supplies the starting values of the adjustment dialogs: channel titles, identity maps and
 * default configurations. The title lists, maps and default record are function-local statics,
 * built on the first call and returned by const reference, so a caller copies one before editing
 * it. The Levels configurations all pass through one helper that sizes the bands from the title
 * list, which keeps titles and bands equally long.
 */
#include "Brenlow/models/adjustments/adjustment_records.h"

#include <algorithm>

namespace brenlow {

std::string_view title(ColorBalanceAdjustmentBand band) {
  switch (band) {
    case ColorBalanceAdjustmentBand::shadows: return "Shadows";
    case ColorBalanceAdjustmentBand::midtones: return "Midtones";
    case ColorBalanceAdjustmentBand::highlights: return "Highlights";
  }
  return "";
}

const WexoHueSaturationConfiguration& WexoHueSaturationConfiguration::defaultConfiguration() {
  static const WexoHueSaturationConfiguration configuration;
  return configuration;
}

// Colorize counts as a change even with every shift at zero; an empty `rangeValues` counts as
// unchanged.
bool WexoHueSaturationValues::isIdentity() const {
  if (colorize || hue != 0 || saturation != 0 || lightness != 0) return false;
  for (const auto& entry : rangeValues)
    for (std::int64_t v : entry)
      if (v != 0) return false;
  return true;
}

const std::array<std::uint8_t, 256>& identityToneMap() {
  static const std::array<std::uint8_t, 256> map = [] {
    std::array<std::uint8_t, 256> m{};
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (int i = 0; i < 256; ++i) m[i] = static_cast<std::uint8_t>(i);
    return m;
  }();
  return map;
}

const WexoAdjArbitraryMaps& WexoAdjArbitraryMaps::identity() {
  static const WexoAdjArbitraryMaps maps = [] {
    // Copies all 256 entries, so each of the four maps has the length `validate` demands.
    std::vector<std::uint8_t> map(identityToneMap().begin(), identityToneMap().end());
    return WexoAdjArbitraryMaps{map, map, map, map};
  }();
  return maps;
}

const std::vector<std::string>& channelTitlesRGB() {
  static const std::vector<std::string> titles{"RGB", "Red", "Green", "Blue"};
  return titles;
}

const std::vector<std::string>& channelTitlesCMYK() {
  static const std::vector<std::string> titles{"CMYK", "Cyan", "Magenta", "Yellow", "Black"};
  return titles;
}

const std::vector<std::string>& channelTitlesLab() {
  static const std::vector<std::string> titles{"Lightness", "a", "b"};
  return titles;
}

const std::vector<std::string>& channelTitlesGray() {
  static const std::vector<std::string> titles{"Gray"};
  return titles;
}

const std::vector<std::string>& histogramChannelTitlesRGB() {
  static const std::vector<std::string> titles{"Gray", "Red", "Green", "Blue"};
  return titles;
}

namespace {

WexoLevelsConfiguration levels_for(std::vector<std::string> titles) {
  WexoLevelsConfiguration configuration;
  configuration.bands.assign(titles.size(), WexoAdjLevelsBandValue{});
  // -1 stands for no selection, since index 0 would lie outside an empty band list.
  configuration.selectedBand = titles.empty() ? -1 : 0;
  configuration.showsColorBands = titles.size() > 1;
  // The move comes after the last read of `titles`; moved earlier, the band count and colour flag
  // would be taken from an emptied list.
  configuration.channelTitles = std::move(titles);
  configuration.title = "Levels";
  return configuration;
}

}  // namespace

WexoLevelsConfiguration channelBandsGray() { return levels_for(channelTitlesGray()); }
WexoLevelsConfiguration channelBandsRGB() { return levels_for(channelTitlesRGB()); }
WexoLevelsConfiguration channelBandsCMYK() { return levels_for(channelTitlesCMYK()); }
WexoLevelsConfiguration channelBandsLab() { return levels_for(channelTitlesLab()); }

WexoLevelsConfiguration channelBandsMultichannel(std::int64_t count) {
  std::int64_t n = std::max<std::int64_t>(count, 1);
  std::vector<std::string> titles;
  // Only the reservation is capped at 4096; the loop still adds all n titles. A count of 0 gives
  // one band, "Channel 1".
  titles.reserve(static_cast<std::size_t>(std::min<std::int64_t>(n, 4096)));
  for (std::int64_t i = 1; i <= n; ++i) titles.push_back("Channel " + std::to_string(i));
  return levels_for(std::move(titles));
}

std::vector<WexoLevelsBand> levelsBands(const std::vector<std::string>& channelTitles) {
  std::vector<WexoLevelsBand> bands;
  bands.reserve(channelTitles.size());
  for (std::size_t i = 0; i < channelTitles.size(); ++i)
    bands.push_back({static_cast<std::int64_t>(i), channelTitles[i]});
  return bands;
}

}  // namespace brenlow
