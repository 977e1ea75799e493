/*
 * Turns "@param" declarations into typed parameters and later turns the entered texts into JSON
 * values for the script. parseScriptParams cuts a declaration into fields, tidies the default by
 * kind and numbers each accepted parameter. injectScriptArgs uses that number to find the entered
 * text, lets scriptArgValue convert it and hold it within the bounds, and appends the result to
 * the source. Unusable input falls back to a default or to the unchanged script; nothing is
 * reported as an error.
 */
#include "Brenlow/models/scripts/WexoScriptParams.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <charconv>
#include <cmath>
#include <regex>

namespace brenlow {

namespace {

using json = nlohmann::json;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the argument, so the text passed in must outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for negative char values, which bytes of non-ASCII
  // text can be.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

bool is_identifier(std::string_view key) {
  if (key.empty()) return false;
  auto first = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
  if (!first(key[0])) return false;
  return std::all_of(key.begin() + 1, key.end(), [&](char c) {
    return first(c) || std::isdigit(static_cast<unsigned char>(c));
  });
}

// Keeps empty pieces and returns at least one, so "a||b" cut at "|" gives "a", "", "b", and
// callers may read the first piece unchecked.
std::vector<std::string> split(std::string_view s, std::string_view by) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(by, start);
    out.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + by.size();
  }
  return out;
}

// Looks at a single value only, which is enough because scriptArgValue returns no arrays or
// objects.
bool has_non_finite(const json& value) {
  if (value.is_number_float()) return !std::isfinite(value.get<double>());
  return false;
}

}  // namespace

// Exact and case-sensitive, with no result for an unknown word, whereas scriptParamKind accepts
// synonyms and falls back to string.
std::optional<WexoScriptParamKind> script_param_kind_from_raw(std::string_view raw) {
  if (raw == "string") return WexoScriptParamKind::string;
  if (raw == "number") return WexoScriptParamKind::number;
  if (raw == "integer") return WexoScriptParamKind::integer;
  if (raw == "boolean") return WexoScriptParamKind::boolean;
  if (raw == "choice") return WexoScriptParamKind::choice;
  return std::nullopt;
}

