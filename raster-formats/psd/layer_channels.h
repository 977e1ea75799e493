#pragma once

// Pieces shared by the Photoshop writers and readers: the colour channel
// count of a document's layers, and rows packed one by one with PackBits.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_writing.h"

namespace phototiff {

// Colour channels of every layer record: 1 Grayscale, 3 RGB and Lab, 4
// CMYK; for Multichannel the colour planes of the first pixel layer that has
// any (at least 1); 1 for Bitmap and Indexed.
std::int32_t layer_colour_count(const photodoc::DivuzDocument& document);

// The bytes of row y; `scratch` is the caller's buffer for rows that must be
// built first. Called from several threads at once for different rows.
using RowSource = std::function<std::span<const std::uint8_t>(std::int32_t y, std::vector<std::uint8_t>& scratch)>;

struct PackedRows {
  std::vector<std::uint32_t> lengths;  // one per row
  Bytes data;                          // the packed rows back to back
};

// Packs every row separately; large channels are packed in row bands on the
// worker pool.
PackedRows pack_rows(std::int32_t rows, const RowSource& row);

// A channel as PackBits: 00 01, one row count per row (2 bytes, 4 with
// `psb`), then the rows.
Bytes encode_packbits_rows(std::int32_t rows, bool psb, const RowSource& row);

// Appends a row count: 2 bytes, or 4 with `psb`.
void put_row_count(Bytes& out, std::uint32_t count, bool psb);

}  // namespace phototiff
