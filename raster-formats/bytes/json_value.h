#pragma once

// The JSON of the private document block: one value model, a compact
// writer and a recursive-descent reader. The writer's bytes are stored in
// files and read back by this reader, so its exact output (no blanks,
// member order, number forms, escapes) is part of the file format. Numbers
// go through to_chars/from_chars: the process locale never reaches them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace phototiff {

enum class JsonKind : std::int32_t { null = 0, boolean = 1, number = 2, string = 3, array = 4, object = 5 };

struct JsonMember;

// One value; only the fields of its kind mean anything. Object members are
// a list, not a map: keys may repeat, lookups take the first.
struct JsonValue {
  JsonKind kind = JsonKind::null;
  bool boolean = false;
  double number = 0;
  std::string text;  // bytes as read; may hold NUL bytes
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;

  static JsonValue of(bool value);
  static JsonValue of(double value);
  static JsonValue of(std::string value);
  static JsonValue of(const char* value);
  static JsonValue array();
  static JsonValue object();

  bool is_number() const { return kind == JsonKind::number; }
  bool is_string() const { return kind == JsonKind::string; }
  bool is_bool() const { return kind == JsonKind::boolean; }
  bool is_array() const { return kind == JsonKind::array; }
  bool is_object() const { return kind == JsonKind::object; }
  // A number that is not NaN.
  bool is_real() const;

  // The first member with the key; a shared null when this is no object or
  // no member has it.
  const JsonValue& find(std::string_view key) const;
  // Makes this an object, then moves `value` into the first member with the
  // key, or appends a new member. Returns the stored value.
  JsonValue& set(std::string_view key, JsonValue value);
  // Appends to an array (making this one).
  JsonValue& push(JsonValue value);
  // A number that is not NaN, rounded half away from zero and saturated to
  // 64 bits; otherwise `fallback`.
  std::int64_t int_or(std::int64_t fallback) const;
  // The text of a string; a shared empty string otherwise.
  const std::string& text_or_empty() const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

inline JsonValue JsonValue::of(const char* value) { return of(std::string(value)); }

// Member lookups with defaults: a missing member or one of another kind
// gives the default (json_number takes NaN as a number).
double json_number(const JsonValue& object, std::string_view key, double fallback);
std::int64_t json_int(const JsonValue& object, std::string_view key, std::int64_t fallback);
bool json_bool(const JsonValue& object, std::string_view key, bool fallback);
std::string json_string(const JsonValue& object, std::string_view key, const std::string& fallback);

// Appends the compact text of `value` to `out` (not cleared).
void json_write(std::string& out, const JsonValue& value);
// Appends `bytes` quoted and escaped.
void json_write_string(std::string& out, std::string_view bytes);
std::string json_to_string(const JsonValue& value);

// Values nest at most this deep; the top level is depth 0.
inline constexpr std::int32_t kJsonNestingLimit = 256;

// Parses the whole text. On failure `value` holds an unspecified partial
// tree and `error` a message ending in " at offset N" (a byte offset).
bool json_parse(std::string_view text, JsonValue& value, std::string* error = nullptr);

// The reader's state for one parse.
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  bool parse_value(JsonValue& out);
  bool parse_string(std::string& out);
  bool parse_number(double& out);
  bool parse_hex4(std::uint32_t& out);
  bool expect(char byte);
  bool fail(std::string_view message);

  void skip_whitespace();
  std::size_t position() const { return position_; }
  bool at_end() const { return position_ >= text_.size(); }
  const std::string& error() const { return error_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  std::string error_;
  std::int32_t level_ = 0;
};

}  // namespace phototiff
