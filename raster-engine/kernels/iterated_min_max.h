#pragma once

// Growing and shrinking an 8-bit plane one pixel at a time: repeated 3 x 3
// minimum or maximum passes, square ones, or square and five-pixel cross
// ones in turn for a rounder (octagonal) growth.

#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// One pass over `area` of `source` into `target` rows 0..h-1, columns
// 0..w-1 (the area's size): the minimum (maximum) of the 3 x 3 square, or
// of the five-pixel cross when `square` is false. Neighbours beyond the area
// but inside the plane are read; the plane's edge samples repeat past its
// border. The caller has checked the views and the area; the target must
// not overlap the source rows the pass reads. False when a band could not
// allocate its rows (those rows are then not written).
bool mm_pass(const View8& source, const IRect& area, const View8& target, bool maximum, bool square);

// `radius` passes over the rect: pass 1 reads the source, each later pass
// the previous pass's result; the last one writes the destination. With
// `alternate`, even passes are crosses. Radius 0 copies the rect. Fails
// with "negative radius" before the views are looked at, then with the
// view checks' sentences, or "iterated_min_max: could not allocate the
// pass plane" ("… the pass rows").
bool iterated_min_max(const View8& source, const View8& destination, const IRect& rect, int radius, bool maximum,
                      bool alternate, std::string* error);

}  // namespace photodoc::fast
