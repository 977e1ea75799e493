#pragma once

// Facet: every sample takes the mean of the most uniform 3 x 3 window among
// the nine windows that contain it, which flattens areas and keeps edges.

#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

template <typename View>
bool facet_impl(const View& source, const View& destination, const IRect& rect, std::string* error);

}  // namespace photodoc::fast
