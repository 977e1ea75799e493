#pragma once

// Profile names in the order a file browser shows them: letter case aside,
// runs of digits compared by value, in the user's language.

#include "SkiaBridge/raster-facade/installed_profiles.h"

namespace brenlow {

skiabridge::ProfileNameLess profile_name_order();

}  // namespace brenlow
