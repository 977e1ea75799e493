#pragma once

// The lens model reader of Lens Correction and Perspective Correction, their
// table handler, and Defringe's options (the filter driver runs Defringe
// over the three colour planes together).

#include <string>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/lens_correction.h"

namespace photodoc::filters {

// With `perspective` only the angle, scale, keystones and aspect are read.
fast::LensModel lens_model_args(const FilterSpec& spec, const FilterArgs& args, bool perspective);
fast::DefringeOptions defringe_args(const FilterSpec& spec, const FilterArgs& args);

}  // namespace photodoc::filters

namespace photodoc::fast {

bool lens_correction_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                              const filters::FilterSpec&, std::string*);
bool perspective_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                          const filters::FilterSpec&, std::string*);
// One plane cannot be defringed: the handler refuses with a sentence.
bool defringe_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                       const filters::FilterSpec&, std::string*);

}  // namespace photodoc::fast
