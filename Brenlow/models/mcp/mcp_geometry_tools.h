#pragma once

// The mode and geometry tools of a window's document: "bq_mode" (mode and
// depth), "bq_image_size", "bq_canvas_size", "bq_rotate_flip", "bq_crop"
// and "bq_trap". Each edit is one History step. Sizes are held to the
// document limits before anything is allocated. Main thread.

#include <optional>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_tool_common.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// The depth step of "bq_mode": an answer only when it refused or failed.
std::optional<nlohmann::json> mcp_mode_apply_depth(const nlohmann::json& args, skiabridge::RasterSession& model,
                                                   const WexoMCPWindow& window);

nlohmann::json mcp_mode_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                             const WexoMCPWindow& window);
nlohmann::json mcp_image_size_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                   const WexoMCPWindow& window);
nlohmann::json mcp_canvas_size_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                    const WexoMCPWindow& window);
nlohmann::json mcp_rotate_flip_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                    const WexoMCPWindow& window);
nlohmann::json mcp_crop_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                             const WexoMCPWindow& window);
nlohmann::json mcp_trap_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                             const WexoMCPWindow& window);

}  // namespace brenlow
