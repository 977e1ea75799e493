#pragma once

// The raster tool "bq_color_table": the colour table of an Indexed Color
// document read, replaced entry by entry, set from a built-in table, loaded
// from and saved to an .act palette file. Replacing the table is one
// History step "Color Table"; saving only writes where the output folders
// allow. Main thread only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// 256 [r, g, b] entries of the first 768 bytes; empty for a shorter table.
nlohmann::json mcp_color_table_entries(const std::vector<std::uint8_t>& table);
// {"ok", "mode", "preset", "presets", "colors"} with `extra`'s members over it.
nlohmann::json mcp_color_table_result(const nlohmann::json& extra, const skiabridge::RasterSession& model);
// Replaces the table of an Indexed Color document as one step; `description`
// is the "applied" label of the answer and the log.
nlohmann::json mcp_apply_color_table(const std::vector<std::uint8_t>& table, const std::string& description,
                                     skiabridge::RasterSession& model);

// "action": "get" (the default), "set", "set_preset", "load", "save".
// `document_folder`: where the window's document lives (empty when never
// saved), one of the folders a saved palette may go to.
nlohmann::json mcp_bq_color_table(skiabridge::RasterSession& model, const nlohmann::json& args,
                                  const std::filesystem::path& document_folder);

}  // namespace brenlow
