#pragma once

// The distort family's argument reader and its one table handler, shared by
// the fourteen ids: the filter kind comes from the catalogue row's id.

#include <string>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/distort.h"

namespace photodoc::filters {

// The value stored under the key, unclamped by the catalogue row; 0 when absent or not
// finite. Reads the hidden per-plane arguments the catalogue does not list.
double raw_arg(const FilterArgs& args, const char* key);

// The record for the row's filter; an id outside the family keeps the
// defaults (the identity twirl).
fast::DistortArgs distort_args(const FilterSpec& spec, const FilterArgs& args);

}  // namespace photodoc::filters

namespace photodoc::fast {

bool distort_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                      const filters::FilterSpec&, std::string*);

}  // namespace photodoc::fast
