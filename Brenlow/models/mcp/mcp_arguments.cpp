#include "Brenlow/models/mcp/mcp_arguments.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace brenlow {

namespace {

using json = nlohmann::json;

const json* member(const json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The Unicode space characters a text may carry around a colour: ASCII
// blanks and tabs, no-break space, the General Punctuation spaces, the
// ideographic space. Line breaks are not among them.
std::size_t space_length(std::string_view text, std::size_t at) {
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
    if (value->is_number_unsigned()) {
      const std::uint64_t u = value->get<std::uint64_t>();
      return u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                         : std::int64_t(u);
    }
    return value->get<std::int64_t>();
  }
  if (value->is_number_float()) {
    const double d = std::trunc(value->get<double>());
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
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::uint32_t> mcp_arg_hex_color(const std::string& text) {
  std::string_view rest = text;
  while (std::size_t n = space_length(rest, 0)) rest.remove_prefix(n);
  while (std::size_t n = trailing_space_length(rest)) rest.remove_suffix(n);
  if (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
  if (rest.size() != 6) return std::nullopt;
  std::uint32_t colour = 0;
  for (char c : rest) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                   ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F')                   ? c - 'A' + 10
                                                                 : -1;
    if (digit < 0) return std::nullopt;
    colour = colour << 4 | std::uint32_t(digit);
  }
  return colour;
}

namespace {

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

std::string mcp_mode_key(int mode) {
  for (const ModeName& row : kModeNames) {
    if (row.mode == mode) return row.name;
  }
  return "rgb";
}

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
  return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

std::string mcp_expand_tilde(const std::string& path) {
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return path;
  return std::string(home) + path.substr(1);
}

}  // namespace brenlow
