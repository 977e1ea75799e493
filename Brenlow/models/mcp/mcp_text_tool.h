#pragma once

// The raster tool "bq_text": creates a type layer from a text, a baseline
// point and a few text attributes, or edits the text and attributes of one,
// each one History step of the facade's. Main thread.

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

nlohmann::json mcp_bq_text(skiabridge::RasterSession& model, const nlohmann::json& args);

}  // namespace brenlow
