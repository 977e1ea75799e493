#include "Brenlow/models/mcp/mcp_json_reader.h"

#include <cstdint>
#include <utility>
#include <vector>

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

// Builds the tree of a text the census passed, dropping every container
// opened below kMCPMaxJsonDepth together with all it holds: such a container
// leaves no element in its array and no member in its object. Each event
// costs a constant, so a line of many small values reads in time linear in
// its length (the library's callback parser searches the parent again at
// every container's end).
class TreeBuilder : public nlohmann::json_sax<json> {
 public:
  json root;
  bool tooDeep = false;

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool value) override { return put(json(value)); }
  bool number_integer(number_integer_t value) override { return put(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return put(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return put(json(value)); }
  bool string(string_t& value) override { return put(json(std::move(value))); }
  bool binary(binary_t&) override { return put(json(nullptr)); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& name) override {
    if (dropped_ == 0) key_ = std::move(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Where the next value goes: the root, the open array's end, or the open
  // object's member named by the last key (a repeated key keeps the last).
  json* place(json&& value) {
    if (open_.empty()) {
      root = std::move(value);
      return &root;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    json& member = parent[key_];
    member = std::move(value);
    return &member;
  }
  bool put(json&& value) {
    if (dropped_ == 0) place(std::move(value));
    return true;
  }
  bool open(json&& container) {
    if (dropped_ > 0 || open_.size() >= static_cast<std::size_t>(kMCPMaxJsonDepth)) {
      if (dropped_ == 0) {
        tooDeep = true;
        if (!open_.empty() && open_.back()->is_object()) open_.back()->erase(key_);
      }
      ++dropped_;
      return true;
    }
    // Only the innermost open container grows, so the pointers held to the
    // outer ones stay valid.
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    if (dropped_ > 0) {
      --dropped_;
    } else {
      open_.pop_back();
    }
    return true;
  }

  std::vector<json*> open_;
  std::string key_;
  std::size_t dropped_ = 0;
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
  TreeBuilder builder;
  if (!json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
  read.value = std::move(builder.root);
  read.tooDeep = builder.tooDeep;
  return read;
}

}  // namespace brenlow
