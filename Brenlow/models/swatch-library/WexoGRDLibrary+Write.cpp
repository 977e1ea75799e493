/*
 * Writes gradients as a version 5 GRD library and samples their stops at a location. write() lays
 * down the file header and the list, and leaves the body of a gradient to appendGradient. Item
 * counts go out before the items, so adding or removing an item means changing the count above it.
 * For sampling, mergedStops sorts copies of both stop lists and asks colorAt and opacityAt at each
 * distinct location; those two expect lists already in ascending order.
 */
#include <algorithm>
#include <cmath>

#include "Brenlow/models/swatch-library/WexoGRDLibrary.h"
#include "Brenlow/models/swatch-library/WexoPSWriter.h"

namespace brenlow::WexoGRDLibrary {

namespace {

// Non-finite values never come from the palette; they are written as 0.
double writeUnit(double x) { return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0; }

// Turns a fraction into a whole number of file units: 0.5 with full 4096 gives 2048, and with full
// 100 it gives 50. Values outside 0 to 1 are clamped first, so the cast stays in range.
std::uint32_t scaled(double unit, double full) {
  const double v = std::round(writeUnit(unit) * full);
  return v > 0 ? static_cast<std::uint32_t>(v) : 0;
}

void appendLong(WexoPSWriter& w, std::string_view key, std::uint32_t v) {
  w.appendKey(key);
  w.appendFourCC("long");
  w.appendU32(v);
}

void appendDoubleItem(WexoPSWriter& w, std::string_view key, double v) {
  w.appendKey(key);
  w.appendFourCC("doub");
  w.appendDouble(v);
}

// An enumerated item is its key, the marker, then the enumeration's type and value, both written
// as keys.
void appendEnum(WexoPSWriter& w, std::string_view key, std::string_view type, std::string_view value) {
  w.appendKey(key);
  w.appendFourCC("enum");
  w.appendKey(type);
  w.appendKey(value);
}

void appendText(WexoPSWriter& w, std::string_view key, std::string_view text) {
  w.appendKey(key);
  w.appendFourCC("TEXT");
  w.appendUnicodeString(text);
}

// Writes two items, which the stop counts 4 and 3 in appendGradient include. The scales are those
// version5Stop divides by when reading.
void appendPlace(WexoPSWriter& w, const WexoGRDStop& stop) {
  appendLong(w, "Lctn", scaled(stop.location, 4096));
  appendLong(w, "Mdpn", scaled(stop.midpoint, 100));
}

double writeComponent(int c) { return std::clamp(c, 0, 255); }

// The blend factor at t of a gap whose left stop has midpoint m.
double midpointBlend(double t, double m) {
  // Keeping m away from 0 and 1 prevents a division by zero in either half. A non-finite midpoint
  // counts as 0.5, which makes the blend linear.
  m = std::clamp(std::isfinite(m) ? m : 0.5, 0.001, 0.999);
  // Two straight lines meet at (m, 0.5). With m = 0.25, t = 0.25 gives 0.5 and t = 0.625 gives
  // 0.75.
  return t <= m ? 0.5 * t / m : 0.5 + 0.5 * (t - m) / (1 - m);
}

WexoPresetRGB stopColor(const WexoGRDStop& s, WexoPresetRGB foreground, WexoPresetRGB background) {
  // Foreground wins if both flags are set, the same order in which appendGradient chooses the stop
  // type.
  if (s.usesForeground) return foreground;
  if (s.usesBackground) return background;
  return s.color;
}

double opacityAt(const std::vector<WexoGRDStop>& stops, double x) {
  // A gradient without opacity stops is fully opaque.
  if (stops.empty()) return 1;
  if (x <= stops.front().location) return stops.front().opacity;
  if (stops.size() == 1 || x >= stops.back().location) return stops.back().opacity;
  for (std::size_t k = 0; k + 1 < stops.size(); ++k) {
    const auto& a = stops[k];
    const auto& b = stops[k + 1];
    // Where two inner stops share a location, the gap that ends there matches first with a blend
    // of 1, so the first stop of the pair decides.
    if (a.location <= x && x <= b.location) {
      const double gap = b.location - a.location;
      const double f = gap > 0 ? midpointBlend((x - a.location) / gap, a.midpoint) : 0;
      return a.opacity + (b.opacity - a.opacity) * f;
    }
  }
  return stops.back().opacity;
}

std::vector<WexoGRDStop> sortedByLocation(std::vector<WexoGRDStop> stops) {
  // Has to be stable: two stops at one location form a hard edge, and swapping them would swap its
  // sides.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const WexoGRDStop& a, const WexoGRDStop& b) { return a.location < b.location; });
  return stops;
}

}  // namespace

std::vector<std::uint8_t> write(const std::vector<WexoGRDGradient>& gradients) {
  // The signature and the version, 5, fill the first six bytes. read() checks them, and
  // readVersion5 starts its search right behind them.
  std::vector<std::uint8_t> bytes = {'8', 'B', 'G', 'R', 0, 5, 0, 0, 0, 16};
  WexoPSWriter w;
  w.appendDescriptorHeader("Grdn", 1);
  w.appendKey("Grds");
  w.appendFourCC("VlLs");
  w.appendU32(gradients.size());
  bytes.insert(bytes.end(), w.bytes().begin(), w.bytes().end());
  for (const auto& g : gradients) {
    WexoPSWriter entry;
    entry.appendFourCC("Objc");
    entry.appendUnicodeString(g.name);
    entry.appendKey("Grdn");
    // Two items: the name, and Grad, whose value is what appendGradient writes.
    entry.appendU32(2);
    appendText(entry, "Nm  ", g.name);
    entry.appendKey("Grad");
    // The entry must be flushed first, since appendGradient adds straight to bytes and its output
    // has to follow the Grad key.
    bytes.insert(bytes.end(), entry.bytes().begin(), entry.bytes().end());
    appendGradient(bytes, g);
  }
  return bytes;
}

void appendGradient(std::vector<std::uint8_t>& bytes, const WexoGRDGradient& g) {
  WexoPSWriter w;
  w.appendFourCC("Objc");
  w.appendUnicodeString(g.name);
  w.appendKey("Grdn");
  // Five items follow: Nm, GrdF, Intr, Clrs and Trns.
  w.appendU32(5);
  appendText(w, "Nm  ", g.name);
  appendEnum(w, "GrdF", "GrdF", "CstS");
  appendDoubleItem(w, "Intr", 4096);
  w.appendKey("Clrs");
  w.appendFourCC("VlLs");
  w.appendU32(g.colorStops.size());
  for (const auto& stop : g.colorStops) {
    w.appendFourCC("Objc");
    w.appendDescriptorHeader("Clrt", 4);
    w.appendKey("Clr ");
    w.appendFourCC("Objc");
    w.appendDescriptorHeader("RGBC", 3);
    appendDoubleItem(w, "Rd  ", writeComponent(stop.color.r));
    appendDoubleItem(w, "Grn ", writeComponent(stop.color.g));
    appendDoubleItem(w, "Bl  ", writeComponent(stop.color.b));
    // The stop's own colour is written above even when the type says foreground or background.
    appendEnum(w, "Type", "Clry", stop.usesForeground ? "FrgC" : stop.usesBackground ? "BckC" : "UsrS");
    appendPlace(w, stop);
  }
  w.appendKey("Trns");
  w.appendFourCC("VlLs");
  w.appendU32(g.opacityStops.size());
  for (const auto& stop : g.opacityStops) {
    w.appendFourCC("Objc");
    w.appendDescriptorHeader("TrnS", 3);
    w.appendKey("Opct");
    w.appendFourCC("UntF");
    w.appendFourCC("#Prc");
    // Opacity is a percentage as a double, so unlike location and midpoint it is not rounded.
    w.appendDouble(writeUnit(stop.opacity) * 100);
    appendPlace(w, stop);
  }
  bytes.insert(bytes.end(), w.bytes().begin(), w.bytes().end());
}

WexoPresetRGB colorAt(const std::vector<WexoGRDStop>& stops, double x, WexoPresetRGB foreground,
                      WexoPresetRGB background) {
  if (stops.empty()) return {};
  if (x <= stops.front().location) return stopColor(stops.front(), foreground, background);
  if (x >= stops.back().location) return stopColor(stops.back(), foreground, background);
  for (std::size_t k = 0; k + 1 < stops.size(); ++k) {
    const auto& a = stops[k];
    const auto& b = stops[k + 1];
    // A NaN x matches no gap and ends at the last stop below the loop.
    if (!(a.location <= x && x <= b.location)) continue;
    const WexoPresetRGB left = stopColor(a, foreground, background);
    const double gap = b.location - a.location;
    if (!(gap > 0)) return left;
    const WexoPresetRGB right = stopColor(b, foreground, background);
    const double f = midpointBlend((x - a.location) / gap, a.midpoint);
    // Rounds to the nearest whole component: from 0 to 255 at f = 0.5 gives 127.5, stored as 128.
    auto mix = [f](int l, int r) { return std::clamp(static_cast<int>(std::round((r - l) * f + l)), 0, 255); };
    return {mix(left.r, right.r), mix(left.g, right.g), mix(left.b, right.b)};
  }
  return stopColor(stops.back(), foreground, background);
}

std::vector<WexoGRDMergedStop> mergedStops(const std::vector<WexoGRDStop>& colorStops,
                                           const std::vector<WexoGRDStop>& opacityStops, WexoPresetRGB foreground,
                                           WexoPresetRGB background) {
  if (colorStops.empty()) return {};
  const auto colors = sortedByLocation(colorStops);
  const auto opacities = sortedByLocation(opacityStops);
  std::vector<double> locations;
  for (const auto& s : colors) locations.push_back(s.location);
  for (const auto& s : opacities) locations.push_back(s.location);
  std::sort(locations.begin(), locations.end());
  // unique() removes neighbours only, so it needs the sort above. Colour stops at 0 and 1 with
  // opacity stops at 0, 0.5 and 1 leave three locations.
  locations.erase(std::unique(locations.begin(), locations.end()), locations.end());
  std::vector<WexoGRDMergedStop> out;
  out.reserve(locations.size());
  for (double x : locations) out.push_back({x, colorAt(colors, x, foreground, background), opacityAt(opacities, x)});
  return out;
}

}  // namespace brenlow::WexoGRDLibrary
