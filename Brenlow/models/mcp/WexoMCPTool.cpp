/*
 * Turns the bundled JSON catalogue into a list of tools, once per process, and answers lookups and
 * listings from it. The file's text is parsed entry by entry, and an entry's body or kind decides
 * how its calls are carried out later. A file that cannot be read or has the wrong shape gives an
 * empty list, not an error, so callers must cope with having no tools.
 */
#include "Brenlow/models/mcp/WexoMCPTool.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

// The catalogue is a resource of ours; anything larger is not it.
constexpr std::size_t kMaxCatalogBytes = std::size_t(16) << 20;

}  // namespace

// Parsing runs with exceptions off: bad text yields a discarded value, which is not an object and
// so ends in the empty list.
std::vector<WexoMCPTool> WexoMCPTool::parseCatalog(const std::string& text) {
  const json root = json::parse(text, nullptr, false);
  if (!root.is_object() || !root.contains("tools") || !root["tools"].is_array()) return {};
  std::vector<WexoMCPTool> tools;
  for (const json& entry : root["tools"]) {
    // Drops the entries already read as well, whereas an incomplete object is only skipped.
    if (!entry.is_object()) return {};
    if (!entry.contains("name") || !entry["name"].is_string()) continue;
    if (!entry.contains("description") || !entry["description"].is_string()) continue;
    WexoMCPTool tool;
    tool.name = entry["name"].get<std::string>();
    tool.description = entry["description"].get<std::string>();
    // Without a schema of its own the tool is listed as taking an object with no named properties.
    tool.inputSchema = entry.contains("input_schema") && entry["input_schema"].is_object()
                           ? entry["input_schema"]
                           : json{{"type", "object"}, {"properties", json::object()}};
    // A text body settles the kind; "kind" is read only without one.
    if (entry.contains("body") && entry["body"].is_string()) {
      tool.kind = Kind::jsx;
      tool.body = entry["body"].get<std::string>();
    } else {
      const std::string kind = entry.contains("kind") && entry["kind"].is_string() ? entry["kind"].get<std::string>() : "";
      if (kind == "guide") {
        tool.kind = Kind::guideText;
        if (entry.contains("guides") && entry["guides"].is_object()) {
          // All or nothing: one guide that is not text leaves the whole map empty.
          bool all_texts = true;
          for (auto it = entry["guides"].begin(); it != entry["guides"].end(); ++it) all_texts &= it->is_string();
          if (all_texts) {
            for (auto it = entry["guides"].begin(); it != entry["guides"].end(); ++it) {
              tool.guides[it.key()] = it->get<std::string>();
            }
          }
        }
        if (entry.contains("guide_default") && entry["guide_default"].is_string()) {
          tool.defaultTopic = entry["guide_default"].get<std::string>();
        }
      } else if (kind == "raw_js") {
        tool.kind = Kind::rawJS;
      } else {
        continue;
      }
    }
    tools.push_back(std::move(tool));
  }
  return tools;
}

std::filesystem::path WexoMCPTool::catalogFile() { return platform::resources_dir() / "WexoMCPTools.json"; }

const std::vector<WexoMCPTool>& WexoMCPTool::catalog() {
  // The result of the first call stays, even an empty one after a failed read.
  static const std::vector<WexoMCPTool> tools = [] {
    std::string text;
    if (!platform::read_file(catalogFile(), &text, nullptr, kMaxCatalogBytes)) return std::vector<WexoMCPTool>();
    return parseCatalog(text);
  }();
  return tools;
}

// The pointer goes into `tools` and is valid only while that vector is unchanged.
const WexoMCPTool* WexoMCPTool::named(const std::vector<WexoMCPTool>& tools, const std::string& name) {
  for (const WexoMCPTool& tool : tools) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

json WexoMCPTool::listEntries(const std::vector<WexoMCPTool>& tools) {
  json entries = json::array();
  for (const WexoMCPTool& tool : tools) {
    entries.push_back({{"name", tool.name}, {"description", tool.description}, {"inputSchema", tool.inputSchema}});
  }
  return entries;
}

}  // namespace brenlow
