#pragma once

// How a script's app.open and documents.add reach File > Open and File > New,
// which belong to the application above the document windows: the
// application installs the road at launch; without it scripts open nothing.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace brenlow {

// `tool` is "bq_open" (args "path") or "bq_new_document" (the raster tools'
// arguments); the reply gets the tool's answer.
using WexoScriptOpenRoad = std::function<void(const std::string& tool, const nlohmann::json& args,
                                              std::function<void(const nlohmann::json&)> reply)>;
WexoScriptOpenRoad& wexo_script_open_road();

}  // namespace brenlow
