/*
 * Reads JSON text into a tree of JsonValue and writes such a tree back as compact text. json_parse
 * drives a JsonParser, whose parse_value recurses through arrays and objects while the position,
 * the nesting level and the first error carry over between calls. Writing mirrors this with one
 * recursive switch that appends to a single string. Lookups fall back to a shared null or the
 * caller's default, so a missing member needs no separate test.
 */
#include "raster-formats/bytes/json_value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/utf8.h"

namespace phototiff {

namespace {

// Failed lookups return this one constant object, so find() can hand out a reference and a chain
// of lookups through missing members stays valid.
const JsonValue& null_value() {
  static const JsonValue value;
  return value;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Tells which bytes may belong to a number, not whether their order is right; from_chars judges
// that. Letters other than e and E end the scan, so "inf" and "nan" never reach it.
bool is_number_byte(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Lone surrogates keep their own three-byte form, as the format reads them.
void append_code_point(std::string& out, std::uint32_t c) {
  if (c < 0xD800 || c > 0xDFFF) {
    platform::append_utf8(out, static_cast<char32_t>(c));
    return;
  }
  // The plain three-byte UTF-8 pattern, written by hand for surrogates: 0xD800 becomes the bytes
  // ED A0 80.
  out.push_back(static_cast<char>(0xE0 | (c >> 12)));
  out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

void write_number(std::string& out, double v) {
  // JSON has no form for NaN or infinity. Such a number reads back as a null, for which
  // json_number gives its fallback.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buffer[40];
  std::to_chars_result r;
  // The limit is 2 to the 53rd; whole doubles below it convert to long long exactly and print
  // without point or exponent, so 3.0 is written as 3 and negative zero as 0.
  if (std::fabs(v) < 9007199254740992.0 && v == std::floor(v)) {
    r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(v));
  } else {
    // Seventeen significant digits are enough to read any double back exactly; 0.1 is written as
    // 0.10000000000000001.
    r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 17);
  }
  out.append(buffer, r.ptr);
}

// Whether a conversion that left the double range went past its top (an
// infinity) rather than below its smallest step (zero): the digits before
// the point, leading zeros aside, plus the exponent.
bool overflows(std::string_view digits) {
  // Only the sign of the final sum matters, because values outside the double range lie hundreds
  // of powers of ten away from 1: 1e400 gives 1 + 400, above 0, and 1e-400 gives 1 - 400, below
  // it.
  long long magnitude = 0;
  bool leading = true, point = false;
  std::size_t i = 0;
  for (; i < digits.size() && digits[i] != 'e' && digits[i] != 'E'; ++i) {
    const char c = digits[i];
    if (c == '.') {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (leading && c == '0') {
        if (point) --magnitude;
        continue;
      }
      if (leading && point) ++magnitude;  // the first significant digit after the point
      leading = false;
      if (!point) ++magnitude;
    }
  }
  long long exponent = 0;
  if (i < digits.size()) {
    const char* first = digits.data() + i + 1;
    const char* last = digits.data() + digits.size();
    if (first < last && *first == '+') ++first;
    long long parsed = 0;
    const auto r = std::from_chars(first, last, parsed);
    // An exponent too long for 64 bits leaves parsed at 0, so its sign alone picks a value large
    // enough to outweigh any ordinary count of digits.
    if (r.ec == std::errc::result_out_of_range) parsed = *first == '-' ? -1'000'000'000LL : 1'000'000'000LL;
    exponent = parsed;
  }
  return magnitude + exponent > 0;
}

void write_value(std::string& out, const JsonValue& value) {
  switch (value.kind) {
    case JsonKind::null:
      out += "null";
      return;
    case JsonKind::boolean:
      out += value.boolean ? "true" : "false";
      return;
    case JsonKind::number:
      write_number(out, value.number);
      return;
    case JsonKind::string:
      json_write_string(out, value.text);
      return;
    case JsonKind::array: {
      out.push_back('[');
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) out.push_back(',');
        write_value(out, value.items[i]);
      }
      out.push_back(']');
      return;
    }
    case JsonKind::object: {
      out.push_back('{');
      for (std::size_t i = 0; i < value.members.size(); ++i) {
        if (i > 0) out.push_back(',');
        json_write_string(out, value.members[i].key);
        out.push_back(':');
        write_value(out, value.members[i].value);
      }
      out.push_back('}');
      return;
    }
  }
  // Reached only when kind holds a number outside the enum; the output still stays well formed.
  out += "null";
}

}  // namespace

JsonValue JsonValue::of(bool value) {
  JsonValue v;
  v.kind = JsonKind::boolean;
  v.boolean = value;
  return v;
}

JsonValue JsonValue::of(double value) {
  JsonValue v;
  v.kind = JsonKind::number;
  v.number = value;
  return v;
}

JsonValue JsonValue::of(std::string value) {
  JsonValue v;
  v.kind = JsonKind::string;
  v.text = std::move(value);
  return v;
}

JsonValue JsonValue::array() {
  JsonValue v;
  v.kind = JsonKind::array;
  return v;
}

JsonValue JsonValue::object() {
  JsonValue v;
  v.kind = JsonKind::object;
  return v;
}

