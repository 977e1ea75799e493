#pragma once

// The colour space a document is written in, where a writer needs one.

#include "raster-engine/document/divuz_document.h"
#include "raster-decode/color_space.h"

namespace photodoc {

// A Grayscale document's grey space: its embedded profile when that is a
// grey profile, else gray with a 2.2 gamma.
ImageColorSpaceRef gray_colorspace_of(const DivuzDocument& document);

}  // namespace photodoc
