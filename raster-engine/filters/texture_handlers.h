#pragma once

// Table handlers of the single-plane Stylize kernels built over screens,
// shadows, textures and cells.

#include <string>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

bool halftone_pattern_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                               const filters::FilterSpec&, std::string*);
bool long_shadow_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                          const filters::FilterSpec&, std::string*);

bool texturizer_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                         const filters::FilterSpec&, std::string*);
bool stained_glass_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                            const filters::FilterSpec&, std::string*);
bool mosaic_tiles_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                           const filters::FilterSpec&, std::string*);
bool patchwork_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                        const filters::FilterSpec&, std::string*);

// Long Shadow of one colour plane behind the shadow of `coverage`, the
// layer's transparency, composited in straight alpha.
bool long_shadow_over(const View8& coverage, const View8& source, const View8& destination, const IRect& rect,
                      const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);

}  // namespace photodoc::fast
