#include "Brenlow/models/mcp/mcp_tool_common.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace brenlow {

using json = nlohmann::json;

json mcp_refusal(const std::string& error) { return {{"ok", false}, {"error", error}}; }

std::string mcp_lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<std::uint64_t> mcp_arg_layer_id(const json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  std::uint64_t id = 0;
  if (it->is_number_unsigned()) {
    id = it->get<std::uint64_t>();
  } else if (it->is_number_integer()) {
    const std::int64_t value = it->get<std::int64_t>();
    if (value <= 0) return std::nullopt;
    id = std::uint64_t(value);
  } else {
    const double value = it->get<double>();
    // 2^64 is the first value that does not fit.
    if (!std::isfinite(value) || value < 1.0 || value >= 18446744073709551616.0) return std::nullopt;
    id = std::uint64_t(value);
  }
  if (id == 0) return std::nullopt;
  return id;
}

std::int64_t mcp_arg_opacity_255(const json& args, const char* key, std::int64_t absent) {
  if (!args.is_object()) return absent;
  const auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return absent;
  const double percent = it->get<double>();
  if (std::isnan(percent)) return absent;
  const double scaled = std::round(std::clamp(percent, -1e6, 1e6) * 255.0 / 100.0);
  return std::int64_t(std::clamp(scaled, 0.0, 255.0));
}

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
  if (whole < -2147483648.0 || whole > 2147483647.0) return std::nullopt;
  return std::int32_t(whole);
}

std::string mcp_layer_kind_key(int kind) {
  switch (kind) {
    case 1:
      return "pixel";
    case 2:
      return "group";
    case 3:
      return "smart_object";
    case 4:
      return "adjustment";
    default:
      return "none";
  }
}

}  // namespace brenlow
