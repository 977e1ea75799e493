#pragma once

// X pixmap, version 3: C source whose string literals hold a values line, a
// colour table and the pixel rows, each pixel a key of 1 to 4 characters.
// Read into RGB documents (colours declared None become transparency);
// written with an exact palette of at most 256 colours, never quantised.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "raster-formats/historical/retro_assembly.h"

namespace photodoc {

bool is_xpm(const std::uint8_t* bytes, std::uint64_t length);
std::unique_ptr<DivuzDocument> decode_xpm(const std::uint8_t* bytes, std::uint64_t length, std::string* error);
bool write_xpm(const RetroImage& image, const std::string& symbol, std::vector<std::uint8_t>& out, std::string& error);
// "None", "#rgb" in 3, 6, 9 or 12 hex digits, "grayNN" or an X colour name.
bool parse_xpm_colour(std::string_view text, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue,
                      bool& transparent);
// The writer's key of palette entry `index`, for 1 or 2 characters a pixel.
std::string xpm_pixel_key(std::int32_t index, int chars_per_pixel);

}  // namespace photodoc
