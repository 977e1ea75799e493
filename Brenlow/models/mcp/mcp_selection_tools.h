#pragma once

// The raster tool "bq_select": the Select menu's operations and the
// selection tools (all, none, reselect, inverse, rect, ellipse, lasso,
// layer_transparency, wand, grow, similar, feather, border, defringe), each
// one facade call that the facade records as one History step. Main thread.

#include <string>

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// {"ok": true, "step": label, "has_selection", "selection_bounds" (null
// when nothing is selected), "undo_label"}.
nlohmann::json mcp_selection_result(const skiabridge::RasterSession& model, const std::string& label);

nlohmann::json mcp_select_tool(skiabridge::RasterSession& model, const nlohmann::json& args);

}  // namespace brenlow
