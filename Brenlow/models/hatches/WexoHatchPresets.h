#pragma once

// The seven classic hatch figures and the names motifs are shown by.

#include <string>
#include <string_view>
#include <vector>

namespace brenlow::WexoHatchPresets {

struct Preset {
  std::string type;  // the figure id the tile generator draws
  std::string label;
};

const std::vector<Preset>& all();
// A "pf:" key's pattern preset label, else a figure's label, else the id.
std::string label(std::string_view preset_id);

}  // namespace brenlow::WexoHatchPresets
