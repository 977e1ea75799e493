#pragma once

// Portable Float Map: a text header ("PF" colour or "Pf" gray, width,
// height, scale) and 32-bit float samples, bottom row first, little-endian
// when the scale is negative. Files open as 16-bit one-layer documents,
// samples clipped to 0..1; written files span 0..1 with scale -1.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

bool is_pfm(const std::uint8_t* bytes, std::uint64_t length);
std::unique_ptr<DivuzDocument> decode_pfm(const std::uint8_t* bytes, std::uint64_t length, std::string* error);
// Samples: 16-bit, 1 or 3 a pixel, top row first, no padding.
bool write_pfm(const std::uint16_t* samples, std::int32_t width, std::int32_t height, std::int32_t channels,
               std::vector<std::uint8_t>& out, std::string* error);

}  // namespace photodoc
