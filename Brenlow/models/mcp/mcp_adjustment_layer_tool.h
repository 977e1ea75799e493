#pragma once

// The raster tool "bq_adjustment_layer": reads (get), creates (new) and
// replaces the parameters of (update) the adjustment layers of the window's
// raster document, and the builder that turns a kind and its "params" into
// the stored parameter bytes. new and update are one History step each.
// Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

struct WexoMCPAdjustmentParams {
  std::vector<std::uint8_t> bytes;
  // Color Lookup only: the title the LUT gives the layer.
  std::optional<std::string> defaultName;
};

// The parameter bytes of `kind` from `params` (and, for color-lookup,
// "lut_path" of `args`), or the reason it cannot be made.
std::variant<WexoMCPAdjustmentParams, std::string> mcp_bq_adjustment_params(const skiabridge::RasterSession& model,
                                                                           const std::string& kind,
                                                                           const nlohmann::json& params,
                                                                           const nlohmann::json& args);

// The History label of an update of `kind`; "Adjustment Layer" for a kind
// without one.
std::string mcp_adjustment_update_label(const std::string& kind);

nlohmann::json mcp_bq_adjustment_layer(skiabridge::RasterSession& model, const nlohmann::json& args);

}  // namespace brenlow
