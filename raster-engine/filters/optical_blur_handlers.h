#pragma once

// Table handlers of Radial Blur, Tilt-Shift, Iris Blur and Lens Blur: the
// dialog's percentages of the plane become the kernels' pixel records.

#include <string>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/lens_blur.h"
#include "raster-engine/kernels/optical_blurs.h"

namespace photodoc::filters {

fast::RadialBlurOptions radial_blur_args(const FilterSpec& spec, const FilterArgs& args, int width, int height);
fast::SigmaField tilt_shift_args(const FilterSpec& spec, const FilterArgs& args, int width, int height);
fast::SigmaField iris_blur_args(const FilterSpec& spec, const FilterArgs& args, int width, int height);
// Every option clamped; the seed is the stored "seed" in 1..4294967295,
// else 1592594638. The driver sets `plain` and the seed of a run.
fast::LensBlurOptions lens_blur_args(const FilterSpec& spec, const FilterArgs& args);

}  // namespace photodoc::filters

namespace photodoc::fast {

bool radial_blur_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                          const filters::FilterSpec&, std::string*);
bool tilt_shift_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                         const filters::FilterSpec&, std::string*);
bool iris_blur_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                        const filters::FilterSpec&, std::string*);
// Without a depth plane: the table cannot supply one.
bool lens_blur_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                        const filters::FilterSpec&, std::string*);

}  // namespace photodoc::fast
