#pragma once

// Uncompressed DICOM images (implicit or explicit VR, little or big
// endian): the first frame as a one-layer document, Grayscale at 8 or 16
// bits with the modality rescale and a window applied (MONOCHROME1
// inverted), or 8-bit RGB; and the first frame of JPEG-coded (baseline and
// extended) files, through `open_image`. Other compressed transfer syntaxes
// are refused with a sentence, but only after the whole data set has been
// walked and bounded (raster-decode/dicom_structure.h): a file of the wrong
// shape is refused as malformed whatever its syntax.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

// `raw_allowed`: a data set without the 128-byte preamble is accepted.
// `open_image` opens a JPEG-coded frame; without it such files are refused.
// `malformed` is set when the refusal is for the file's structure (cut
// short, damaged, nested too deep) rather than for a coding or a shape this
// reader does not take.
std::unique_ptr<DivuzDocument> decode_dicom(const std::uint8_t* bytes, std::uint64_t length, bool raw_allowed,
                                            std::string* error, EmbeddedImageOpener open_image = nullptr,
                                            bool* malformed = nullptr);

}  // namespace photodoc
