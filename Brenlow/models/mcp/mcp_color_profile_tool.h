#pragma once

// The raster tool "bq_color_profile": the document's ICC profile and the
// installed RGB profiles, assigning a profile (the tag only, or none) and
// converting the pixels to one. Assigning the profile the document already
// carries changes nothing and makes no step. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/raster-facade/installed_profiles.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// The profile a request names: "path" (an .icc file) before "profile"
// ("working" or an installed profile's name, either ignoring case).
struct WexoMCPProfileChoice {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string name;
  std::optional<std::string> error;
};
WexoMCPProfileChoice mcp_resolve_profile(const nlohmann::json& args,
                                         const std::vector<skiabridge::WexoDivuzICCProfileInfo>& installed);

// {"ok", "profile", "tagged", "title_profile", "mode"} with `extra`'s
// members over it.
nlohmann::json mcp_color_profile_result(const nlohmann::json& extra, const skiabridge::RasterSession& model);

// "action": "get" (the default), "assign", "convert" ("intent" 0…3, 2
// when absent). `installed`: the installed RGB profiles in list order.
nlohmann::json mcp_bq_color_profile(skiabridge::RasterSession& model, const nlohmann::json& args,
                                    const std::vector<skiabridge::WexoDivuzICCProfileInfo>& installed);

}  // namespace brenlow
