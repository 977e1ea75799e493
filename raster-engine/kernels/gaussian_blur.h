#pragma once

// Gaussian blur of one channel plane inside a filter rect: a horizontal
// pass into an integer intermediate of 8 fractional bits, then a vertical
// pass into the destination, each applying the plan of gaussian_plan.h to
// lines padded by edge replication. Samples beyond the rect but inside the
// plane are real neighbours. Both passes run block by block of rows on the
// worker pool, the vertical pass carrying its state down the columns, so
// the intermediate is two blocks however large the plane; every output is
// what the two passes over the whole frame make. The destination must not
// overlap the source: rows are written while later ones are still read.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// sigma in pixels: +-0 copies the rect; negative, infinite or NaN fails with
// "the Gaussian radius must be 0…1000 px"; above 1000 acts as 1000.
// Intermediate is the element of the horizontal results: unsigned short
// for View8, unsigned int for View16.
template <typename View, typename Intermediate>
bool gaussian_blur_impl(const View& source, const View& destination, const IRect& rect, double sigma,
                        std::string* error);

extern template bool gaussian_blur_impl<View8, unsigned short>(const View8&, const View8&, const IRect&, double,
                                                              std::string*);
extern template bool gaussian_blur_impl<View16, unsigned int>(const View16&, const View16&, const IRect&, double,
                                                             std::string*);

// The blur of one plane as other subsystems call it.
bool run_kernel_sigma(const View8& source, const View8& destination, const IRect& rect, double sigma,
                      std::string* error);
bool run_kernel_sigma(const View16& source, const View16& destination, const IRect& rect, double sigma,
                      std::string* error);

}  // namespace photodoc::fast
