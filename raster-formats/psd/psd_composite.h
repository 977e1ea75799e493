#pragma once

// The merged image of a PSD or PSB file as one layer: the road for files
// whose layered reading is refused (Duotone, 32-bit floating point, 16-bit
// modes the layered reader does not take). Raw, PackBits and ZIP (with or
// without prediction) data at 1, 8, 16 and 32 bits; Duotone opens as its
// grey channel, 32-bit samples clamped to 0..1 as 16-bit, the first extra
// channel as transparency when the file says so, the others as alpha
// channels.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-engine/document/divuz_document.h"

namespace phototiff {

// Null with one sentence in `message` when the merged image cannot be read.
std::unique_ptr<photodoc::DivuzDocument> read_psd_composite(const std::uint8_t* data, std::uint64_t size,
                                                            std::string* message);

// The one PSD road of the open and import paths: the layered reader, then,
// when it refuses, the merged image with a note that says why. Null with
// the layered reader's sentence when neither reads the file.
std::unique_ptr<photodoc::DivuzDocument> open_psd(const std::uint8_t* data, std::uint64_t size, std::string* message);

}  // namespace phototiff
