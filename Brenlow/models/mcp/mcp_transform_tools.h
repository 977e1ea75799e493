#pragma once

// "bq_transform": a layer's (or its mask's) quarter turns and flips, the
// free transform from one box to another, scaling into a box, moves by an
// offset, and the corner effects of the active pixel layer. One History
// step each. Main thread.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_tool_common.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// A successful `result` with "layer_id" and, while the layer is there, its
// "bounds"; any other result unchanged.
nlohmann::json mcp_transform_result(nlohmann::json result, std::uint64_t layer_id,
                                    const skiabridge::RasterSession& model);

nlohmann::json mcp_transform_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                  const WexoMCPWindow& window);

}  // namespace brenlow
