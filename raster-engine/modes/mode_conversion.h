#pragma once

// Image ▸ Mode: converts a whole raster document to another colour mode as
// one History step "Convert Mode". Every pixel layer (hidden ones and those
// in groups included) is converted in place, then the mode, colour table,
// profile, canvas size, resolution, alpha channels and 16-bit twins follow.
// On any failure the document is exactly as it was and no step exists.
// Main thread only.

#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/modes/convert_options.h"

namespace photodoc::mode_ops {

// True when the document is in `target` afterwards (at once when it already
// was); false with one sentence otherwise.
bool convert_mode(DivuzDocument& doc, History& history, Mode target, const ConvertOptions& options,
                  std::string* error);

}  // namespace photodoc::mode_ops
