#pragma once

// Appending the big-endian fields (numbers through platform/byte_order.h) of Photoshop structures and TIFF
// directories to a growing byte vector. The appends cannot fail.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


namespace phototiff {

using Bytes = std::vector<std::uint8_t>;

// The first four characters of `text`, padded with spaces to four.
void put_signature(Bytes& out, std::string_view text);

// One length byte min(length, 255), that many bytes of `text`, then zero
// bytes until the bytes appended are a multiple of `multiple` (at least 1).
void put_pascal_string(Bytes& out, std::string_view text, int multiple);

// Replaces the file at `path` with the bytes atomically: a failed write
// leaves the old file as it was. False with the reason in `error`.
bool write_bytes_to_file(const std::string& path, const Bytes& bytes, std::string* error);

}  // namespace phototiff
