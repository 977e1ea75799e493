/*
 * Builds the source text of a page call piece by piece. Each argument is first turned into a
 * literal by one of the writers, and call() then joins the finished literals without touching
 * them. Lists go through JSON, and text can travel either escaped between quotes or as base64. No
 * state is kept.
 */
#include "Brenlow/models/engine/page_call_text.h"

#include <cmath>

#include "platform/base64.h"
#include "platform/numbers.h"

namespace brenlow::page_call {

std::string integer(std::int64_t value) { return std::to_string(value); }

std::string flag_integer(bool on) { return on ? "1" : "0"; }

std::string number(double value) {
  if (!std::isfinite(value)) return platform::format_shortest(value);
  const double magnitude = std::fabs(value);
  // Zero is excluded so that it takes the fixed form "0.0". 0.00005 and 1e16 go to the exponent
  // form, while 12 becomes "12" below and then "12.0".
  if (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16))
    return platform::format_shortest(value, platform::ShortestForm::General);
  std::string text = platform::format_shortest(value, platform::ShortestForm::Fixed);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string switch_text(bool on) { return on ? "true" : "false"; }

std::string quoted_text(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // One pass over the input keeps the backslash added before a quote from being doubled itself:
    // a\b'c gives 'a\\b\'c'.
    if (c == '\\') out += "\\\\";
    else if (c == '\'') out += "\\'";
    else out += c;
  }
  return out + "'";
}

std::string quoted_integer(std::int64_t value) { return "'" + integer(value) + "'"; }

std::string preview_text(std::string_view text) {
  std::string out = quoted_text(text);
  for (char& c : out) {
    if (c == '\n') c = ' ';
  }
  return out;
}

std::string quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ",";
    out += quoted_text(items[i]);
  }
  return out + "]";
}

namespace {

std::string json_list(const std::vector<std::string>& items) {
  try {
    return nlohmann::json(items).dump();
  } catch (const nlohmann::json::exception&) {
    // Text that is not UTF-8 cannot be written.
    return "[]";
  }
}

}  // namespace

// The second escaping protects the JSON's own backslashes: the item a"b is ["a\"b"] as JSON and
// '["a\\"b"]' here, which the page's string literal turns back into the JSON.
std::string quoted_json_text(const std::vector<std::string>& items) { return quoted_text(json_list(items)); }

// The base64 alphabet has neither quotes nor backslashes, so no escaping is needed.
std::string base64_text(std::string_view text) { return "'" + platform::base64_encode(text) + "'"; }

std::string page_decoded_text(std::string_view text) {
  return "wkutil.b64DecodeUnicode('" + platform::base64_encode(text) + "')";
}

std::string page_decoded_list(const std::vector<std::string>& items) { return page_decoded_text(json_list(items)); }

std::string json_base64(const nlohmann::json& document) {
  // Malformed UTF-8 becomes the replacement character here instead of throwing, so one bad string
  // does not cost the whole document.
  return "'" + platform::base64_encode(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) + "'";
}

// The prefix brings its own opening parenthesis: "f(" with 1 and 'a' gives f(1, 'a').
std::string call(std::string_view prefix, const std::vector<std::string>& arguments, std::string_view separator,
                 std::string_view suffix) {
  std::string out(prefix);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) out += separator;
    out += arguments[i];
  }
  out += suffix;
  return out;
}

}  // namespace brenlow::page_call
