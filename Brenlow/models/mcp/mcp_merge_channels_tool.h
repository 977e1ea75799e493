#pragma once

// The raster tool "bq_merge_channels": open Grayscale documents of the
// calling document's size, one per channel, merged into a new RGB, CMYK,
// Lab or Multichannel document through the window's Merge Channels. The
// merged document starts its own History; sources without unsaved changes
// close, an edited one stays open and the reply says which. Main thread
// only.

#include <cstdint>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/window-controller/WexoChannelCommands.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

struct WexoMCPMergeRoad {
  // The open Grayscale documents of the calling document's size, in the
  // document controller's order.
  std::function<std::vector<WexoChannelCommands::OpenDocument>()> candidates;
  // Image ▸ Mode ▸ Merge Channels with these values; `closing` receives the
  // sources that close. False: refused, the reason in the Errors window.
  std::function<bool(const WexoMergeChannelsValues& values,
                     const std::vector<WexoChannelCommands::OpenDocument>& candidates, std::int64_t rows,
                     std::int64_t cols, double dpi, std::vector<const void*>* closing)>
      merge;
};

// "action": "run" (the default) or "list_sources".
nlohmann::json mcp_bq_merge_channels(const skiabridge::RasterSession& model, const nlohmann::json& args,
                                     const WexoMCPMergeRoad& road);

}  // namespace brenlow
