#pragma once

// Script parameters: "@param" comment lines declare the values a script
// asks for; the entered texts are converted by kind and appended to the
// script as one last comment line "//__Wexo_JSX_ARGS__:" holding a JSON
// object keyed by the parameters' keys. Pure functions, main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

enum class WexoScriptParamKind { string, number, integer, boolean, choice };

std::optional<WexoScriptParamKind> script_param_kind_from_raw(std::string_view raw);

struct WexoScriptParam {
  std::int64_t index = 0;
  std::string label;
  std::string defaultValue;
  std::optional<std::string> key;
  WexoScriptParamKind kind = WexoScriptParamKind::string;
  std::optional<double> minValue, maxValue;
  std::vector<std::string> options;

  bool operator==(const WexoScriptParam&) const = default;
};

inline constexpr std::size_t kMaxScriptParams = 20;
inline constexpr std::string_view kScriptArgsMarker = "//__Wexo_JSX_ARGS__:";

std::vector<WexoScriptParam> parseScriptParams(std::string_view source);
WexoScriptParamKind scriptParamKind(std::string_view word);
std::optional<bool> parseScriptBool(std::string_view text);
// A String, Double, 64-bit Int or Bool, as JSON.
nlohmann::json scriptArgValue(std::string_view text, const WexoScriptParam& param);
// Non-ASCII characters (U+2028 and U+2029 among them) are written as \u
// escapes, so the line stays one line for every script reader.
std::string injectScriptArgs(const std::string& source, const std::vector<WexoScriptParam>& params,
                             const std::vector<std::string>& values);
std::optional<std::string> scriptValueText(const std::optional<nlohmann::json>& value);

// The platform's reading of a whole text as a decimal number (sign,
// fraction, exponent; the words for infinity and not-a-number); locale-free.
std::optional<double> script_number(std::string_view text);
// The shortest text that reads back as the number; whole numbers without a
// decimal point.
std::string script_number_text(double value);

}  // namespace brenlow
