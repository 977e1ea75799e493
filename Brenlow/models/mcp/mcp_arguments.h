#pragma once

// How every raster tool of outside requests reads its arguments: a value
// that is missing, null or of another JSON type is absent, and nothing is
// converted between types (a number sent as a string is absent). Stateless.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace brenlow {

// A JSON number or boolean (true 1, false 0), a fraction dropped toward zero;
// values beyond the 64-bit range are held at its ends.
std::optional<std::int64_t> mcp_arg_int(const nlohmann::json& args, const char* key);
// Any JSON number or boolean.
std::optional<double> mcp_arg_double(const nlohmann::json& args, const char* key);
// A JSON boolean, or a number with 0 as false and anything else as true.
std::optional<bool> mcp_arg_bool(const nlohmann::json& args, const char* key);
// A string of at least one character, returned unchanged (not trimmed).
std::optional<std::string> mcp_arg_string(const nlohmann::json& args, const char* key);
// 0xRRGGBB of "#rrggbb" or "rrggbb" (either case) after white space at both
// ends is removed; line breaks count as characters.
std::optional<std::uint32_t> mcp_arg_hex_color(const std::string& text);

// `photodoc::Mode` codes of the mode names, compared after lower-casing
// ("gray" and "grayscale" alike); absent for any other name.
std::optional<int> mcp_mode_from_name(const std::string& name);
// The lower-case name of a mode code, "rgb" for a code outside 0…6.
std::string mcp_mode_key(int mode);
// Combine codes: 1 add, 2 subtract, 3 intersect; 0 (replace) otherwise.
int mcp_selection_op_from_name(const std::optional<std::string>& name);
// Interpolation codes: 0 nearest, 1 bilinear, 3 automatic, 4 lanczos; 2
// (bicubic) otherwise.
int mcp_resample_from_name(const std::optional<std::string>& name);

// {"x", "y", "width", "height"} in document pixels, y counting down.
nlohmann::json mcp_rect_result(double x, double y, double width, double height);

// A leading "~" (alone or before "/") becomes the home folder.
std::string mcp_expand_tilde(const std::string& path);

}  // namespace brenlow
