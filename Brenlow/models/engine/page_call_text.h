#pragma once

// How the page bridge writes the arguments of a page call: each function
// gives the text one argument takes inside the call. Numbers are locale-free.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow::page_call {

// "12", "-3".
std::string integer(std::int64_t value);
// 1 or 0.
std::string flag_integer(bool on);
// The shortest text that reads back, always with a fraction in fixed form
// ("12.0", "0.25"); below 0.0001 and from 1e16 on in exponent form ("1e-05").
std::string number(double value);
// "true" or "false".
std::string switch_text(bool on);
// Between single quotes, backslashes doubled, then single quotes escaped.
std::string quoted_text(std::string_view text);
std::string quoted_integer(std::int64_t value);
// Quoted text with every line feed also turned into a space.
std::string preview_text(std::string_view text);
// "['a','b']".
std::string quoted_list(const std::vector<std::string>& items);
// The JSON text of the list ("[]" when it cannot be written), as quoted text.
std::string quoted_json_text(const std::vector<std::string>& items);
// Standard base64 of the UTF-8 bytes between single quotes, unescaped.
std::string base64_text(std::string_view text);
// "wkutil.b64DecodeUnicode('…')": the page reads the text back.
std::string page_decoded_text(std::string_view text);
std::string page_decoded_list(const std::vector<std::string>& items);
// The JSON document's base64 between single quotes.
std::string json_base64(const nlohmann::json& document);
// `prefix`, the arguments joined by `separator`, and `suffix`.
std::string call(std::string_view prefix, const std::vector<std::string>& arguments, std::string_view separator = ", ",
                 std::string_view suffix = ")");

}  // namespace brenlow::page_call
