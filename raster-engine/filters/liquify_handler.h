#pragma once

// The "liquify" row of the fast-kernel table: the "mesh" string argument
// decoded and its field remapped over the plane. No mesh, an empty text or
// an identity mesh copies the rect; a text that does not decode fails with
// the decoder's sentence rather than silently leaving the pixels unwarped.

#include <string>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

bool liquify_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                      const filters::FilterSpec&, std::string*);

}  // namespace photodoc::fast
