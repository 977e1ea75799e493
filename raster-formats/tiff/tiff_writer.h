#pragma once

// Writes a document as a TIFF file through libtiff: the composite in strips
// at 1, 8 or 16 bits (uncompressed, LZW or ZIP with the horizontal
// predictor, or JPEG), interleaved or one plane per sample, in either byte
// order, with the transparency and every alpha channel as extra samples,
// optionally a pyramid of reduced composites in SubIFDs, and the layers,
// profile and image resources in their extra tags, so that the file reopens
// as the same document. JPEG holds 8 bits per sample: a 16-bit composite is
// written at 8 bits (its layers keep 16), and Bitmap and Indexed documents,
// which JPEG cannot hold, get LZW. Flat images made from pixels alone take
// the same road (write_flat_tiff).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/encode/flat_metadata.h"
#include "raster-formats/psd/layer_raster.h"
#include "raster-formats/tiff/flatten_planes.h"

namespace phototiff {

enum class TiffCompression { none, lzw, zip, jpeg };
enum class TiffLayerCompression { rle, zip };

struct TiffWriteOptions {
  TiffCompression compression = TiffCompression::lzw;
  // 0 (smallest file) to 12 (best picture), for JPEG.
  int jpeg_quality = 10;
  // Per channel (RRGGBB): each sample in strips of its own.
  bool planar = false;
  // "II" (IBM PC) instead of "MM" (Macintosh); the layer block follows.
  bool little_endian = false;
  // Reduced composites, each half the size of the one before, while the
  // larger side of the last one exceeds kPyramidSmallestSide.
  bool pyramid = false;
  // The layer block's channels: PackBits, or ZIP with prediction.
  TiffLayerCompression layer_compression = TiffLayerCompression::rle;
  std::int32_t rows_per_strip = 64;
  bool save_transparency = true;
  // Used instead of flatten_to_planes when set.
  FlattenHook flatten;
  // The pixels of each layer for the layer block; layer_raster_of when empty.
  RasterProvider layer_raster;
  bool write_layers = true;
  // The picture's EXIF directory and XMP packet, written with the first
  // image when not empty.
  const photodoc::FlatMetadata* metadata = nullptr;
};

// The whole file into `out` (emptied first); on failure one sentence in
// `error` and `out` empty.
bool write_tiff(const photodoc::DivuzDocument& document, Bytes& out, const TiffWriteOptions& options,
                std::string* error = nullptr);

// write_tiff, then the bytes replace the file at `path` atomically: a failed
// write leaves the old file as it was.
bool write_file(const photodoc::DivuzDocument& document, const std::string& path, const TiffWriteOptions& options,
                std::string* error = nullptr);

// A flat image made from pixels alone (the clipboard's, the SVG export's,
// Camera Raw's) as a baseline RGB TIFF: interleaved strips, the alpha as an
// unassociated extra sample, the resolution, the ICC profile and the
// picture's metadata (image.metadata) when given.
// The strips are filled and LZW-coded on the worker pool a few ahead of
// libtiff, which writes the file (run_strip_pipeline): the memory in flight is
// a few strips whatever the image's height.
struct FlatTiffOptions {
  bool lzw = false;
  // With LZW, each sample stored as its difference to the pixel before.
  bool predictor = false;
  // RGBA samples written as RGB.
  bool drop_alpha = false;
  bool little_endian = false;
  std::int32_t rows_per_strip = 64;
  // The fraction of the strips written, after each batch of them.
  std::function<void(float)> progress;
};

// `image` must hold its 8-bit or 16-bit RGB or RGBA samples in memory. False
// with a sentence otherwise, or when the sink failed.
bool write_flat_tiff(const photodoc::FlatImage& image, const FlatTiffOptions& options, ByteSink& sink,
                     std::string* error = nullptr);
// The same into `out` (emptied first; left empty on failure).
bool write_flat_tiff(const photodoc::FlatImage& image, const FlatTiffOptions& options, Bytes& out,
                     std::string* error = nullptr);

// The pyramid stops at a level whose larger side is at most this.
inline constexpr std::int32_t kPyramidSmallestSide = 32;

// libjpeg's quality (30 to 100) for a level of 0 to 12, clamped.
int tiff_jpeg_quality(int level);

// dpi as a reduced fraction of ten-thousandths; 72/1 outside 0 < dpi <= 10^6.
void resolution_rational(double dpi, std::uint32_t* numerator, std::uint32_t* denominator);

// The local time as "YYYY:MM:DD HH:MM:SS".
std::string exif_date_time_now();

// A new plane of the high bytes (or of every value x 257); false when it
// cannot be allocated or the source is empty.
bool narrow_plane16(const photodoc::Plane16& plane, photodoc::Plane8& out);
bool widen_plane8(const photodoc::Plane8& plane, photodoc::Plane16& out);

}  // namespace phototiff
