#pragma once

// The OpenRaster writer: any raster document as a zip archive holding
// stack.xml (the layer tree: names, opacity, visibility, blend modes,
// positions, pass-through), one PNG per pixel layer, the flattened image and
// a thumbnail. Every image is 8-bit RGB or RGBA; a layer's mask is applied
// to its alpha. The archive is built in memory.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/openraster/layer_rows.h"
#include "raster-formats/psd/layer_raster.h"
#include "raster-formats/tiff/flatten_planes.h"

namespace photodoc {

struct OraWriteOptions {
  // Makes the composite; phototiff::flatten_to_planes when empty.
  phototiff::FlattenHook flatten;
  // The pixels of each layer that is no group; phototiff::layer_raster_of when empty.
  phototiff::RasterProvider rasterise;
  // CMYK documents' rows to RGB; the plain product formula when null.
  CmykRowsToRgb cmyk_to_rgb = nullptr;
  void* cmyk_context = nullptr;
  std::int32_t thumbnail_size = 256;  // below 1: 256
  std::int64_t timestamp = 0;         // seconds since the epoch; 0 or less: now
  std::int32_t png_level = 6;         // outside 0..9: 6
};

// The whole archive; nothing is written to `archive` on failure.
bool encode_ora(const DivuzDocument& document, std::vector<std::uint8_t>* archive, const OraWriteOptions& options,
                std::string* error = nullptr);

// Writes the archive to `path`, replacing any file there only once the new
// one is complete.
bool write_ora_file(const DivuzDocument& document, const std::string& path, const OraWriteOptions& options,
                    std::string* error = nullptr);

}  // namespace photodoc