std::optional<double> script_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view body = text;
  bool negative = false;
  // std::from_chars takes no plus sign, so the sign is handled here; a second one, as in "+-5", is
  // refused.
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
    if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  // The whole text has to be used up: "12px" stops at "p" and is no number.
  if (ptr != body.data() + body.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    value = std::isinf(value) || value != 0 ? HUGE_VAL : 0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string script_number_text(double value) {
  // Below 1e15 a whole double converts exactly to long long, so 3.0 gives "3"; larger or
  // fractional values take the shortest form below.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char buffer[64];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string();
}

WexoScriptParamKind scriptParamKind(std::string_view word) {
  const std::string w = lower(trim_blanks(word));
  if (w == "number" || w == "float" || w == "double" || w == "real") return WexoScriptParamKind::number;
  if (w == "integer" || w == "int") return WexoScriptParamKind::integer;
  if (w == "boolean" || w == "bool" || w == "flag" || w == "checkbox") return WexoScriptParamKind::boolean;
  if (w == "choice" || w == "enum" || w == "list" || w == "menu" || w == "popup") return WexoScriptParamKind::choice;
  return WexoScriptParamKind::string;
}

std::optional<bool> parseScriptBool(std::string_view text) {
  const std::string t = lower(trim(text));
  if (t == "1" || t == "true" || t == "yes" || t == "on" || t == "y") return true;
  // Empty text counts as false, not as unreadable, so a cleared boolean entry does not fall back
  // to its default.
  if (t == "0" || t == "false" || t == "no" || t == "off" || t == "n" || t.empty()) return false;
  return std::nullopt;
}

std::vector<WexoScriptParam> parseScriptParams(std::string_view source) {
  // The word boundary keeps "@params" from matching. The comment opener may be slashes, stars or a
  // slash with stars.
  static const std::regex declaration(R"(^[ \t]*(?://+|\*+|/\*+)[ \t]*@param\b[ \t]*(.*)$)");
  std::vector<WexoScriptParam> params;
  std::size_t start = 0;
  while (start <= source.size()) {
    std::size_t end = source.find_first_of("\r\n", start);
    const std::string line(source.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // Moving one past the end stops the loop after a last line without a break. A "\r\n" pair
    // merely yields an extra empty line, which does not match.
    start = end == std::string_view::npos ? source.size() + 1 : end + 1;
    std::smatch m;
    if (!std::regex_match(line, m, declaration)) continue;
    if (params.size() >= kMaxScriptParams) break;
    std::string body = m[1].str();
    // Drops the end of a one-line block comment, which would otherwise become part of the last
    // field.
    if (std::size_t close = body.find("*/"); close != std::string::npos) body.erase(close);
    std::vector<std::string> fields;
    for (const std::string& f : split(body, "|")) fields.emplace_back(trim(f));
    const std::string key = fields[0];
    if (!is_identifier(key)) continue;
    // The first declaration of a key wins; later ones are skipped and take no index.
    if (std::any_of(params.begin(), params.end(), [&](const WexoScriptParam& p) { return p.key == key; })) continue;
    WexoScriptParam p;
    p.key = key;
    p.label = fields.size() > 1 && !fields[1].empty() ? fields[1] : key;
    p.kind = fields.size() > 2 ? scriptParamKind(fields[2]) : WexoScriptParamKind::string;
    p.defaultValue = fields.size() > 3 ? fields[3] : "";
    const std::string extra = fields.size() > 4 ? fields[4] : "";
    // The position among accepted parameters, which is also the position of its text in the values
    // given to injectScriptArgs.
    p.index = std::int64_t(params.size());
    switch (p.kind) {
      case WexoScriptParamKind::boolean:
        p.defaultValue = parseScriptBool(p.defaultValue).value_or(false) ? "true" : "false";
        break;
      case WexoScriptParamKind::choice:
        for (const std::string& piece : split(extra, ",")) {
          std::string option(trim(piece));
          if (!option.empty()) p.options.push_back(option);
        }
        // A default outside the options is replaced: "Left, Right" with default "Top" starts as
        // "Left". Without options the default stays as written.
        if (!p.options.empty() && std::none_of(p.options.begin(), p.options.end(), [&](const std::string& o) {
              return equal_ignoring_case(o, p.defaultValue);
            })) {
          p.defaultValue = p.options.front();
        }
        break;
      case WexoScriptParamKind::number:
      case WexoScriptParamKind::integer:
        if (!extra.empty()) {
          // "0..100" sets both bounds, "5" only the lower one, and "..100" only the upper one,
          // since an empty piece is no number.
          std::vector<std::string> pieces = split(extra, "..");
          if (pieces.size() < 2) {
            p.minValue = script_number(trim(extra));
          } else {
            p.minValue = script_number(trim(pieces[0]));
            p.maxValue = script_number(trim(pieces[1]));
          }
        }
        if (p.defaultValue.empty()) p.defaultValue = "0";
        break;
      case WexoScriptParamKind::string:
        break;
    }
    params.push_back(std::move(p));
  }
  return params;
}

// Converts one entry by kind, falling back to the parameter's default when a boolean, choice or
// number cannot be read.
json scriptArgValue(std::string_view entered, const WexoScriptParam& param) {
  const std::string_view text = trim(entered);
  switch (param.kind) {
    case WexoScriptParamKind::boolean: {
      std::optional<bool> b = parseScriptBool(text);
      if (!b) b = parseScriptBool(param.defaultValue);
      return b.value_or(false);
    }
    case WexoScriptParamKind::choice:
      if (!param.options.empty()) {
        for (const std::string& o : param.options) {
          // Returns the option as declared, so entering "left" still hands "Left" to the script.
          if (equal_ignoring_case(o, text)) return o;
        }
        for (const std::string& o : param.options) {
          if (equal_ignoring_case(o, param.defaultValue)) return o;
        }
        return param.options.front();
      }
      return std::string(text);
    case WexoScriptParamKind::number:
    case WexoScriptParamKind::integer: {
      std::optional<double> n = script_number(text);
      // Second try with decimal commas: "2,5" becomes 2.5. A grouped "1,000" is therefore read as
      // 1.
      if (!n) {
        std::string comma(text);
        std::replace(comma.begin(), comma.end(), ',', '.');
        n = script_number(comma);
      }
      if (!n) n = script_number(param.defaultValue);
      double v = n.value_or(0);
      // The negated comparisons also catch not-a-number, which then takes the bound. The upper
      // bound is applied last, so it wins when the two are reversed.
      if (param.minValue && !(v >= *param.minValue)) v = *param.minValue;
      if (param.maxValue && !(v < *param.maxValue)) v = *param.maxValue;
      if (param.kind == WexoScriptParamKind::number) return v;
      if (!std::isfinite(v)) return v;  // refused when the line is written
      const double r = std::round(v);
      // The limit is 2 to the power 63, the first double too big for std::int64_t; casting it or
      // anything beyond would be undefined, so the result saturates.
      if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
      if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(r);
    }
    case WexoScriptParamKind::string:
      break;
  }
  return std::string(text);
}

std::string injectScriptArgs(const std::string& source, const std::vector<WexoScriptParam>& params,
                             const std::vector<std::string>& values) {
  if (params.empty() || values.empty()) return source;
  json object = json::object();
  for (const WexoScriptParam& p : params) {
    // An index without an entered text uses the default, so a short values list is allowed.
    const std::string& entered =
        p.index >= 0 && std::size_t(p.index) < values.size() ? values[std::size_t(p.index)] : p.defaultValue;
    json v = scriptArgValue(entered, p);
    // JSON cannot express infinity or not-a-number; one such value makes the script go out without
    // any arguments.
    if (has_non_finite(v)) return source;
    object[p.key.value_or("")] = std::move(v);
  }
  std::string text;
  try {
    // The replace handler swaps invalid UTF-8 for a replacement character instead of throwing.
    text = object.dump(-1, ' ', true, json::error_handler_t::replace);
  } catch (...) {
    return source;
  }
  for (char& c : text) {
    // A line break would end the comment and leave the rest to be read as script code.
    if (c == '\n' || c == '\r') c = ' ';
  }
  return source + "\n" + std::string(kScriptArgsMarker) + text + "\n";
}

std::optional<std::string> scriptValueText(const std::optional<json>& value) {
  if (!value || value->is_null()) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_array() || value->is_object()) return value->dump();
  // Dumped inside an array and stripped of the brackets: true becomes "[true]" and then "true".
  std::string text = json::array({*value}).dump();
  if (text.size() > 2) return text.substr(1, text.size() - 2);
  return value->dump();
}

}  // namespace brenlow
