#pragma once

// The channel tools that read other open documents: "bq_apply_image" (one
// History step on this document's target) and "bq_calculate" (a new
// Grayscale document). Main thread.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoApplyImageDialog.h"
#include "Brenlow/models/dialogs/WexoCalculateDialog.h"
#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "Brenlow/models/window-controller/WexoChannelCommands.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// The open documents a window's channel commands read, as its commands
// collect them.
struct WexoMCPChannelSources {
  using OpenDocument = WexoChannelCommands::OpenDocument;
  std::function<std::pair<std::vector<OpenDocument>, std::vector<WexoApplyImageDoc>>(std::int64_t rows,
                                                                                     std::int64_t cols)>
      applyImageSources;
  std::function<std::pair<std::vector<OpenDocument>, std::vector<WexoCalculateDoc>>(std::int64_t rows,
                                                                                    std::int64_t cols)>
      calculationSources;
  std::function<bool(const WexoCalculateRequest&, const std::vector<OpenDocument>&, std::int64_t rows,
                     std::int64_t cols, double dpi)>
      runCalculations;
  // This window's document key, and the display name of the front document.
  std::function<const void*()> thisDocument;
  std::function<std::string()> frontDocumentName;
};

nlohmann::json mcp_apply_image_source_record(const WexoApplyImageDoc& doc);

nlohmann::json mcp_apply_image_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                    const WexoMCPChannelSources& sources);
nlohmann::json mcp_calculate_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                  const WexoMCPChannelSources& sources);

}  // namespace brenlow
