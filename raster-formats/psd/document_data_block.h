#pragma once

// The Photoshop document data block of layered TIFF files (tag 37724): a
// signature text, then tagged blocks, one of which ("Layr" 8-bit, "Lr16"
// 16-bit) holds the layer information.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "raster-formats/bytes/byte_writing.h"

namespace phototiff {

// The signature text, then one "8BIM" block: "Lr16" for depth 16, "Layr"
// otherwise; big-endian, padded to a multiple of 4. The payload must stay
// below 4 GiB; it becomes the block in place, without a second copy.
Bytes write_document_data_block(Bytes payload, int depth);
// The same block in pieces, for a payload written elsewhere: what comes
// before a payload of `payload_size` bytes (with `little`, the signature,
// key and length reversed, as a little-endian TIFF file stores them), and the
// zero bytes after it.
Bytes document_data_block_head(std::uint64_t payload_size, int depth, bool little = false);
std::uint64_t document_data_block_padding(std::uint64_t payload_size);

// The payload of the first "Layr" or "Lr16" block, read in the file's byte
// order (little-endian TIFF files store signatures and keys reversed); a
// length past the end yields the bytes there are. `depth` becomes 8 or 16.
bool read_document_data_block(const std::uint8_t* data, std::uint64_t size, bool big_endian, Bytes& out,
                              std::string* error = nullptr, int* depth = nullptr);
// The same payload in place, inside `data`.
bool find_document_data_block(const std::uint8_t* data, std::uint64_t size, bool big_endian,
                              std::span<const std::uint8_t>& out, std::string* error = nullptr, int* depth = nullptr);

}  // namespace phototiff
