#pragma once

// The "liquify" row of the fast-kernel table: the "mesh" string argument
// decoded and its field remapped over the plane. No mesh, an empty text or
// an identity mesh copies the rect; a text that does not decode fails with
// the decoder's sentence rather than silently leaving the pixels unwarped.

#include <string>
#include <vector>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

bool liquify_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                      const filters::FilterSpec&, std::string*);

// The commit's road: every plane of a layer (colour and alpha alike) through
// one decoding of the mesh, up to four planes per pass of source positions.
// sources[k] feeds destinations[k]; the bytes match liquify_handler8 plane
// by plane.
bool liquify_planes_u8(const std::vector<View8>& sources, const std::vector<View8>& destinations, const IRect& rect,
                       const filters::FilterArgs& args, std::string* error);

}  // namespace photodoc::fast
