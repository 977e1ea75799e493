#pragma once

// Pieces shared by the Photoshop writers and readers: the colour channel
// count of a document's layers, and channels of rows measured, then stored
// raw or packed one row at a time with PackBits as they are written, or
// deflated whole with row prediction (compression 3) when planned.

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

// A channel's rows and how the file stores them: raw (compression 0, the
// rows back to back) or packed (compression 1: a count per row, then each
// row packed with PackBits).
struct ChannelRows {
  std::int32_t rows = 0;
  std::uint64_t row_bytes = 0;
  RowSource row;
  bool raw = false;
  std::vector<std::uint32_t> lengths;  // each row's packed length, when packed
  // The counts and the compression field little-endian (the layer block of
  // a little-endian TIFF file); the rows come from `row` as they are stored.
  bool little_endian = false;

  // The rows' data without the compression field: raw rows, or counts and packed rows.
  std::uint64_t data_size(bool psb) const;
  // The channel as the layer section stores it: the compression field first.
  std::uint64_t stored_size(bool psb) const { return 2 + data_size(psb); }
};

// Measures every row of `rows` rows of `row_bytes` bytes packed, in row
// bands on the worker pool, without keeping the packed bytes. With
// `raw_allowed`, a channel that packing would not make smaller is stored raw.
ChannelRows plan_channel(std::int32_t rows, std::uint64_t row_bytes, RowSource row, bool raw_allowed, bool psb);

// Writes the row counts of a packed channel (nothing for a raw one).
bool write_row_counts(ByteSink& sink, const ChannelRows& channel, bool psb);
// Writes the rows as planned, raw or packed: bands are made on the worker
// pool a few at a time and written in order, so only those bands are held.
bool write_channel_rows(ByteSink& sink, const ChannelRows& channel);
// The compression field, the counts and the rows.
bool write_channel(ByteSink& sink, const ChannelRows& channel, bool psb);

// Appends a row count: 2 bytes, or 4 with `psb`, big-endian unless `little`.
void put_row_count(Bytes& out, std::uint32_t count, bool psb, bool little = false);

// The whole channel as it is stored with ZIP and prediction: the compression
// field 3, then one zlib stream of every row with each sample stored as its
// difference from the one before it in the row (`sample_bytes` 1 or 2, in
// the byte order the rows have). False when zlib fails.
bool deflate_channel(const ChannelRows& channel, int sample_bytes, Bytes& out);

}  // namespace phototiff
