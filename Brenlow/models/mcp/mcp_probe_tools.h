#pragma once

// The raster tools of outside requests that read the document without
// changing it, and the guide tool: "bq_pixel" (the composite's colour at one
// pixel in every model the editor shows), "bq_filter_list" (the filter
// catalogue with typed parameters), "bq_histogram" (256 bins and their
// statistics), "bq_brush_stroke" (refused: strokes have no scripted entry)
// and "bq_guides" (one ruler guide, one History step). Main thread.

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

nlohmann::json mcp_pixel_tool(const skiabridge::RasterSession& model, const nlohmann::json& args);
nlohmann::json mcp_filter_list_tool();
nlohmann::json mcp_histogram_tool(const skiabridge::RasterSession& model, const nlohmann::json& args);
nlohmann::json mcp_brush_stroke_tool();
nlohmann::json mcp_guides_tool(skiabridge::RasterSession& model, const nlohmann::json& args);

}  // namespace brenlow
