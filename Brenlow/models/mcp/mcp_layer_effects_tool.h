#pragma once

// The raster tool "bq_layer_effects": reads (get) and changes (set) the
// flat effect dictionary of one layer, and copies, pastes and clears layer
// styles through the application's Layer Style clipboard, the one of the
// Layer menu. set, paste and clear are one History step each. Main thread.

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

nlohmann::json mcp_bq_layer_effects(skiabridge::RasterSession& model, const nlohmann::json& args);

}  // namespace brenlow
