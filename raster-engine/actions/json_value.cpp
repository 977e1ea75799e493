/*
 * Reads JSON text by recursive descent into a tree of JsonValue. parse_json_document checks the
 * size, reads one value through parse_json_value and refuses anything but whitespace after it.
 * parse_json_value sets up the scratch vectors for parse_value, which calls itself for array
 * elements and object members and leaves strings, numbers and words to helpers. They all advance
 * one shared cursor, and its position at a failure becomes the offset in the error message.
 */
#include "raster-engine/actions/json_value.h"

#include "platform/numbers.h"
#include "platform/set_error.h"
#include "platform/utf8.h"

namespace photodoc::json {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skip_space(std::string_view text, std::size_t* cursor) {
  while (*cursor < text.size() && is_space(text[*cursor])) ++*cursor;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Moves past one or more digits; false when there is none.
bool skip_digits(std::string_view text, std::size_t* cursor) {
  std::size_t start = *cursor;
  while (*cursor < text.size() && is_digit(text[*cursor])) ++*cursor;
  return *cursor > start;
}

// Walks the sign, digits, fraction and exponent first and converts afterwards. A point or an
// exponent mark needs a digit after it, so "1." and "1e+" are refused, as is a bare "-".
bool parse_number(std::string_view text, std::size_t* cursor, JsonValue* out) {
  std::size_t start = *cursor;
  if (*cursor < text.size() && text[*cursor] == '-') ++*cursor;
  if (!skip_digits(text, cursor)) return false;
  if (*cursor < text.size() && text[*cursor] == '.') {
    ++*cursor;
    if (!skip_digits(text, cursor)) return false;
  }
  if (*cursor < text.size() && (text[*cursor] == 'e' || text[*cursor] == 'E')) {
    ++*cursor;
    if (*cursor < text.size() && (text[*cursor] == '+' || text[*cursor] == '-')) ++*cursor;
    if (!skip_digits(text, cursor)) return false;
  }
  out->kind = JsonKind::number;
  // The grammar was checked above; this only converts, keeping an overflow
  // as infinity and an underflow as zero.
  double value = 0;
  // The end pointer is the cursor, so conversion sees just the characters accepted above: for
  // "12,5" in an array, only "12".
  platform::parse_double_prefix(text.data() + start, text.data() + *cursor, &value);
  out->number = value;
  return true;
}

bool parse_word(std::string_view text, std::size_t* cursor, std::string_view word) {
  // The length is compared first, so a text cut off inside the word is refused. What follows the
  // word is left to the caller: "truex" fails later, at the x.
  if (text.size() - *cursor < word.size() || text.substr(*cursor, word.size()) != word) return false;
  *cursor += word.size();
  return true;
}

}  // namespace

// A linear search. A value that is not an object has no members and so gives null.
const JsonValue* JsonValue::find(std::string_view key) const {
  for (const auto& member : members) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

bool parse_hex4(std::string_view text, std::size_t offset, std::uint16_t* out) {
  // The first test keeps the unsigned subtraction from wrapping when the offset lies past the end.
  if (offset > text.size() || text.size() - offset < 4) return false;
  std::uint16_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = text[offset + i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    // Each digit shifts the earlier ones up by four bits: "00e9" ends as 14 * 16 + 9 = 233. Four
    // digits just fill the 16 bits.
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  *out = value;
  return true;
}

// Alternates between copying a plain run and resolving one escape until the closing quotation
// mark. On false, *out may hold the part decoded so far.
bool parse_json_string(std::string_view text, std::size_t* cursor, std::string* out) {
  if (*cursor >= text.size() || text[*cursor] != '"') return false;
  ++*cursor;
  out->clear();
  for (;;) {
    // Copy the plain run up to the next quotation mark, backslash or control byte at once.
    std::size_t run = *cursor;
    while (run < text.size()) {
      unsigned char c = static_cast<unsigned char>(text[run]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++run;
    }
    out->append(text.data() + *cursor, run - *cursor);
    *cursor = run;
    // The text ended before the closing quotation mark.
    if (*cursor >= text.size()) return false;
    unsigned char c = static_cast<unsigned char>(text[*cursor]);
    if (c == '"') {
      ++*cursor;
      return true;
    }
    // A raw control byte, even a tab or line break, must be written as an escape.
    if (c < 0x20) return false;
    // A backslash.
    if (*cursor + 1 >= text.size()) return false;
    char escape = text[*cursor + 1];
    *cursor += 2;
    switch (escape) {
      case '"': out->push_back('"'); break;
      case '/': out->push_back('/'); break;
      case '\\': out->push_back('\\'); break;
      case 'b': out->push_back('\b'); break;
      case 'f': out->push_back('\f'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case 'u': {
        std::uint16_t unit = 0;
        if (!parse_hex4(text, *cursor, &unit)) return false;
        *cursor += 4;
        char32_t code_point = unit;
        // Characters above U+FFFF are written as two escapes, high surrogate first. Six more bytes
        // are needed for the second, and the size test keeps the look-ahead inside the text.
        if (unit >= 0xD800 && unit <= 0xDBFF && text.size() - *cursor >= 6 && text[*cursor] == '\\' &&
            text[*cursor + 1] == 'u') {
          std::uint16_t low = 0;
          if (!parse_hex4(text, *cursor + 2, &low)) return false;
          if (low >= 0xDC00 && low <= 0xDFFF) {
            code_point = 0x10000 + (char32_t(unit) - 0xD800) * 1024 + (char32_t(low) - 0xDC00);
            *cursor += 6;
          }
        }
        // A lone surrogate becomes U+FFFD, so decoded strings stay valid UTF-8.
        platform::append_utf8(*out, code_point);
        break;
      }
      default:
        return false;
    }
  }
}

namespace {

// Elements are gathered in a vector per depth, reused by every container at
// that depth, and moved into an exactly sized container at its end: no
// growth slack stays in the tree and nothing is moved twice.
// Sized for every depth up front: a reference to one level's vector stays
// valid while deeper levels are read.
struct Scratch {
  std::vector<std::vector<JsonValue>> items = std::vector<std::vector<JsonValue>>(kMaxJsonDepth + 1);
  std::vector<std::vector<JsonMember>> members = std::vector<std::vector<JsonMember>>(kMaxJsonDepth + 1);
};

bool parse_value(std::string_view text, std::size_t* cursor, JsonValue* out, int depth, Scratch& scratch);

template <typename T>
void move_exact(std::vector<T>& from, std::vector<T>* to) {
  // Clearing keeps the source vector's capacity for the next container at the same depth.
  to->reserve(from.size());
  for (T& item : from) to->push_back(std::move(item));
  from.clear();
}

}  // namespace

// Creates one scratch for the whole tree, which is why the recursion runs through parse_value and
// not through this function.
bool parse_json_value(std::string_view text, std::size_t* cursor, JsonValue* out, int depth) {
  Scratch scratch;
  return parse_value(text, cursor, out, depth, scratch);
}

namespace {

// Expects a fresh *out: elements and members are appended to whatever it already holds.
bool parse_value(std::string_view text, std::size_t* cursor, JsonValue* out, int depth, Scratch& scratch) {
  // Must come before any scratch access: depth indexes vectors that exist only up to
  // kMaxJsonDepth. It also bounds the recursion.
  if (depth > kMaxJsonDepth) return false;
  skip_space(text, cursor);
  if (*cursor >= text.size()) return false;
  std::size_t start = *cursor;
  char first = text[start];
  if (first == '"') {
    out->kind = JsonKind::string;
    if (!parse_json_string(text, cursor, &out->string)) return false;
  } else if (first == '[') {
    out->kind = JsonKind::array;
    ++*cursor;
    skip_space(text, cursor);
    // The empty array is settled here because the loop below insists on a value, which is also
    // what makes "[1,]" fail.
    if (*cursor < text.size() && text[*cursor] == ']') {
      ++*cursor;
    } else {
      std::vector<JsonValue>& items = scratch.items[depth];
      items.clear();
      for (;;) {
        if (*cursor >= text.size()) return false;
        items.emplace_back();
        // The child gathers its own elements one level deeper, so this vector cannot grow, and
        // items.back() stays valid, until the child is done.
        if (!parse_value(text, cursor, &items.back(), depth + 1, scratch)) return false;
        skip_space(text, cursor);
        if (*cursor >= text.size()) return false;
        char c = text[*cursor];
        ++*cursor;
        if (c == ']') break;
        if (c != ',') {
          // Steps back so that the reported offset points at the unexpected character.
          --*cursor;
          return false;
        }
      }
      move_exact(items, &out->items);
    }
  } else if (first == '{') {
    out->kind = JsonKind::object;
    ++*cursor;
    skip_space(text, cursor);
    if (*cursor < text.size() && text[*cursor] == '}') {
      ++*cursor;
    } else {
      std::vector<JsonMember>& members = scratch.members[depth];
      members.clear();
      for (;;) {
        if (*cursor >= text.size()) return false;
        skip_space(text, cursor);
        // The reference holds through key and value, since nothing is added at this depth before
        // the next round.
        JsonMember& member = members.emplace_back();
        if (!parse_json_string(text, cursor, &member.key)) return false;
        skip_space(text, cursor);
        if (*cursor >= text.size() || text[*cursor] != ':') return false;
        ++*cursor;
        if (!parse_value(text, cursor, &member.value, depth + 1, scratch)) return false;
        skip_space(text, cursor);
        if (*cursor >= text.size()) return false;
        char c = text[*cursor];
        ++*cursor;
        if (c == '}') break;
        if (c != ',') {
          --*cursor;
          return false;
        }
      }
      move_exact(members, &out->members);
    }
  } else if (first == 't') {
    if (!parse_word(text, cursor, "true")) return false;
    out->kind = JsonKind::boolean;
    out->boolean = true;
  } else if (first == 'f') {
    if (!parse_word(text, cursor, "false")) return false;
    out->kind = JsonKind::boolean;
    out->boolean = false;
  } else if (first == 'n') {
    if (!parse_word(text, cursor, "null")) return false;
    out->kind = JsonKind::null;
  } else {
    // Any other first character is tried as a number and fails there if no digit is found.
    if (!parse_number(text, cursor, out)) return false;
  }
  // The slice includes quotation marks or brackets but no surrounding whitespace: for ` {"a": 1} `
  // it is `{"a": 1}`.
  out->text = text.substr(start, *cursor - start);
  return true;
}

}  // namespace

bool parse_json_document(std::string_view text, JsonValue* out, std::string* error) {
  if (text.size() > kMaxJsonDocumentBytes) {
    return platform::refuse(error, "the JSON document is larger than 64 MiB");
  }
  std::size_t cursor = 0;
  if (!parse_json_value(text, &cursor, out, 0)) {
    // The offset is a zero-based byte position, not a line or a character count.
    return platform::refuse(error, "malformed JSON near offset " + std::to_string(cursor));
  }
  skip_space(text, &cursor);
  if (cursor < text.size()) return platform::refuse(error, "trailing content after the JSON document");
  return true;
}

}  // namespace photodoc::json
