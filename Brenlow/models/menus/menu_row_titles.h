#pragma once

// Titles of raster rows that follow the document as their menu opens
// ("Release Clipping Mask", "Edit in Standard Mode"). English keys.

#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/models/menus/WexoDocState.h"

namespace brenlow {

// What the titles read beyond the snapshot.
struct WexoRowTitleFacts {
  bool quick_mask_active = false;
  bool selection_edges_hidden = false;
  bool layer_mask_enabled = true;
  bool guides_locked = false;  // in every window
};

// The title a row shows now; none for rows whose title never changes.
std::optional<std::string> row_title_for_state(std::string_view row_id, const WexoDocState& state,
                                               const WexoRowTitleFacts& facts);

}  // namespace brenlow
