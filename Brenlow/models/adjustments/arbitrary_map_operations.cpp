/*
 * Edits 256-entry tone maps as a pencil on a square canvas would, and converts between maps,
 * canvas points and file bytes. Each edit works on a copy of the record and goes through
 * replacingMap, whose length check decides whether the caller gets a new record or none. Canvas y
 * runs opposite to the output level, so values cross between the two as 255 − y. Smoothing and the
 * pencil share smoothCount: smoothing raises it, a pencil segment sets it back to 0.
 */
#include "Brenlow/models/adjustments/arbitrary_map_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "platform/set_error.h"

namespace brenlow {

namespace {

constexpr std::size_t kMapSize = 256;

bool invalid(std::string* err) { return platform::refuse(err, description(ArbitraryMapDialogError::invalidMapData)); }

std::vector<std::uint8_t>& band_map(WexoAdjArbitraryMaps& maps, ArbitraryMapPanelBand band) {
  switch (band) {
    case ArbitraryMapPanelBand::red: return maps.red;
    case ArbitraryMapPanelBand::green: return maps.green;
    case ArbitraryMapPanelBand::blue: return maps.blue;
    case ArbitraryMapPanelBand::master: break;
  }
  return maps.master;
}

bool on_square(std::int64_t v) { return v >= 0 && v <= 255; }

}  // namespace

const std::vector<std::uint8_t>& WexoAdjArbitraryMaps::map(ArbitraryMapPanelBand band) const {
  // The cast lets this const getter share band_map's switch. The reference goes out as const and
  // points into this record, so it must not outlive it.
  return band_map(const_cast<WexoAdjArbitraryMaps&>(*this), band);
}

std::optional<WexoAdjArbitraryMaps> WexoAdjArbitraryMaps::replacingMap(const std::vector<std::uint8_t>& map,
                                                                       ArbitraryMapPanelBand band,
                                                                       std::string* err) const {
  if (map.size() != kMapSize) {
    invalid(err);
    return std::nullopt;
  }
  WexoAdjArbitraryMaps out = *this;
  band_map(out, band) = map;
  return out;
}

std::optional<WexoAdjArbitraryMaps> WexoAdjArbitraryMaps::fromFileData(const std::vector<std::uint8_t>& data,
                                                                       bool isColor, std::string* err) {
  const std::vector<std::uint8_t> maps = skiabridge::tone_arbitrary_maps_from_file_data(data, isColor);
  if (maps.size() != 4 * kMapSize) {
    invalid(err);
    return std::nullopt;
  }
  // Slice i starts at byte i × 256, so slice 1 covers 256 to 511. The slice order has to match the
  // one joined() writes, or bands would swap on a round trip.
  const auto at = [&maps](std::size_t i) { return std::vector<std::uint8_t>(maps.begin() + i * kMapSize, maps.begin() + (i + 1) * kMapSize); };
  return WexoAdjArbitraryMaps{at(0), at(1), at(2), at(3)};
}

std::vector<std::uint8_t> WexoAdjArbitraryMaps::joined() const {
  std::vector<std::uint8_t> out;
  out.reserve(4 * kMapSize);
  for (const std::vector<std::uint8_t>* m : {&master, &red, &green, &blue}) out.insert(out.end(), m->begin(), m->end());
  return out;
}

std::vector<std::uint8_t> WexoAdjArbitraryMaps::fileData() const {
  return skiabridge::tone_file_data_from_arbitrary_maps(joined());
}

std::optional<WexoArbitraryMapConfiguration> WexoArbitraryMapConfiguration::smoothed(std::string* err) const {
  // Repeated smoothing works on the already smoothed map with a growing argument: 5 the first
  // time, 10 the second, and 50 from the tenth on.
  const std::int64_t n = std::min<std::int64_t>(smoothCount + 1, 10);
  std::vector<std::uint8_t> map = maps.map(selectedBand);
  if (map.size() == kMapSize) map = skiabridge::tone_smoothed_table(map, 5 * n, 3, false);
  std::optional<WexoAdjArbitraryMaps> replaced = maps.replacingMap(map, selectedBand, err);
  if (!replaced) return std::nullopt;
  WexoArbitraryMapConfiguration out = *this;
  out.maps = std::move(*replaced);
  out.smoothCount = n;
  return out;
}

std::optional<WexoArbitraryMapConfiguration> WexoArbitraryMapConfiguration::applyingPencilSegment(
    ArbitraryMapCanvasPoint from, ArbitraryMapCanvasPoint to, std::string* err) const {
  std::vector<std::uint8_t> map = maps.map(selectedBand);
  for (const ArbitraryMapCanvasPoint& p : arbitraryMapLinePoints(from, to)) {
    // Columns off the square are skipped, while rows are clamped: y = −10 writes 255 and y = 300
    // writes 0, so a stroke above or below the square still draws.
    if (!on_square(p.x) || static_cast<std::size_t>(p.x) >= map.size()) continue;
    map[static_cast<std::size_t>(p.x)] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(255 - p.y, 0, 255));
  }
  std::optional<WexoAdjArbitraryMaps> replaced = maps.replacingMap(map, selectedBand, err);
  if (!replaced) return std::nullopt;
  WexoArbitraryMapConfiguration out = *this;
  out.maps = std::move(*replaced);
  if (on_square(to.x) && on_square(to.y)) {
    out.xLevel = to.x;
    out.yLevel = 255 - to.y;
  } else {
    out.xLevel.reset();
    out.yLevel.reset();
  }
  // previousPoint keeps its old value when the column is off the square. previousCanvasPoint takes
  // the raw position, so a segment continued from it keeps its true slope.
  if (on_square(to.x)) out.previousPoint = {to.x, std::clamp<std::int64_t>(255 - to.y, 0, 255)};
  out.previousCanvasPoint = to;
  out.smoothCount = 0;
  return out;
}

