#pragma once

// The raster tool "bq_brushes": lists the raster brush presets, selects one
// (its tip and its diameter, hardness and spacing become the brush of every
// paint tool), or sets the brush tool's diameter, hardness and spacing.
// Presets and options are process-wide and live in the user defaults,
// outside any document's History. Main thread only.

#include <nlohmann/json.hpp>

namespace brenlow {

class WexoDivuzBrushesStore;
class WexoToolOptionsModel;

// {"ok": true, "brushes", "selected_id", "selected_name", "diameter",
// "hardness", "spacing"} with `extra`'s members over it.
nlohmann::json mcp_bq_brushes_state(const WexoDivuzBrushesStore& store, const WexoToolOptionsModel& options,
                                    const nlohmann::json& extra = nlohmann::json::object());
// "action": "list" (the default) or "get", "select" ("id" or "name"), "set".
nlohmann::json mcp_bq_brushes(WexoDivuzBrushesStore& store, WexoToolOptionsModel& options,
                              const nlohmann::json& args);

}  // namespace brenlow
