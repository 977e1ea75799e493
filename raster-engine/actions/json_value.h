#pragma once

// A small strict JSON reader whose values also keep the exact source text
// they were read from: action documents keep a step's argument object byte
// for byte, and the Actions list shows members as they were written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace photodoc::json {

enum class JsonKind : std::uint8_t { null = 0, boolean = 1, number = 2, string = 3, array = 4, object = 5 };

struct JsonMember;

struct JsonValue {
  JsonKind kind = JsonKind::null;
  bool boolean = false;
  double number = 0;
  // Decoded contents of a string (escapes resolved, UTF-8).
  std::string string;
  std::vector<JsonValue> items;
  // Source order; duplicate keys are all kept, `find` returns the first.
  std::vector<JsonMember> members;
  // The value's source text without leading whitespace: a view into the
  // buffer that was parsed, valid only while that buffer lives.
  std::string_view text;

  const JsonValue* find(std::string_view key) const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// The top value has depth 0; a value deeper than this is refused.
inline constexpr int kMaxJsonDepth = 64;
// Larger documents are refused before anything is read.
inline constexpr std::size_t kMaxJsonDocumentBytes = std::size_t(64) << 20;

// One value, then only whitespace. On failure the message is
// "malformed JSON near offset N", "trailing content after the JSON document"
// or the size refusal, and `out` must not be used.
bool parse_json_document(std::string_view text, JsonValue* out, std::string* error = nullptr);
// Reads one value at *cursor (leading whitespace skipped) and moves *cursor
// past it; on failure *cursor is where reading stopped. No message.
bool parse_json_value(std::string_view text, std::size_t* cursor, JsonValue* out, int depth);
// *cursor must stand on a quotation mark; moves past the closing one.
bool parse_json_string(std::string_view text, std::size_t* cursor, std::string* out);
// The four hexadecimal digits at `offset`.
bool parse_hex4(std::string_view text, std::size_t offset, std::uint16_t* out);

}  // namespace photodoc::json
