#pragma once

// PCX: versions 0 and 2 to 5, uncompressed or run-length encoded, 1 to 4
// planes of 1, 2, 4 or 8 bits, read into one-layer 8-bit documents; written
// as version 5 run-length encoded files (1 bit Bitmap, 8-bit grey or
// palette, or 24-bit in three planes).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-formats/historical/retro_assembly.h"

namespace photodoc {

bool is_pcx(const std::uint8_t* bytes, std::uint64_t length);
std::unique_ptr<DivuzDocument> decode_pcx(const std::uint8_t* bytes, std::uint64_t length, std::string* error);
// Exactly `needed` decoded bytes of the data after the 128-byte header.
bool pcx_read_body(const std::uint8_t* bytes, std::uint64_t length, int encoding, std::uint64_t needed,
                   std::vector<std::uint8_t>& body, std::string* error);
bool write_pcx(const RetroImage& image, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace photodoc
