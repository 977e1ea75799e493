#pragma once

// The joint road of the per-plane call: filters that need every colour
// plane of a layer at once compute all planes on the first colour plane's
// call, keep the results in the request, and hand each plane its own. The
// drivers' loop, blending, undo and errors stay those of any filter.

#include <string>

#include "raster-engine/filters/kernel_request.h"

namespace photodoc::filters {

// Alpha (channel index below 0): a copy. Otherwise the results are
// computed when not ready, and the plane's result (or, past the results, a
// copy of the source rect) goes to the rect-sized destination. 0 on
// success, -1 with a sentence.
int run_joint(KernelRequest& request, const fast::View8& source, const fast::View8& destination, const IRect& rect,
              std::string* error);

// The sentence for a filter whose kernel is not part of this build.
std::string not_built_sentence(const FilterSpec& spec);

}  // namespace photodoc::filters
