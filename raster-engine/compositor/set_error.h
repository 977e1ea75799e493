#pragma once

// The raster engine's and the importers' names for platform::set_error.

#include "platform/set_error.h"

namespace photodoc {

using platform::refuse;
using platform::set_error;

}  // namespace photodoc