bool JsonValue::is_real() const { return kind == JsonKind::number && !std::isnan(number); }

const JsonValue& JsonValue::find(std::string_view key) const {
  if (kind != JsonKind::object) return null_value();
  for (const JsonMember& m : members)
    if (m.key == key) return m.value;
  return null_value();
}

JsonValue& JsonValue::set(std::string_view key, JsonValue value) {
  // Only the kind changes here: items or text left from an earlier kind stay in memory, and the
  // writer passes over them.
  kind = JsonKind::object;
  for (JsonMember& m : members) {
    if (m.key == key) {
      m.value = std::move(value);
      return m.value;
    }
  }
  // Appending may move the whole list, so references obtained earlier from set() or find() on this
  // object must not be used afterwards.
  members.push_back(JsonMember{std::string(key), std::move(value)});
  return members.back().value;
}

JsonValue& JsonValue::push(JsonValue value) {
  kind = JsonKind::array;
  items.push_back(std::move(value));
  return items.back();
}

std::int64_t JsonValue::int_or(std::int64_t fallback) const {
  if (!is_real()) return fallback;
  const double r = std::round(number);
  // As a double this literal is 2 to the 63rd, one more than the largest 64-bit integer, so the
  // test has to include equality: casting that value would be undefined.
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

const std::string& JsonValue::text_or_empty() const {
  static const std::string empty;
  return kind == JsonKind::string ? text : empty;
}

double json_number(const JsonValue& object, std::string_view key, double fallback) {
  const JsonValue& v = object.find(key);
  return v.is_number() ? v.number : fallback;
}

std::int64_t json_int(const JsonValue& object, std::string_view key, std::int64_t fallback) {
  return object.find(key).int_or(fallback);
}

bool json_bool(const JsonValue& object, std::string_view key, bool fallback) {
  const JsonValue& v = object.find(key);
  return v.is_bool() ? v.boolean : fallback;
}

std::string json_string(const JsonValue& object, std::string_view key, const std::string& fallback) {
  const JsonValue& v = object.find(key);
  return v.is_string() ? v.text : fallback;
}

void json_write(std::string& out, const JsonValue& value) { write_value(out, value); }

void json_write_string(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('"');
  for (const char ch : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
    // characters below 32; the cast lets UTF-8 text through unescaped.
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case 8: out += "\\b"; break;
      case 9: out += "\\t"; break;
      case 10: out += "\\n"; break;
      case 12: out += "\\f"; break;
      case 13: out += "\\r"; break;
      case 34: out += "\\\""; break;
      case 92: out += "\\\\"; break;
      default:
        if (b < 32) {
          // Control bytes without a short escape get four hex digits, the first two always 00:
          // byte 31 ends in 1F.
          out += "\\u00";
          out.push_back(kHex[b >> 4]);
          out.push_back(kHex[b & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

std::string json_to_string(const JsonValue& value) {
  std::string out;
  json_write(out, value);
  return out;
}

bool json_parse(std::string_view text, JsonValue& value, std::string* error) {
  JsonParser parser(text);
  bool ok = parser.parse_value(value);
  std::string message = parser.error();
  if (ok) {
    // One good value is not enough, since the text must end after it: "1 2" parses the 1 and then
    // fails at offset 2. Blanks after the value are allowed.
    parser.skip_whitespace();
    if (!parser.at_end()) {
      ok = false;
      message = "trailing characters at offset " + std::to_string(parser.position());
    }
  }
  if (!ok && error) *error = message;
  return ok;
}

void JsonParser::skip_whitespace() {
  while (position_ < text_.size() && is_space(text_[position_])) ++position_;
}

bool JsonParser::fail(std::string_view message) {
  // The first failure wins, so message and offset keep pointing at the earliest error. The result
  // is always false, which lets callers return it directly.
  if (error_.empty()) {
    error_.assign(message);
    error_ += " at offset ";
    error_ += std::to_string(position_);
  }
  return false;
}

bool JsonParser::expect(char byte) {
  skip_whitespace();
  if (position_ < text_.size() && text_[position_] == byte) {
    ++position_;
    return true;
  }
  return fail(std::string("expected '") + byte + "'");
}

bool JsonParser::parse_value(JsonValue& out) {
  skip_whitespace();
  if (at_end()) return fail("unexpected end");
  // The test sees the count before it is raised, so depths 0 to 255 pass and depth 256 fails. This
  // bounds the recursion, and with it the stack that nested input can use.
  if (level_++ >= kJsonNestingLimit) return fail("nesting too deep");
  // Leaves the level on success only; a failure ends the whole parse, so the count no longer
  // matters then.
  const auto done = [&](bool ok) {
    if (ok) --level_;
    return ok;
  };
  const char c = text_[position_];
  const std::string_view rest = text_.substr(position_);
  // Clears whatever a reused value held before. The null branch below relies on this and sets
  // nothing itself.
  out = JsonValue{};
  if (c == '"') {
    out.kind = JsonKind::string;
    return done(parse_string(out.text));
  }
  if (c == '[') {
    ++position_;
    out.kind = JsonKind::array;
    skip_whitespace();
    // The empty array needs its own test because the loop demands a value after the bracket and
    // after each comma; "[1,]" therefore fails as a bad number at the closing bracket.
    if (position_ < text_.size() && text_[position_] == ']') {
      ++position_;
      return done(true);
    }
    for (;;) {
      // The element is parsed in place. The recursion changes only that element's own subtree, so
      // the reference to it stays valid.
      out.items.emplace_back();
      if (!parse_value(out.items.back())) return false;
      skip_whitespace();
      if (position_ < text_.size() && text_[position_] == ',') {
        ++position_;
        continue;
      }
      return done(expect(']'));
    }
  }
  if (c == '{') {
    ++position_;
    out.kind = JsonKind::object;
    skip_whitespace();
    if (position_ < text_.size() && text_[position_] == '}') {
      ++position_;
      return done(true);
    }
    for (;;) {
      JsonMember member;
      // The short circuit enforces the order key, colon, value, and a member that fails halfway is
      // never added to the list.
      if (!parse_string(member.key) || !expect(':') || !parse_value(member.value)) return false;
      out.members.push_back(std::move(member));
      skip_whitespace();
      if (position_ < text_.size() && text_[position_] == ',') {
        ++position_;
        continue;
      }
      return done(expect('}'));
    }
  }
  // Literals match by prefix, so "truex" yields true and leaves the x for the caller to reject.
  if (rest.substr(0, 4) == "true") {
    position_ += 4;
    out = JsonValue::of(true);
    return done(true);
  }
  if (rest.substr(0, 5) == "false") {
    position_ += 5;
    out = JsonValue::of(false);
    return done(true);
  }
  if (rest.substr(0, 4) == "null") {
    position_ += 4;
    return done(true);
  }
  // Whatever matched nothing above is tried as a number, so a stray letter is reported as "bad
  // number".
  out.kind = JsonKind::number;
  return done(parse_number(out.number));
}

bool JsonParser::parse_hex4(std::uint32_t& out) {
  if (text_.size() - position_ < 4) return fail("short \\u escape");
  out = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text_[position_++];
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return fail("bad hex digit");
    }
    out = out * 16 + digit;
  }
  return true;
}

bool JsonParser::parse_string(std::string& out) {
  if (!expect('"')) return false;
  out.clear();
  for (;;) {
    if (at_end()) return fail("unterminated string");
    const char c = text_[position_++];
    if (c == '"') return true;
    // Other bytes are copied as they come, raw control characters included; the writer escapes
    // those when the text goes out again.
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (at_end()) return fail("dangling escape");
    const char e = text_[position_++];
    switch (e) {
      case '"': out.push_back('"'); break;
      case '/': out.push_back('/'); break;
      case '\\': out.push_back('\\'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        std::uint32_t code = 0;
        if (!parse_hex4(code)) return false;
        // A high surrogate is joined only when a whole second escape, six bytes, can follow;
        // otherwise it is appended alone.
        if (code >= 0xD800 && code <= 0xDBFF && text_.size() - position_ >= 6 && text_[position_] == '\\' &&
            text_[position_ + 1] == 'u') {
          position_ += 2;
          std::uint32_t low = 0;
          if (!parse_hex4(low)) return false;
          // D83D followed by DE00 gives 0x10000 + 0x3D * 1024 + 0x200 = 0x1F600. When the second
          // escape is no low surrogate, both together become the single replacement character
          // FFFD.
          code = low >= 0xDC00 && low <= 0xDFFF ? 0x10000 + (code - 0xD800) * 1024 + (low - 0xDC00) : 0xFFFD;
        }
        append_code_point(out, code);
        break;
      }
      default:
        return fail("bad escape");
    }
  }
}

bool JsonParser::parse_number(double& out) {
  const std::size_t start = position_;
  bool signed_start = false;
  if (position_ < text_.size() && (text_[position_] == '-' || text_[position_] == '+')) {
    signed_start = true;
    ++position_;
  }
  while (position_ < text_.size() && is_number_byte(text_[position_])) ++position_;
  if (position_ == start) return fail("bad number");
  // from_chars takes no plus sign; after an explicit sign no second one.
  const char* first = text_.data() + start;
  const char* last = text_.data() + position_;
  bool negative = false;
  if (signed_start) {
    negative = *first == '-';
    ++first;
    if (first < last && (*first == '-' || *first == '+')) return fail("bad number");
  }
  double value = 0;
  const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
  // The scan above only finds where the number may end; from_chars must use all of it. "1-2" is
  // scanned whole but conversion stops at the minus, so it fails. A range error is let through and
  // settled next.
  if (r.ptr != last || (r.ec != std::errc{} && r.ec != std::errc::result_out_of_range)) return fail("bad number");
  if (r.ec == std::errc::result_out_of_range)
    value = overflows({first, static_cast<std::size_t>(last - first)}) ? std::numeric_limits<double>::infinity() : 0.0;
  // The sign was stripped before conversion and returns here, so -1e400 becomes negative infinity.
  out = negative ? -value : value;
  return true;
}

}  // namespace phototiff
