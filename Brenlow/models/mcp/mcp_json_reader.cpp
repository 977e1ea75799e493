#include "Brenlow/models/mcp/mcp_json_reader.h"

#include <cstdint>

namespace brenlow {

namespace {

using json = nlohmann::json;

// Counts what a tree of the text would hold and notes the top-level
// object's "id" and "method", keeping nothing else: its cost is the
// longest single token.
class Census : public nlohmann::json_sax<json> {
 public:
  std::size_t keys = 0;
  std::size_t values = 0;
  enum class Id { absent, null, valid, invalid } id_state = Id::absent;
  json id;
  bool method_text = false;

  bool null() override { return scalar(json(nullptr)); }
  bool boolean(bool value) override { return scalar(json(value)); }
  bool number_integer(number_integer_t value) override { return scalar(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(json(value)); }
  bool string(string_t& value) override {
    ++values;
    if (depth_ == 1 && top_member_ == Member::id) {
      id_state = Id::valid;
      id = value;
    } else if (depth_ == 1 && top_member_ == Member::method) {
      method_text = true;
    }
    return true;
  }
  bool binary(binary_t&) override { return scalar(json(nullptr)); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t& name) override {
    ++keys;
    if (depth_ == 1 && top_is_object_) {
      top_member_ = name == "id" ? Member::id : name == "method" ? Member::method : Member::other;
      if (top_member_ == Member::method) method_text = false;
    }
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Member { none, id, method, other };

  bool scalar(const json& value) {
    ++values;
    if (depth_ == 1 && top_member_ == Member::id) {
      id_state = value.is_null() ? Id::null : value.is_number() ? Id::valid : Id::invalid;
      id = value.is_number() ? value : json(nullptr);
    } else if (depth_ == 1 && top_member_ == Member::method) {
      method_text = false;
    }
    return true;
  }
  bool open() {
    ++values;
    if (depth_ == 0) top_is_object_ = true;
    if (depth_ == 1 && top_member_ == Member::id) {
      id_state = Id::invalid;
      id = nullptr;
    } else if (depth_ == 1 && top_member_ == Member::method) {
      method_text = false;
    }
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::int64_t depth_ = 0;
  bool top_is_object_ = false;
  Member top_member_ = Member::none;
};

}  // namespace

std::optional<MCPJsonRead> readMCPJson(std::string_view text) {
  MCPJsonRead read;
  Census census;
  if (!json::sax_parse(text.begin(), text.end(), &census)) return std::nullopt;
  if (census.keys > kMCPMaxJsonKeys || census.values > kMCPMaxJsonValues) {
    read.overLimit = census.keys > kMCPMaxJsonKeys ? std::to_string(kMCPMaxJsonKeys) + " object keys"
                                                   : std::to_string(kMCPMaxJsonValues) + " values";
    read.id = census.id;
    read.notification = census.method_text && (census.id_state == Census::Id::absent ||
                                               census.id_state == Census::Id::null);
    return read;
  }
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
