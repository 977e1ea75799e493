/*
 * Turns the gradient source and its JSON text into a list of colour stops ready to draw. The
 * palette reader answers with an empty list for unusable input, and the public query takes that as
 * the signal to build a two-stop ramp from the active document. The JSON is parsed again on each
 * query and nothing is cached.
 */
#include "Brenlow/models/controls/WexoGradientRampChip.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Brenlow/models/palettes/active_document.h"

namespace brenlow {

namespace {

WexoRgb rgb24(std::uint32_t v) {
  return {static_cast<double>((v >> 16) & 0xFF) / 255, static_cast<double>((v >> 8) & 0xFF) / 255,
          static_cast<double>(v & 0xFF) / 255};
}

}  // namespace

std::vector<WexoRampStop> WexoGradientRampChip::palette_stops() const {
  // Exceptions are switched off, so malformed text comes back as a discarded value.
  nlohmann::json parsed = nlohmann::json::parse(stops_json_, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array() || parsed.size() < 2) return {};
  // One element that is not an object rejects the whole list, whereas an object lacking a numeric
  // offset or a string colour is merely skipped below.
  for (const auto& element : parsed)
    if (!element.is_object()) return {};
  std::vector<WexoRampStop> stops;
  for (const auto& element : parsed) {
    auto offset = element.find("offset");
    auto colour = element.find("color");
    if (offset == element.end() || !offset->is_number() || colour == element.end() || !colour->is_string()) continue;
    auto opacity = element.find("opacity");
    const double o = opacity != element.end() && opacity->is_number() ? opacity->get<double>() : 1.0;
    WexoRampStop stop;
    stop.location = std::clamp(offset->get<double>(), 0.0, 1.0);
    stop.colour = rgbFromHex(colour->get_ref<const std::string&>());
    stop.opacity = std::clamp(o, 0.0, 1.0);
    stops.push_back(stop);
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const WexoRampStop& a, const WexoRampStop& b) { return a.location < b.location; });
  // Counted again because skipping may have left fewer than two.
  if (stops.size() < 2) return {};
  return stops;
}

std::vector<WexoRampStop> WexoGradientRampChip::stops() const {
  if (source_ == WexoGradientSource::palette) {
    std::vector<WexoRampStop> stops = palette_stops();
    if (!stops.empty()) return stops;
  }
  std::uint32_t from = 0x000000, to = 0xFFFFFF;
  if (std::optional<WexoActiveDocumentFacts> doc = active_document_facts()) {
    from = hex_to_rgb_default_black(doc->fillHex);
    to = hex_to_rgb_default_white(doc->strokeHex);
  }
  return {{0, rgb24(from), 1}, {1, rgb24(to), 1}};
}

std::string_view WexoGradientRampChip::helpTip() const {
  if (source_ == WexoGradientSource::palette)
    return "The ramp the Gradient tool paints \u2014 the Gradient palette's current gradient.";
  return "The ramp the Gradient tool paints \u2014 foreground to background.";
}

}  // namespace brenlow
