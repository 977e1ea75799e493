#pragma once

// Isolate Background's layer side: a canvas-sized subject mask (255 = the
// subject) becomes the layer mask of a layer, a new subject layer, or a
// subject and a background layer inside a new group, in one History step
// with the caller's label. Refusals change nothing and say why. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::layer_ops {

enum IsolateOutput : std::int32_t {
  kIsolateGroup = 0,      // a group with a background layer under a subject layer
  kIsolateSubject = 1,    // a subject layer
  kIsolateLayerMask = 2,  // the mask on the target layer
};

// Layer ids of what was made, 0 for what was not.
struct IsolateResult {
  std::uint64_t subject = 0;
  std::uint64_t background = 0;
  std::uint64_t group = 0;
  std::uint64_t target = 0;
};

// `planes`, `alpha` and `bounds` are the picture the layer outputs cut (all
// planes bounds-sized); output 2 ignores them. `source_layer` 0: none.
// Outputs other than 1 and 2 mean 0.
bool isolate_with_mask(DivuzDocument& document, History& history, const Plane8& mask,
                       const std::vector<Plane8>& planes, const std::optional<Plane8>& alpha, const IRect& bounds,
                       std::uint64_t source_layer, std::int32_t output, const std::string& label,
                       IsolateResult* result, std::string* error);

// A pixel layer of copies of `planes` whose alpha is the picture's alpha
// times the mask (the subject) or its complement (the background),
// (s × v + 127) / 255; 16-bit twins in a 16-bit document. Null when memory
// runs out.
std::unique_ptr<PixelLayer> make_isolated_layer(const DivuzDocument& document, const std::string& name,
                                                const std::vector<Plane8>& planes,
                                                const std::optional<Plane8>& alpha, const IRect& bounds,
                                                const Plane8& mask, bool subject);

// `name` when no layer bears it, else a numbered variant.
std::string fresh_layer_name(const DivuzDocument& document, const std::string& name);

}  // namespace photodoc::layer_ops
