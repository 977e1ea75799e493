#pragma once

// Which objects of a vector master Select All and the Select Same family
// take.

#include <cstdint>
#include <string_view>
#include <vector>

#include "vector-engine/scene/scene.h"

namespace skiabridge {

// Objects Select All and Select Same may take: no guides, hidden or locked
// objects, nor document furniture (title, defs, metadata, script, style).
bool wexo_is_selectable(const svgscene::Node& node);
// The matching candidates (top-level objects of the visible, unlocked
// layers) in document order; false when the criterion cannot run.
bool wexo_select_advanced(svgscene::Scene& scene, std::string_view criterion,
                          const std::vector<std::uint64_t>& current, std::vector<std::uint64_t>* out);

}  // namespace skiabridge
