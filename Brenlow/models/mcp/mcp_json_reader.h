#pragma once

// Outside JSON of the MCP server and its bridge, read with its cost bounded:
// a first pass that builds nothing counts the text's object keys and values,
// and a text past either limit is refused before any tree is made; deeper
// containers are dropped while reading, so nothing later (copies, dumps)
// walks an unbounded tree.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brenlow {

// Deepest container nesting kept; the top-level value is depth 1.
inline constexpr int kMCPMaxJsonDepth = 256;
// The most object keys, and the most values (containers included), one
// text may hold: far more than any tool's arguments, and few enough that
// the tree costs tens of megabytes at most.
inline constexpr std::size_t kMCPMaxJsonKeys = 100'000;
inline constexpr std::size_t kMCPMaxJsonValues = 500'000;

struct MCPJsonRead {
  nlohmann::json value;
  // Something nested deeper than kMCPMaxJsonDepth was dropped from `value`.
  bool tooDeep = false;
  // The limit a refused text went past ("100000 object keys"); `value` is
  // then null and only the two facts below are known.
  std::string overLimit;
  // Of a refused text: the top-level object's "id" when it is a string or
  // a number (else null), and whether the text is a notification (an
  // object with a "method" text and no id, or a null one).
  nlohmann::json id;
  bool notification = false;
};

// None when `text` is not JSON.
std::optional<MCPJsonRead> readMCPJson(std::string_view text);

}  // namespace brenlow
