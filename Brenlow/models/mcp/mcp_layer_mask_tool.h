#pragma once

// The raster tool "bq_layer_mask": adds, deletes, applies, enables,
// disables, links, unlinks and loads as a selection the mask of one layer,
// each one History step, and targets painting at the mask or the layer
// (view state, no step). Main thread.

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

nlohmann::json mcp_bq_layer_mask(skiabridge::RasterSession& model, const nlohmann::json& args);

}  // namespace brenlow
