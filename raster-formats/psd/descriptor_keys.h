#pragma once

// The keys and type codes of Photoshop action descriptors as the layer
// blocks write them, in the block's byte order (a little-endian TIFF layer
// block stores four-character codes reversed).

#include <string_view>

#include "raster-formats/bytes/byte_writing.h"

namespace phototiff {

// A key: four characters as a code, longer ones with their length.
void put_descriptor_key(Bytes& out, std::string_view key, bool little);
// A four-character type code ("long", "TEXT", "enum" ...).
void put_descriptor_type(Bytes& out, std::string_view type, bool little);

}  // namespace phototiff
