#pragma once

// The raster tool "bq_place": a file's contents as a new layer of the front
// raster document, without the placement box: what the facade places as a
// smart object is placed and confirmed at once (a refused confirmation
// cancels the placement), any other image becomes a pixel layer. One
// History step, "Place". Main thread.

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

nlohmann::json mcp_bq_place(skiabridge::RasterSession& model, const nlohmann::json& args);

}  // namespace brenlow
