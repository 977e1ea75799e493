#pragma once

// What each format's reader and writer offer the engine. Readers take the
// whole file in memory (and its path, for the formats OpenImageIO reads);
// writers encode into memory, the file is written afterwards in one piece.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quick-action/pixels/bitmap.h"

namespace quickaction {

struct CarriedMetadata;

struct SourceFile {
  std::span<const std::uint8_t> bytes;
  std::filesystem::path path;
};

// Pixels per inch.
struct Resolution {
  double x = 72.0;
  double y = 72.0;
};

struct DecodedFrame {
  Bitmap image;
  std::optional<Resolution> dpi;
  // The file stores its pixels without loss (lossless WebP, JPEG XL stored
  // with its original colours), so a rewrite keeps them that way.
  bool lossless = false;
  // A TIFF's compression scheme, kept when the TIFF is rewritten.
  int tiff_compression = 0;
  // The reader turned the pixels upright (HEIF and JPEG XL readers apply the
  // file's own rotation), so no orientation tag may be carried over.
  bool oriented = false;
  // Exif (TIFF-structured, without prefix) and XMP the reader found in
  // containers exiv2 does not read (HEIF items, JPEG XL boxes).
  std::vector<std::uint8_t> exif;
  std::string xmp;
};

struct EncodeOptions {
  // 0 to 1; set for the lossy formats only.
  std::optional<double> quality;
  std::optional<Resolution> dpi;
  // Exif and XMP for the writers that store them themselves (HEIF, JPEG
  // XL); the others get theirs afterwards from embed_metadata. Null: none.
  const CarriedMetadata* metadata = nullptr;
  bool lossless = false;
  int tiff_compression = 0;
};

// The number of images (pages, frames) in the file; false with a sentence
// when the file is not readable as the format.
using CountImages = bool (*)(const SourceFile& file, int* count, std::string* err);
// The first image, at its own size; false with a sentence.
using DecodeFirst = bool (*)(const SourceFile& file, DecodedFrame* out, std::string* err);
// The image encoded; false with a sentence when the writer refuses it.
using EncodeImage = bool (*)(const Bitmap& image, const EncodeOptions& options, std::vector<std::uint8_t>* out,
                             std::string* err);

// Every format but QOI, read through Korvi's system decoder as the
// catalogue row the file is identified as.
bool count_with_decoder(const SourceFile&, int*, std::string*);
bool decode_with_decoder(const SourceFile&, DecodedFrame*, std::string*);

// QOI, which the system decoder does not read.
bool count_qoi(const SourceFile&, int*, std::string*);
bool decode_qoi(const SourceFile&, DecodedFrame*, std::string*);

bool encode_png(const Bitmap&, const EncodeOptions&, std::vector<std::uint8_t>*, std::string*);
bool encode_jpeg(const Bitmap&, const EncodeOptions&, std::vector<std::uint8_t>*, std::string*);
bool encode_gif(const Bitmap&, const EncodeOptions&, std::vector<std::uint8_t>*, std::string*);
bool encode_webp(const Bitmap&, const EncodeOptions&, std::vector<std::uint8_t>*, std::string*);
bool encode_tiff(const Bitmap&, const EncodeOptions&, std::vector<std::uint8_t>*, std::string*);
bool encode_heic(const Bitmap&, const EncodeOptions&, std::vector<std::uint8_t>*, std::string*);
bool encode_avif(const Bitmap&, const EncodeOptions&, std::vector<std::uint8_t>*, std::string*);
bool encode_jxl(const Bitmap&, const EncodeOptions&, std::vector<std::uint8_t>*, std::string*);
bool encode_bmp(const Bitmap&, const EncodeOptions&, std::vector<std::uint8_t>*, std::string*);

}  // namespace quickaction
