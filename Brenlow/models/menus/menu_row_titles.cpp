/*
 * Picks the title of a menu row from the current document state by comparing its id with a fixed
 * chain of rows and choosing between two wordings.
 */
#include "Brenlow/models/menus/menu_row_titles.h"

namespace brenlow {

std::optional<std::string> row_title_for_state(std::string_view id, const WexoDocState& s,
                                               const WexoRowTitleFacts& facts) {
  if (id == "layer-background-toggle") {
    // All three conditions must hold; a background layer fails the last and gets "Layer From
    // Background…".
    bool pixel_above_background = s.isDivuz && s.layerKind == 1 && !s.isBackgroundLayer;
    return pixel_above_background ? "Background From Layer" : "Layer From Background…";
  }
  // Without a mask the title is "Disable", whatever the enabled flag says.
  if (id == "mask-toggle") return s.hasLayerMask && !facts.layer_mask_enabled ? "Enable" : "Disable";
  if (id == "vmask-toggle") return s.hasVectorMask && !s.vectorMaskEnabled ? "Enable" : "Disable";
  if (id == "layer-clipping-mask") return s.activeLayerClipped ? "Release Clipping Mask" : "Create Clipping Mask";
  // A count of 0 or 1 gives "Merge Down", 2 or more "Merge Layers".
  if (id == "layer-merge-down") return s.selectedLayerCount > 1 ? "Merge Layers" : "Merge Down";
  if (id == "layer-delete") return s.selectedLayerCount > 1 ? "Delete Layers" : "Delete Layer";
  if (id == "quick-mask") return facts.quick_mask_active ? "Edit in Standard Mode" : "Edit in Quick Mask Mode";
  if (id == "lock-guides") return facts.guides_locked ? "Unlock Guides" : "Lock Guides";
  if (id == "hide-edges") return facts.selection_edges_hidden ? "Show Edges" : "Hide Edges";
  return std::nullopt;
}

}  // namespace brenlow
