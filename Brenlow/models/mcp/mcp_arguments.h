#pragma once

// How every raster tool of outside requests reads its arguments: a value
// that is missing, null or of another JSON type is absent, and nothing is
// converted between types (a number sent as a string is absent). Stateless.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The numbers of an array argument: present only when the key holds an
// array whose every element is a JSON number or boolean.
std::optional<std::vector<double>> mcp_arg_numbers(const nlohmann::json& args, const char* key);

// A whole number (fraction dropped toward zero) that fits 32 bits; none for
// a non-finite value or one beyond the range.
std::optional<std::int32_t> mcp_int32_of(double value);

// The first six whole numbers of an array of numbers, 0 past its end; six
// zeros when the key holds no such array. Values are held to 32 bits.
std::array<std::int32_t, 6> mcp_arg_six_ints(const nlohmann::json& args, const char* key);

// (x, y) of a dictionary argument whose "x" and "y" are numbers, each
// rounded to the nearest whole pixel; none otherwise (or past 32 bits).
std::optional<std::pair<std::int64_t, std::int64_t>> mcp_arg_point(const nlohmann::json& args, const char* key);

// {x, y, width, height} of a dictionary argument whose four entries are
// finite numbers with width and height above 0; none otherwise.
struct WexoMCPBox {
  double x = 0, y = 0, width = 0, height = 0;
};
std::optional<WexoMCPBox> mcp_arg_box(const nlohmann::json& args, const char* key);

// {x, y, width, height} of the top-level "x", "y", "width" and "height":
// "x" a JSON number, the others through mcp_arg_double, all present, width
// and height above 0 and all finite; none otherwise.
std::optional<std::array<double, 4>> mcp_arg_select_rect(const nlohmann::json& args);
// The whole numbers (fractions dropped toward zero) of an array argument
// whose every element is a JSON number; none otherwise. Each is held to
// 32 bits; a non-finite element gives none.
std::optional<std::vector<std::int64_t>> mcp_arg_int_array(const char* key, const nlohmann::json& args);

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
