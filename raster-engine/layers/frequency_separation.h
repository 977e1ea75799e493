#pragma once

// Frequency Separation: the active pixel layer split into a blurred "Low"
// layer and a "High" detail layer (Linear Light) inside a new group just
// above it, in one history step. The source layer stays as it was.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::layer_ops {

// method 1: the median of the radius rounded; anything else: a Gaussian of
// standard deviation `radius`. The radius is limited to 1..30. A 16-bit
// document's layers are split from its 16-bit planes. Answers the group's
// id, or 0 with a sentence and the document untouched.
std::uint64_t frequency_separation(DivuzDocument& document, History& history, double radius, std::int32_t method,
                                   std::string* error);

}  // namespace photodoc::layer_ops
