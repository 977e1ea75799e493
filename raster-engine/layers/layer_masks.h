#pragma once

// Raster layer masks: add, delete, apply (bake into the layer's
// transparency), enable and link. Each is one History step; a refusal
// changes nothing and says why. Main thread.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::layer_ops {

// What a new mask starts as; any other value counts as kRevealAll.
enum MaskInit : std::int32_t {
  kRevealAll = 0,
  kHideAll = 1,
  kRevealSelection = 2,
  kHideSelection = 3,
};

// "Add Layer Mask": a canvas-sized mask; over an existing mask the two are
// intersected (the smaller value wins, the old flags stay).
bool add_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t init,
              std::string* error);
// "Delete Layer Mask"; locked layers may lose their mask.
bool delete_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* error);
// "Apply Layer Mask": the layer's alpha is scaled by the mask (enabled or
// not), then the mask goes. An opaque layer gets an alpha plane.
bool apply_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* error);
// "Enable Layer Mask" / "Disable Layer Mask"; no step when nothing changes.
bool enable_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, bool enabled,
                 std::string* error);
// "Link Layer Mask" / "Unlink Layer Mask"; refused on a locked layer.
bool set_mask_linked(DivuzDocument& document, History& history, std::uint64_t layer_id, bool linked,
                     std::string* error);

}  // namespace photodoc::layer_ops
