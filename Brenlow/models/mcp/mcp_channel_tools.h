#pragma once

// "bq_channels": what the Channels palette does for a window's document —
// target or show a channel, make, copy and delete alpha channels, save the
// selection to one and load it back, Quick Mask. Every answer ends with the
// document's channel state. Main thread.

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_tool_common.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// The channel rows, the targeted row, the alpha count and Quick Mask, with
// `entries` laid over them; the window's Channels palette is brought up to
// date first.
nlohmann::json mcp_channels_state(const nlohmann::json& entries, const WexoMCPWindow& window,
                                  const skiabridge::RasterSession& model);

nlohmann::json mcp_channels_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                 const WexoMCPWindow& window);

// "bq_split_channels": one Grayscale document per channel of a flat
// document; the source closes afterwards unless it has unsaved changes,
// and the answer says which.
nlohmann::json mcp_split_channels_tool(skiabridge::RasterSession& model, const WexoMCPWindow& window);

}  // namespace brenlow
