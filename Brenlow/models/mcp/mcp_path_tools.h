#pragma once

// "bq_paths": the paths of a window's document — the Work Path, saved
// paths, the clipping path and vector masks — made from SVG path data,
// selected, saved, copied, renamed, deleted, turned into a selection and
// back, filled, stroked. Every change is one History step of the model.
// Main thread.

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/values/WexoDivuzPathInfo.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

nlohmann::json mcp_path_record(const skiabridge::WexoDivuzPathInfo& info);
nlohmann::json mcp_path_records(const skiabridge::RasterSession& model);
// The path list and the active, clipping and undo state, `entries` over it.
nlohmann::json mcp_paths_result(const skiabridge::RasterSession& model, const nlohmann::json& entries);

nlohmann::json mcp_paths_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                              const WexoMCPWindow& window);

}  // namespace brenlow
