#pragma once

// The tools the MCP server offers, read from the resource
// "WexoMCPTools.json": script tools (a body run inside the argument wrapper,
// or a raster-tool marker line), guides answered without the application,
// and raw scripts. Immutable once loaded.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

struct WexoMCPTool {
  enum class Kind { jsx, guideText, rawJS };

  std::string name;
  std::string description;
  nlohmann::json inputSchema;
  Kind kind = Kind::jsx;
  std::string body;                           // jsx
  std::map<std::string, std::string> guides;  // guideText: topic to text
  std::string defaultTopic = "quickstart";    // guideText

  // The catalogue of the resource, loaded on first use and kept for the
  // process's life.
  static const std::vector<WexoMCPTool>& catalog();
  // The catalogue of a text: empty when it is not JSON, not an object with a
  // "tools" array, or any element of "tools" is not an object; entries
  // without a text "name" and "description", or without "body" and a known
  // "kind", are skipped.
  static std::vector<WexoMCPTool> parseCatalog(const std::string& text);
  // The resource file itself.
  static std::filesystem::path catalogFile();
  // The first tool of that exact name.
  static const WexoMCPTool* named(const std::vector<WexoMCPTool>& tools, const std::string& name);
  // {"name", "description", "inputSchema"} per tool, in catalogue order.
  static nlohmann::json listEntries(const std::vector<WexoMCPTool>& tools);
};

}  // namespace brenlow
