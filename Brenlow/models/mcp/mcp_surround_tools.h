#pragma once

// The tools of what surrounds a window's pixels: "bq_smart_object" (a
// smart object's description, source export and replacement, rasterizing),
// "bq_tool" (the current tool) and "bq_proof" (the Color Proof preset).
// Main thread.

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/models/window-controller/WexoProofState.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// The window's current tool and Color Proof, as the tools read and set them.
struct WexoMCPToolbox {
  std::function<wexo_tool()> currentTool;
  std::function<void(wexo_tool)> selectTool;
  // The window's stored proof, else the session's current one.
  std::function<WexoProofState()> proofState;
  std::function<void(const WexoProofState&)> setProofState;
  // What the document holds of its proof: the preset's stored form and the
  // switch.
  std::function<std::pair<std::string, bool>()> documentProof;
};

// The 32 tools of the raster roster, in Tools palette order.
const std::vector<wexo_tool>& mcp_tool_roster();

nlohmann::json mcp_smart_object_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                     const WexoMCPWindow& window);
nlohmann::json mcp_tool_tool(const nlohmann::json& args, const WexoMCPToolbox& toolbox);
nlohmann::json mcp_proof_tool(const nlohmann::json& args, const WexoMCPToolbox& toolbox);

}  // namespace brenlow
