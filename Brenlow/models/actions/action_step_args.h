#pragma once

// Reading a recorded step's arguments: a value of the wrong kind reads as
// missing, never as an error, since library files come from anywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

// A number, as its integer value (truncated toward zero, clamped to int32).
std::optional<std::int64_t> actionIntArg(const nlohmann::json& args, const char* key);
// A number or Boolean; false when missing.
bool actionFlagArg(const nlohmann::json& args, const char* key);
// An array of numbers only, each as an integer; missing otherwise.
std::optional<std::vector<std::int64_t>> actionIntListArg(const nlohmann::json& args, const char* key);
std::optional<std::string> actionTextArg(const nlohmann::json& args, const char* key);

}  // namespace brenlow
