#pragma once

// "bq_layers": the layer stack of a window's document — list, new layers
// and groups, copies, order, properties, merges, the Background, layers
// from the selection, pattern fill layers, rasterizing and selecting.
// Every change is one History step. Main thread.

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_tool_common.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

nlohmann::json mcp_layers_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                               const WexoMCPWindow& window);

}  // namespace brenlow
