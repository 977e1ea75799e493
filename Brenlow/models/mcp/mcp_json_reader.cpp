#include "Brenlow/models/mcp/mcp_json_reader.h"

namespace brenlow {

std::optional<MCPJsonRead> readMCPJson(std::string_view text) {
  using json = nlohmann::json;
  MCPJsonRead read;
  // The library's reader keeps its own nesting on the heap; the callback
  // refuses every container below the bound, so the tree it builds stays
  // shallow however deep the text goes.
  const json::parser_callback_t bound = [&read](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMCPMaxJsonDepth) {
      read.tooDeep = true;
      return false;
    }
    return true;
  };
  read.value = json::parse(text.begin(), text.end(), bound, false);
  if (read.value.is_discarded()) return std::nullopt;
  return read;
}

}  // namespace brenlow
