#pragma once

// DPX (SMPTE 268M) and Cineon (Kodak 4.5) film scans into 16-bit one-layer
// documents. Code values are loaded as they are (a log file stays log) and
// widened to 16 bits by repeating their bits. Both byte orders, the usual
// packings and the four orientations without transposition are read; every
// size is checked against the file before anything is allocated.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

bool is_dpx(const std::uint8_t* bytes, std::uint64_t length);
bool is_cineon(const std::uint8_t* bytes, std::uint64_t length);
std::unique_ptr<DivuzDocument> decode_dpx(const std::uint8_t* bytes, std::uint64_t length, std::string* error);
std::unique_ptr<DivuzDocument> decode_cineon(const std::uint8_t* bytes, std::uint64_t length, std::string* error);

}  // namespace photodoc
