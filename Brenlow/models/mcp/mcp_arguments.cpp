/*
 * Turns loosely typed JSON tool arguments into checked C++ values, answering an unusable argument
 * with an empty optional or a fixed default. The scalar readers look a key up through member() and
 * test its JSON type before get<>(), because nlohmann throws on a type mismatch. Readers of
 * coordinates and whole-number arrays pass their doubles through mcp_int32_of, which checks the
 * range before the cast. The name lookups lower-case their input and compare it with fixed
 * spellings. No state is kept, so calls may come in any order.
 */
#include "Brenlow/models/mcp/mcp_arguments.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace brenlow {

namespace {

using json = nlohmann::json;

// The pointer refers into args, so it holds only while args lives unchanged. A key holding JSON
// null gives a non-null pointer; the callers' type tests turn that into absent.
const json* member(const json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

std::string lower(std::string text) {
  // Bytes of UTF-8 text can be negative as plain char, for which std::tolower is undefined.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The Unicode space characters a text may carry around a colour: ASCII
// blanks and tabs, no-break space, the General Punctuation spaces, the
// ideographic space. Line breaks are not among them.
std::size_t space_length(std::string_view text, std::size_t at) {
  // Without the cast, a signed char would never equal constants such as 0xC2.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (at >= text.size()) return 0;
  if (byte(at) == ' ' || byte(at) == '\t' || byte(at) == '\v' || byte(at) == '\f') return 1;
  if (at + 1 < text.size() && byte(at) == 0xC2 && byte(at + 1) == 0xA0) return 2;
  if (at + 2 < text.size() && byte(at) == 0xE2 && byte(at + 1) == 0x80 && byte(at + 2) <= 0x8A) return 3;
  if (at + 2 < text.size() && byte(at) == 0xE2 && byte(at + 1) == 0x80 && byte(at + 2) == 0xAF) return 3;
  if (at + 2 < text.size() && byte(at) == 0xE2 && byte(at + 1) == 0x81 && byte(at + 2) == 0x9F) return 3;
  if (at + 2 < text.size() && byte(at) == 0xE3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80) return 3;
  if (at + 2 < text.size() && byte(at) == 0xE1 && byte(at + 1) == 0x9A && byte(at + 2) == 0x80) return 3;
  return 0;
}

// Tries each length a space can have, since UTF-8 is matched from its first byte. For text ending
// in C2 A0, n = 1 sees only A0 and fails, then n = 2 matches. Requiring the length to equal n
// makes the match end exactly at the end of the text.
std::size_t trailing_space_length(std::string_view text) {
  for (std::size_t n : {std::size_t(1), std::size_t(2), std::size_t(3)}) {
    if (text.size() >= n && space_length(text, text.size() - n) == n) return n;
  }
  return 0;
}

}  // namespace

std::optional<std::int64_t> mcp_arg_int(const json& args, const char* key) {
  const json* value = member(args, key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_integer()) {
    // is_number_integer() is also true for unsigned values; reading one above the signed maximum
    // directly as int64 would turn it negative.
    if (value->is_number_unsigned()) {
      const std::uint64_t u = value->get<std::uint64_t>();
      return u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                         : std::int64_t(u);
    }
    return value->get<std::int64_t>();
  }
  if (value->is_number_float()) {
    const double d = std::trunc(value->get<double>());
    // The limits lie just inside the 64-bit range, so the cast below is defined. The negated
    // comparison also catches NaN, which gives the minimum.
    if (!(d > -9.2e18)) return std::numeric_limits<std::int64_t>::min();
    if (!(d < 9.2e18)) return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(d);
  }
  return std::nullopt;
}

std::optional<double> mcp_arg_double(const json& args, const char* key) {
  const json* value = member(args, key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  // Finiteness is not tested here; mcp_arg_select_rect does that for itself.
  if (value->is_number()) return value->get<double>();
  return std::nullopt;
}

std::optional<bool> mcp_arg_bool(const json& args, const char* key) {
  const json* value = member(args, key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0.0;
  return std::nullopt;
}

std::optional<std::string> mcp_arg_string(const json& args, const char* key) {
  const json* value = member(args, key);
  if (!value || !value->is_string()) return std::nullopt;
  const std::string& text = value->get_ref<const std::string&>();
  // An empty string counts as absent, so callers handle "" and a missing key alike.
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::uint32_t> mcp_arg_hex_color(const std::string& text) {
  std::string_view rest = text;
  while (std::size_t n = space_length(rest, 0)) rest.remove_prefix(n);
  while (std::size_t n = trailing_space_length(rest)) rest.remove_suffix(n);
  // Only one '#' goes, and only after trimming. "# ff0000" keeps its inner blank, is 7 bytes long
  // and fails the length test.
  if (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
  if (rest.size() != 6) return std::nullopt;
  std::uint32_t colour = 0;
  for (char c : rest) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                   ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F')                   ? c - 'A' + 10
                                                                 : -1;
    if (digit < 0) return std::nullopt;
    // Each digit moves the earlier ones up four bits: "1a" goes from 0 to 1 to 0x1A, and "ff8000"
    // ends as 0xFF8000.
    colour = colour << 4 | std::uint32_t(digit);
  }
  return colour;
}

namespace {

// Names must be lower-case here, because mcp_mode_from_name lower-cases only its input.
struct ModeName {
  const char* name;
  int mode;
};

// The first name of each code is the one descriptions write.
constexpr ModeName kModeNames[] = {{"bitmap", 0}, {"grayscale", 1}, {"gray", 1}, {"indexed", 2},
                                   {"rgb", 3},    {"cmyk", 4},      {"lab", 5},  {"multichannel", 6}};

}  // namespace

std::optional<int> mcp_mode_from_name(const std::string& name) {
  const std::string key = lower(name);
  for (const ModeName& row : kModeNames) {
    if (key == row.name) return row.mode;
  }
  return std::nullopt;
}

// Stops at the first matching row, so "gray" read as 1 comes back as "grayscale".
std::string mcp_mode_key(int mode) {
  for (const ModeName& row : kModeNames) {
    if (row.mode == mode) return row.name;
  }
  return "rgb";
}

// A misspelt name is not reported: it gives 0, just like an absent one.
int mcp_selection_op_from_name(const std::optional<std::string>& name) {
  if (!name) return 0;
  const std::string key = lower(*name);
  if (key == "add") return 1;
  if (key == "subtract") return 2;
  if (key == "intersect") return 3;
  return 0;
}

int mcp_resample_from_name(const std::optional<std::string>& name) {
  if (!name) return 2;
  const std::string key = lower(*name);
  if (key == "nearest") return 0;
  if (key == "bilinear") return 1;
  if (key == "auto" || key == "automatic") return 3;
  if (key == "lanczos") return 4;
  return 2;
}

json mcp_rect_result(double x, double y, double width, double height) {
  // Member by member: a braced list builds each member as a pair array
  // first and copies it into the object.
  json rect = json::object();
  rect.emplace("height", height);
  rect.emplace("width", width);
  rect.emplace("x", x);
  rect.emplace("y", y);
  return rect;
}

std::string mcp_expand_tilde(const std::string& path) {
  // "~name/x" stays as it is, since only the current user's home is looked up.
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return path;
  // The slash is kept from the path: "~/a" with HOME "/home/u" gives "/home/u/a".
  return std::string(home) + path.substr(1);
}

// One unusable element rejects the whole array, while an empty array gives a present but empty
// vector.
std::optional<std::vector<double>> mcp_arg_numbers(const json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(key);
  if (it == args.end() || !it->is_array()) return std::nullopt;
  std::vector<double> numbers;
  numbers.reserve(it->size());
  for (const json& element : *it) {
    if (element.is_boolean()) {
      numbers.push_back(element.get<bool>() ? 1.0 : 0.0);
    } else if (element.is_number()) {
      numbers.push_back(element.get<double>());
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

std::optional<std::int32_t> mcp_int32_of(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double whole = std::trunc(value);
  // Tested after truncation, so 2147483647.9 still passes as 2147483647. Casting a double beyond
  // the range would be undefined.
  if (whole < -2147483648.0 || whole > 2147483647.0) return std::nullopt;
  return std::int32_t(whole);
}

std::array<std::int32_t, 6> mcp_arg_six_ints(const json& args, const char* key) {
  std::array<std::int32_t, 6> six{};
  const std::optional<std::vector<double>> numbers = mcp_arg_numbers(args, key);
  if (!numbers) return six;
  for (std::size_t i = 0; i < 6 && i < numbers->size(); ++i) {
    const double n = (*numbers)[i];
    // Unlike mcp_int32_of, this clamps: 3e9 becomes 2147483647. NaN would pass through clamp
    // unchanged, so non-finite values become 0 before any cast.
    six[i] = std::isfinite(n) ? std::int32_t(std::clamp(std::trunc(n), -2147483648.0, 2147483647.0)) : 0;
  }
  return six;
}

std::optional<std::pair<std::int64_t, std::int64_t>> mcp_arg_point(const json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(key);
  if (it == args.end() || !it->is_object()) return std::nullopt;
  const auto x = it->find("x"), y = it->find("y");
  if (x == it->end() || y == it->end() || !x->is_number() || !y->is_number()) return std::nullopt;
  // Rounding comes first, halves away from zero (2.5 to 3, -2.5 to -3), so the truncation inside
  // mcp_int32_of changes nothing more.
  const std::optional<std::int32_t> px = mcp_int32_of(std::round(x->get<double>()));
  const std::optional<std::int32_t> py = mcp_int32_of(std::round(y->get<double>()));
  if (!px || !py) return std::nullopt;
  return std::make_pair(std::int64_t(*px), std::int64_t(*py));
}

std::optional<WexoMCPBox> mcp_arg_box(const json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(key);
  if (it == args.end() || !it->is_object()) return std::nullopt;
  double values[4];
  // This order must match the fields of WexoMCPBox, which is filled by position below.
  const char* keys[4] = {"x", "y", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    const auto v = it->find(keys[i]);
    if (v == it->end() || !v->is_number()) return std::nullopt;
    values[i] = v->get<double>();
    if (!std::isfinite(values[i])) return std::nullopt;
  }
  if (!(values[2] > 0) || !(values[3] > 0)) return std::nullopt;
  return WexoMCPBox{values[0], values[1], values[2], values[3]};
}

std::optional<std::array<double, 4>> mcp_arg_select_rect(const json& args) {
  const json* x = member(args, "x");
  // A boolean "x" gives none, whereas "width": true is read as 1 by mcp_arg_double.
  if (!x || !x->is_number()) return std::nullopt;
  const std::optional<double> y = mcp_arg_double(args, "y"), width = mcp_arg_double(args, "width"),
                              height = mcp_arg_double(args, "height");
  if (!y || !width || !height) return std::nullopt;
  const std::array<double, 4> rect = {x->get<double>(), *y, *width, *height};
  for (double v : rect) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  if (!(rect[2] > 0) || !(rect[3] > 0)) return std::nullopt;
  return rect;
}

// Takes the key before args, unlike the other readers. Booleans are refused, and one element
// beyond 32 bits makes the whole result absent: [1.9, -1.9] gives 1 and -1, [1, 3e9] gives none.
std::optional<std::vector<std::int64_t>> mcp_arg_int_array(const char* key, const json& args) {
  const json* value = member(args, key);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::int64_t> numbers;
  numbers.reserve(value->size());
  for (const json& element : *value) {
    if (!element.is_number()) return std::nullopt;
    const std::optional<std::int32_t> whole = mcp_int32_of(element.get<double>());
    if (!whole) return std::nullopt;
    numbers.push_back(*whole);
  }
  return numbers;
}

}  // namespace brenlow
