#pragma once

// Writes a document as a TIFF file: one big-endian directory, the composite
// as interleaved strips (uncompressed, or LZW with the horizontal
// predictor) at 1, 8 or 16 bits, the transparency and every alpha channel
// as extra samples, and the layers, profile and image resources in their
// extra tags, so that the file reopens as the same document.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/psd/layer_raster.h"
#include "raster-formats/tiff/flatten_planes.h"

namespace phototiff {

struct TiffWriteOptions {
  bool lzw = true;
  // Deflate (Adobe ZIP) strips with the horizontal predictor in place of
  // LZW; applies only while `lzw` is set, so off still means uncompressed.
  bool zip = false;
  // Per channel (RRGGBB): each sample in strips of its own.
  bool planar = false;
  std::int32_t rows_per_strip = 64;
  bool save_transparency = true;
  // Used instead of flatten_to_planes when set.
  FlattenHook flatten;
  // The pixels of each layer for the layer block; layer_raster_of when empty.
  RasterProvider layer_raster;
  bool write_layers = true;
};

// The whole file into `out` (emptied first); on failure one sentence in
// `error` and `out` empty.
bool write_tiff(const photodoc::DivuzDocument& document, Bytes& out, const TiffWriteOptions& options,
                std::string* error = nullptr);

// write_tiff, then the bytes replace the file at `path` atomically: a failed
// write leaves the old file as it was.
bool write_file(const photodoc::DivuzDocument& document, const std::string& path, const TiffWriteOptions& options,
                std::string* error = nullptr);

// dpi as a reduced fraction of ten-thousandths; 72/1 outside 0 < dpi <= 10^6.
void resolution_rational(double dpi, std::uint32_t* numerator, std::uint32_t* denominator);

// The local time as "YYYY:MM:DD HH:MM:SS".
std::string exif_date_time_now();

// A new plane of the high bytes (or of every value x 257); false when it
// cannot be allocated or the source is empty.
bool narrow_plane16(const photodoc::Plane16& plane, photodoc::Plane8& out);
bool widen_plane8(const photodoc::Plane8& plane, photodoc::Plane16& out);

}  // namespace phototiff
