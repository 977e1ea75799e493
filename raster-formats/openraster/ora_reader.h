#pragma once

// The OpenRaster reader: stack.xml becomes the layer tree of an 8-bit RGB
// document, each layer's image (PNG in practice; any flat format the import
// opens) its pixels.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

// The whole file in memory, unchanged during the call. Null with one
// sentence in `error` when the file cannot be read. Layer images open with
// `open_embedded`.
std::unique_ptr<DivuzDocument> decode_ora(const std::uint8_t* bytes, std::uint64_t length,
                                          EmbeddedImageOpener open_embedded, std::string* error);

}  // namespace photodoc
