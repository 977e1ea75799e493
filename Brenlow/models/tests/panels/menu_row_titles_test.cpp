/*
 * Checks the menu titles that change with the document, by feeding row ids, document states and
 * title facts to row_title_for_state and comparing the answers. The states are copies of one
 * single-layer selection, each altered in one or two fields, so a changed title can be traced to
 * them.
 */
#include <gtest/gtest.h>

#include "Brenlow/models/menus/menu_row_titles.h"

namespace brenlow {
namespace {

TEST(MenuRowTitles, titles_follow_the_document) {
  WexoDocState layer;
  layer.isDivuz = true;
  layer.layerKind = 1;
  layer.layerCount = 2;
  layer.selectedLayerCount = 1;
  // Each copy is taken after the layer fields above are set, so it inherits them; moving it higher
  // would lose them.
  WexoDocState background = layer;
  background.isBackgroundLayer = true;
  WexoDocState clipped_two_selected = layer;
  clipped_two_selected.activeLayerClipped = true;
  clipped_two_selected.selectedLayerCount = 2;
  WexoDocState vector_mask_off = layer;
  vector_mask_off.hasVectorMask = true;
  vector_mask_off.vectorMaskEnabled = false;
  WexoDocState with_mask = layer;
  with_mask.hasLayerMask = true;
  WexoRowTitleFacts none;
  // With these facts the mask row reads Enable, the quick mask row offers Standard Mode and the
  // edges row offers Show; with default facts each reads the opposite.
  WexoRowTitleFacts active{true, true, false};

  struct Case {
    const char* id;
    // State and facts are references, so the locals above must outlive the table.
    const WexoDocState& state;
    const WexoRowTitleFacts& facts;
    const char* title;
  };
  const Case cases[] = {
      {"layer-background-toggle", layer, none, "Background From Layer"},
      {"layer-background-toggle", background, none, "Layer From Background…"},
      {"layer-background-toggle", WexoDocState::empty(), none, "Layer From Background…"},
      {"layer-clipping-mask", layer, none, "Create Clipping Mask"},
      {"layer-clipping-mask", clipped_two_selected, none, "Release Clipping Mask"},
      {"layer-merge-down", clipped_two_selected, none, "Merge Layers"},
      {"layer-delete", clipped_two_selected, none, "Delete Layers"},
      {"layer-delete", layer, none, "Delete Layer"},
      {"vmask-toggle", vector_mask_off, none, "Enable"},
      {"vmask-toggle", layer, none, "Disable"},
      {"mask-toggle", with_mask, active, "Enable"},
      {"mask-toggle", with_mask, none, "Disable"},
      {"quick-mask", layer, active, "Edit in Standard Mode"},
      {"quick-mask", layer, none, "Edit in Quick Mask Mode"},
      {"hide-edges", layer, active, "Show Edges"},
      {"hide-edges", layer, none, "Hide Edges"},
  };
  for (const Case& c : cases) EXPECT_EQ(row_title_for_state(c.id, c.state, c.facts), c.title) << c.id;
  // An id without a state-dependent title gives nullopt, not an empty string.
  EXPECT_EQ(row_title_for_state("invert", layer, none), std::nullopt);
}

}  // namespace
}  // namespace brenlow
