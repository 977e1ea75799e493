#pragma once

// The function roads of the direct adjustments, for colour changes that are
// not one table per plane: a per-pixel function over the three colour planes
// of an RGB layer (inside the selection), or over the colour table of an
// Indexed document, each as one History step.

#include <cstdint>
#include <string>

#include "raster-engine/adjustments/colour_runners.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::pixel_ops {

// Runs `fn` over planes 0, 1 and 2 of the layer inside the edit scope as one
// step labelled `label`; true without a step when the scope is empty. With
// `float_fn` in a 16-bit document whose twins are usable, `float_fn` runs on
// the twins (values v / 65535) and the 8-bit planes are rebuilt from them;
// otherwise `fn` runs on the 8-bit planes. Partly selected pixels blend
// between old and new by the selection mask. Fails with the label followed
// by " needs the three colour planes of an RGB layer", the sentences of
// edit_scope.h, or "could not allocate the float planes" (rolled back).
bool apply_rgb_triple(DivuzDocument& document, History& history, std::uint64_t layer_id, const fast::ByteRowFn& fn,
                      const std::string& label, std::string* err = nullptr,
                      const fast::ColorRowFn* float_fn = nullptr);

// Runs `fn` once over the document's red, green and blue colour tables (256
// entries) as one step labelled `label`.
bool apply_to_color_table(DivuzDocument& document, History& history, std::uint64_t layer_id,
                          const fast::ByteRowFn& fn, const std::string& label, std::string* err = nullptr);

}  // namespace photodoc::pixel_ops
