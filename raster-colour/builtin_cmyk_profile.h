#pragma once

// The process-wide default CMYK description, made once on first use from the
// default press setup: the default separation, and the built-in profile
// "Korvi CMYK (GCR)" with its generated ICC v4.3 output-profile bytes (CMYK
// device, Lab connection space). Both live until the process ends; callers
// never free them.

#include <cstdint>
#include <vector>

#include "raster-colour/cmyk_profile.h"
#include "raster-colour/separation.h"

namespace photodoc::color {

const CmykProfile* builtin_cmyk_profile();
const std::vector<std::uint8_t>& builtin_profile_bytes();
// Does not generate anything.
const char* builtin_profile_name();
// True for a non-empty copy of the built-in bytes.
bool is_builtin_profile(const std::vector<std::uint8_t>& bytes);
const Separation* builtin_separation();

}  // namespace photodoc::color
