#pragma once

// Outside JSON of the MCP server and its bridge, read with its nesting
// bounded: deeper containers are dropped while reading, so nothing later
// (copies, dumps) walks an unbounded tree.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brenlow {

// Deepest container nesting kept; the top-level value is depth 1.
inline constexpr int kMCPMaxJsonDepth = 256;

struct MCPJsonRead {
  nlohmann::json value;
  // Something nested deeper than kMCPMaxJsonDepth was dropped from `value`.
  bool tooDeep = false;
};

// None when `text` is not JSON.
std::optional<MCPJsonRead> readMCPJson(std::string_view text);

}  // namespace brenlow
