#pragma once

// "bq_adjust" (the thirteen colour and tone adjustments, by "op") and
// "bq_filter" (one filter of the catalogue, by id, its values by name) on
// a window's document: one History step each. Main thread.

#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_tool_common.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

nlohmann::json mcp_adjust_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                               const WexoMCPWindow& window);
nlohmann::json mcp_filter_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                               const WexoMCPWindow& window);

}  // namespace brenlow
