#pragma once

// Sun Raster: depths 1, 8, 24 and 32, uncompressed or byte-encoded, with or
// without an RGB colour map, read into one-layer 8-bit documents; written at
// depth 1 (Bitmap), 8 (grey or palette) or 24.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-formats/historical/retro_assembly.h"

namespace photodoc {

bool is_sun_raster(const std::uint8_t* bytes, std::uint64_t length);
std::unique_ptr<DivuzDocument> decode_sun_raster(const std::uint8_t* bytes, std::uint64_t length, std::string* error);
// `encode` nonzero writes the byte-encoded type 2; the save road passes 0.
bool write_sun_raster(const RetroImage& image, int encode, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace photodoc
