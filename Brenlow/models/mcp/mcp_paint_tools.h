#pragma once

// The clipboard and painting tools of a window's document: "bq_clipboard"
// (copy, cut and the three pastes), "bq_fill", "bq_clear", "bq_stroke",
// "bq_gradient" and "bq_bucket". Every edit is one History step; Copy is
// none. The window's colours are read, never written. Main thread.

#include <cstdint>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_tool_common.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

nlohmann::json mcp_clipboard_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                  const WexoMCPWindow& window);
nlohmann::json mcp_fill_tool(skiabridge::RasterSession& model, const nlohmann::json& args, const WexoMCPWindow& window);
nlohmann::json mcp_clear_tool(skiabridge::RasterSession& model, const WexoMCPWindow& window);
nlohmann::json mcp_stroke_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                               const WexoMCPWindow& window);
nlohmann::json mcp_gradient_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                 const WexoMCPWindow& window);
nlohmann::json mcp_bucket_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                               const WexoMCPWindow& window);

}  // namespace brenlow
