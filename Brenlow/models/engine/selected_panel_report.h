#pragma once

// The selection's description for the palettes and menus, read from the
// scene: the engine's record, with a multiple selection's elements taken as
// records instead of JSON written and parsed back, so that a step on 10,000
// selected elements does not spend its time describing them. The result is
// the one SVGSelectedPanel::from_json_text gives the whole record.

#include <cstdint>
#include <optional>
#include <vector>

#include "Brenlow/models/selection/SVGSelectedPanel.h"

namespace svgscene {
class Scene;
}

namespace brenlow {

// `no_texts`, when given, is set when the ids name several elements and
// none of them is a text: the paint a shape edit changes is then theirs.
std::optional<SVGSelectedPanel> selected_panel_of(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids,
                                                  bool path_edit, bool* no_texts = nullptr);

}  // namespace brenlow
