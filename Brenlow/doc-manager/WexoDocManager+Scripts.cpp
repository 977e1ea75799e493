#include <cctype>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoMCPToolRoads.h"
#include "Brenlow/models/mcp/mcp_script_files.h"
#include "SkiaBridge/raster-facade/raster_session.h"

namespace brenlow {

namespace {

// "#rrggbb" in lower case; `fallback` for anything else.
std::string hex_colour(std::string text, const char* fallback) {
  if (text.size() == 7 && text[0] == '#') {
    for (std::size_t i = 1; i < 7; ++i) {
      if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return fallback;
      text[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
    }
    return text;
  }
  return fallback;
}

}  // namespace

skiabridge::RasterSession* WexoDocManager::script_raster_model() {
  return divuz_model && divuz_model->hasDocument() ? divuz_model.get() : nullptr;
}

std::string WexoDocManager::document_folder() const {
  if (!vector_base_dir.empty()) return vector_base_dir;
  if (xdoc && !xdoc->fileURL().empty()) return xdoc->fileURL().parent_path().string();
  return {};
}

std::string WexoDocManager::script_host_colour(bool background) const {
  return background ? hex_colour(svg_info_panel_sui_vm->strokeHex.get(), "#ffffff")
                    : hex_colour(svg_info_panel_sui_vm->fillHex.get(), "#000000");
}

nlohmann::json WexoDocManager::raster_tool(const std::string& tool, const nlohmann::json& args) {
  return mcp_tool_roads().dispatch(tool, args);
}

std::string WexoDocManager::script_file_request(const std::string& request) {
  return mcp_script_file_reply(document_folder(), request);
}

}  // namespace brenlow
