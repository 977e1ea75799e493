#pragma once

// GIMP's XCF files: pixel layers with their names, visibility, opacity,
// blend modes, offsets, alpha and masks, layer groups nested as in the file,
// and the image's channels as the document's alpha channels, in every
// precision GIMP writes (8-bit files build 8-bit documents, all others
// 16-bit ones). The pixel data itself is xcf_pixels' part. Layers Korvi
// draws otherwise than GIMP are named in the document's open note.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// True when the bytes are at least 14 long and begin "gimp xcf ".
bool is_xcf(const std::uint8_t* bytes, std::uint64_t length);

// The whole file in memory. Null with one sentence in `error` on failure.
std::unique_ptr<DivuzDocument> decode_xcf(const std::uint8_t* bytes, std::uint64_t length, std::string* error);

// A layer mode of the file as the blend mode drawn for it (xcf_layer_modes.h);
// `pass_through` is set for GIMP's pass-through group mode, 61.
std::uint8_t xcf_blend_mode(std::uint32_t mode, bool* pass_through);

}  // namespace photodoc
