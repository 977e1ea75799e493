/*
 * Looks up layer label colours by name or by colour value in one fixed table. Both lookups fall
 * back to the first entry, so "None" must stay at the front.
 */
#include "Brenlow/models/dialogs/WexoLayerLabelColor.h"

#include <charconv>

namespace brenlow {

const std::vector<WexoLayerLabelColor>& WexoLayerLabelColor::all() {
  static const std::vector<WexoLayerLabelColor> table = {
      {"None", ""},           {"Red", "#E03B3B"},  {"Orange", "#E06A00"}, {"Yellow", "#E0C000"},
      {"Green", "#3BA84F"},   {"Blue", "#4F80FF"}, {"Violet", "#8A4FD8"}, {"Gray", "#8E8E8E"},
  };
  return table;
}

const WexoLayerLabelColor& WexoLayerLabelColor::color(const std::string& named) {
  for (const WexoLayerLabelColor& entry : all()) {
    if (entry.name == named) return entry;
  }
  return all().front();
}

std::optional<std::uint32_t> WexoLayerLabelColor::rgb() const {
  if (hex.size() != 7 || hex[0] != '#') return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(hex.data() + 1, hex.data() + hex.size(), value, 16);
  // The parse must use up all six digits; "#12G456" stops at the G and yields no colour.
  if (ec != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
  return value;
}

const WexoLayerLabelColor& WexoLayerLabelColor::forRGB(std::optional<std::uint32_t> rgb) {
  if (rgb) {
    for (const WexoLayerLabelColor& entry : all()) {
      // The mask drops the top byte, so 0xFFE03B3B still finds Red. "None" has no colour and
      // matches no value here.
      if (entry.rgb() == (*rgb & 0xFFFFFFu)) return entry;
    }
  }
  return all().front();
}

}  // namespace brenlow
