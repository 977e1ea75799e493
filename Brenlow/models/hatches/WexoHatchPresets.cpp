/*
 * Holds the table of figures and resolves a motif's preset id to the name shown for it.
 */
#include "Brenlow/models/hatches/WexoHatchPresets.h"

#include "Brenlow/models/patterns/WexoPatternFills.h"

namespace brenlow::WexoHatchPresets {

const std::vector<Preset>& all() {
  static const std::vector<Preset> table = {
      {"dots", "Dots"},
      {"stripes-h", "Stripes (horizontal)"},
      {"stripes", "Stripes (vertical)"},
      {"stripes-d", "Stripes (diagonal)"},
      {"checker", "Checker"},
      {"grid", "Grid"},
      {"crosshatch", "Crosshatch"},
  };
  return table;
}

std::string label(std::string_view preset_id) {
  // An unknown "pf:" id falls through to the figures and finally returns whole, prefix included,
  // so a non-empty id always gets some text.
  if (preset_id.substr(0, 3) == "pf:") {
    const auto& presets = WexoPatternFills::byId();
    if (const auto it = presets.find(preset_id.substr(3)); it != presets.end()) return it->second->label;
  }
  for (const Preset& p : all()) {
    if (p.type == preset_id) return p.label;
  }
  return std::string(preset_id);
}

}  // namespace brenlow::WexoHatchPresets
