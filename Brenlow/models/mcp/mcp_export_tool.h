#pragma once

// The raster tool "bq_export" (and "bq_screenshot", a PNG export): writes
// the front raster document to a file without a dialog, in PNG, TIFF, PSD,
// JPEG (from the composite in memory, or the JPEG save format with an HDR
// gain map), icons, animations and every row of the save-format table. The
// options the save dialogs keep in the user defaults are set from the
// arguments first. Writes only where the output folders allow; an existing
// file is replaced only with "overwrite": true, through a temporary file
// beside it. Main thread.

#include <filesystem>

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// `document_folder`: the folder of the document's file, empty when never saved.
nlohmann::json mcp_bq_export(skiabridge::RasterSession& model, const nlohmann::json& args,
                             const std::filesystem::path& document_folder);

}  // namespace brenlow
