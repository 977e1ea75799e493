#pragma once

// A flat 8-bit or 16-bit RGB or RGBA image (straight alpha) as a baseline TIFF in
// memory: one uncompressed strip per 64 rows, the alpha as an unassociated
// extra sample, the ICC profile when given. For interchange (the clipboard),
// where readers want plain pixels quickly.

#include <string>

#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/encode/flat_image.h"

namespace phototiff {

// `image` must hold 8-bit or 16-bit samples with 3 or 4 channels in `samples`. False
// with a sentence, `out` untouched, otherwise.
bool encode_flat_tiff(const photodoc::FlatImage& image, Bytes& out, std::string* error = nullptr);

struct FlatTiffOptions {
  bool lzw = false;  // LZW strips, compressed on the worker pool, for files that are kept
};
bool encode_flat_tiff(const photodoc::FlatImage& image, const FlatTiffOptions& options, Bytes& out,
                      std::string* error = nullptr);

}  // namespace phototiff
