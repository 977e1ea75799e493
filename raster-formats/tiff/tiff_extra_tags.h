#pragma once

// The extra tags of a layered TIFF file, on both sides: 34675 the ICC
// profile, 37724 the layers (a Photoshop document data block) and 34377 the
// Photoshop image resources. Problems on open only leave notes.

#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/tiff/tiff_builder.h"
#include "raster-formats/tiff/tiff_container.h"
#include "raster-formats/tiff/tiff_writer.h"

namespace phototiff {

// Applies the tags to a document decoded from the composite: the file's
// layers replace its single layer when they can be read. Never fails; the
// notes (joined by "; ") replace `notes` when there are any.
void apply_extra_tags(const TiffIfd& ifd, bool big_endian, photodoc::DivuzDocument& document, std::string* notes);

// Adds the tags to the builder; `depth` is the output depth (8 or 16). False
// only when the layer block is refused: "layer info: " + the reason.
bool write_extra_tags(const photodoc::DivuzDocument& document, const TiffWriteOptions& options, TiffBuilder& builder,
                      int depth, std::string* error = nullptr);

}  // namespace phototiff
