#pragma once

// Reading the option dictionaries the canvas and the engine answer: a
// number entry is its value, 0 when missing, not a number or not finite; a
// flag is a number's truth value, false when missing; a text entry missing
// or not text takes the caller's default.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace brenlow {

double dictionaryDouble(std::string_view key, const nlohmann::json& dictionary);
bool dictionaryBool(std::string_view key, const nlohmann::json& dictionary);
std::string dictionaryText(std::string_view key, const nlohmann::json& dictionary, std::string_view fallback);

}  // namespace brenlow
