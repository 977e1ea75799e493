#pragma once

// Uncompressed DICOM images (implicit or explicit VR, little or big
// endian): the first frame as a one-layer document, Grayscale at 8 or 16
// bits with the modality rescale and a window applied (MONOCHROME1
// inverted), or 8-bit RGB. Compressed transfer syntaxes and encapsulated
// pixel data are refused with a sentence.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// `raw_allowed`: a data set without the 128-byte preamble is accepted.
std::unique_ptr<DivuzDocument> decode_dicom(const std::uint8_t* bytes, std::uint64_t length, bool raw_allowed,
                                            std::string* error);

}  // namespace photodoc
