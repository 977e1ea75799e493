#pragma once

// What the painting tools of a window paint with, read and set from
// outside requests: "bq_color" (foreground and background), "bq_define_pattern",
// "bq_define_brush" and "bq_swatches". None is a History step: colours live
// in the window's paint state, the definitions only read the document.
// Main thread.

#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "Brenlow/models/swatch-library/WexoSwatch.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// {"ok", "foreground", "background"} as "#rrggbb", lower case.
nlohmann::json mcp_color_state(const WexoMCPWindow& window);
// The process pattern: "has_pattern", "name", "width", "height", with
// `extra` laid over it.
nlohmann::json mcp_pattern_state(const nlohmann::json& extra);
// {"index", "id", "name", "hex"} of each swatch in list order.
nlohmann::json mcp_swatch_list(const std::vector<WexoSwatch>& swatches);

nlohmann::json mcp_color_tool(const nlohmann::json& args, const WexoMCPWindow& window);
nlohmann::json mcp_define_pattern_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                       const WexoMCPWindow& window);
nlohmann::json mcp_define_brush_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                     const WexoMCPWindow& window);
nlohmann::json mcp_swatches_tool(const nlohmann::json& args, const std::vector<WexoSwatch>& swatches,
                                 const WexoMCPWindow& window);

}  // namespace brenlow
