/*
 * Gives the handlers one common signature, so that a caller can hold any of them as the same kind
 * of function pointer and need not know which parameters a filter reads. Each filter comes as a
 * pair, one for View8 and one for View16. The result is false when the kernel refuses, with the
 * reason left to the error string.
 */
#pragma once

// Argument readers of the kernel table for Median, Dust & Scratches,
// Maximum, Minimum, Mosaic and Offset, in the shape of kernel_handlers.h.

#include <string>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// The views are source first, then destination; the arguments come before the spec.
bool median_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                     std::string*);
bool median_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                      const filters::FilterSpec&, std::string*);
bool dust_scratches_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                             const filters::FilterSpec&, std::string*);
// Takes the threshold in the same 8-bit units as dust_scratches_handler8 and scales it itself, so
// callers pass it unscaled.
bool dust_scratches_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                              const filters::FilterSpec&, std::string*);
// maximum true: Maximum, false: Minimum.
template <bool maximum>
bool min_max_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                      std::string*);
// Only declared here; the source file instantiates it for true and false.
template <bool maximum>
bool min_max_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                       const filters::FilterSpec&, std::string*);
bool mosaic_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                     std::string*);
bool mosaic_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                      const filters::FilterSpec&, std::string*);
bool offset_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                     std::string*);
bool offset_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                      const filters::FilterSpec&, std::string*);

}  // namespace photodoc::fast