std::vector<ArbitraryMapCanvasPoint> arbitraryMapLinePoints(ArbitraryMapCanvasPoint from, ArbitraryMapCanvasPoint to) {
  if (from.x == to.x) return {to};
  const std::int64_t dx = std::llabs(to.x - from.x);
  const std::int64_t step = to.x > from.x ? 1 : -1;
  const std::int64_t dy = to.y - from.y;
  // Half the divisor, with the sign of dy, makes the truncating division round to nearest. From
  // (0, 0) to (4, 2) h is 2, and columns 1, 2 and 3 get 4/4 = 1, 6/4 = 1 and 8/4 = 2.
  const std::int64_t h = dy < 0 ? -(dx / 2) : dx / 2;
  std::vector<ArbitraryMapCanvasPoint> out;
  out.reserve(static_cast<std::size_t>(dx));
  for (std::int64_t x = from.x + step; x != to.x; x += step)
    out.push_back({x, from.y + (std::llabs(x - from.x) * dy + h) / dx});
  out.push_back(to);
  return out;
}

std::vector<ArbitraryMapCanvasPoint> arbitraryMapCanvasPoints(const std::vector<std::uint8_t>& map) {
  if (map.size() < kMapSize) return {};
  std::vector<ArbitraryMapCanvasPoint> out;
  out.reserve(kMapSize);
  for (std::size_t i = 0; i < kMapSize; ++i)
    out.push_back({static_cast<std::int64_t>(i), 255 - static_cast<std::int64_t>(map[i])});
  return out;
}

ArbitraryMapCanvasPoint arbitraryMapCanvasPoint(double x, double y, double size) {
  // A side below 1 counts as 1, which avoids dividing by zero. With side 400, x = 200 gives 127.5
  // and rounds to 128; positions outside the view are not clamped.
  const double s = std::max(size, 1.0);
  return {static_cast<std::int64_t>(std::round(x / s * 255.0)), static_cast<std::int64_t>(std::round(y / s * 255.0))};
}

ArbitraryMapReadout arbitraryMapReadout(ArbitraryMapCanvasPoint p) {
  const auto near = [](std::int64_t v) { return v >= -4 && v <= 259; };
  ArbitraryMapReadout out;
  out.inside = near(p.x) && near(p.y);
  if (on_square(p.x) && on_square(p.y)) out.point = ArbitraryMapPoint{p.x, 255 - p.y};
  return out;
}

const std::vector<ArbitraryMapRulerTick>& arbitraryMapRulerTicks() {
  static const std::vector<ArbitraryMapRulerTick> ticks = [] {
    std::vector<ArbitraryMapRulerTick> v;
    // Adding 10 before dividing by 20 rounds to the nearest level: tick 1 is 265 / 20 = 13 and
    // tick 10 is 2560 / 20 = 128.
    for (std::int64_t i = 0; i <= 20; ++i)
      v.push_back({(i * 255 + 10) / 20, i == 0 || i == 10 || i == 20 ? 5 : i % 2 == 1 ? 1 : 3});
    return v;
  }();
  return ticks;
}

}  // namespace brenlow
