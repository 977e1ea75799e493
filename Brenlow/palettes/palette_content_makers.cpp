/*
 * Finds the function that makes a palette's root view from the palette's name. The table kViews is
 * generated by including palette_rows.def with macros that keep only each row's view column, so it
 * has the catalogue's row order. A name becomes a row index through wexo_palette_row_index, and
 * the index picks the maker. Both public functions go through view_of, so they agree on which
 * names have a view.
 */
#include "Brenlow/palettes/palette_content_makers.h"

#include "Brenlow/feedback/WexoFeedbackPaletteView.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/models/feedback/WexoFeedbackChatVM.h"
#include "Brenlow/models/tool-options/WexoSprayStore.h"
#include "Brenlow/palettes/WexoAIConsoleView.h"
#include "Brenlow/palettes/WexoAIScriptConsoleView.h"
#include "Brenlow/palettes/WexoActionsPaletteView.h"
#include "Brenlow/palettes/WexoAlignPaletteView.h"
#include "Brenlow/palettes/WexoChannelsPaletteView.h"
#include "Brenlow/palettes/WexoCharacterPaletteView.h"
#include "Brenlow/palettes/WexoColorsPaletteRoot.h"
#include "Brenlow/palettes/WexoDebugPaletteView.h"
#include "Brenlow/palettes/WexoFilterBrowserPanel.h"
#include "Brenlow/palettes/WexoHSLCurvesPaletteView.h"
#include "Brenlow/palettes/WexoHistogramPaletteView.h"
#include "Brenlow/palettes/WexoHistoryPaletteView.h"
#include "Brenlow/palettes/WexoInfoPaletteView.h"
#include "Brenlow/palettes/WexoLayersPaletteFaces.h"
#include "Brenlow/palettes/WexoLayersPaletteView.h"
#include "Brenlow/palettes/WexoLevelsPaletteView.h"
#include "Brenlow/palettes/WexoLinksPaletteView.h"
#include "Brenlow/palettes/WexoNavigatorPaletteView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoParagraphPaletteView.h"
#include "Brenlow/palettes/WexoPathfinderPaletteView.h"
#include "Brenlow/palettes/WexoPathsPaletteView.h"
#include "Brenlow/palettes/WexoSamplePaletteRoot.h"
#include "Brenlow/palettes/WexoScopesPaletteView.h"
#include "Brenlow/palettes/WexoScriptsPaletteView.h"
#include "Brenlow/palettes/WexoSprayPaletteView.h"
#include "Brenlow/palettes/WexoStrokePaletteRoot.h"
#include "Brenlow/palettes/WexoSwatchesPaletteView.h"
#include "Brenlow/palettes/WexoTransformPaletteView.h"
#include "Brenlow/palettes/WexoTransparencyPaletteRoot.h"
#include "Brenlow/palettes/beta_tools/WexoBetaToolsPaletteView.h"
#include "Brenlow/palettes/color_wheels_palette.h"
#include "Brenlow/palettes/gradient/WexoGradientPaletteRoot.h"
#include "Brenlow/palettes/hatch/WexoHatchPaletteView.h"
#include "Brenlow/palettes/options-bar/WexoControlPaletteRoot.h"
#include "Brenlow/palettes/patterns/WexoPatternPaletteView.h"
#include "Brenlow/palettes/tools/WexoToolsPaletteRoot.h"

namespace brenlow {

namespace {

using ViewMaker = QWidget* (*)(WexoPaletteManager&);

// Each catalogue row's view, in row order.
constexpr ViewMaker kViews[] = {
#define WEXO_PALETTE_VIEW(made) [](WexoPaletteManager & m [[maybe_unused]]) -> QWidget* { return made; }
#define WEXO_PALETTE(view, model, ...) view,
#include "Brenlow/models/palette-catalogue/palette_rows.def"
#undef WEXO_PALETTE
#undef WEXO_PALETTE_VIEW
};

// Checks at compile time that every row before the self-managed ones has a maker, which relies on
// those rows standing last in the table. With 40 rows and 3 self-managed names it tests indexes 0
// to 36. Adding to i, rather than subtracting from the table's size, avoids unsigned wrap-around.
constexpr bool registered_rows_name_their_views() {
  for (std::size_t i = 0; i + std::size(kSelfManagedPaletteNames) < std::size(kViews); ++i) {
    if (!kViews[i]) return false;
  }
  return true;
}
static_assert(registered_rows_name_their_views(), "a registered palette row without its view");

// Null has two sources: a name without a row, and a self-managed row whose entry is null.
ViewMaker view_of(std::string_view name) {
  const std::optional<std::size_t> row = wexo_palette_row_index(name);
  return row && *row < std::size(kViews) ? kViews[*row] : nullptr;
}

}  // namespace

// The row's view expression is evaluated here, on each call, and sees the manager under the name
// m.
QWidget* make_palette_root(WexoPaletteManager& manager, std::string_view name) {
  const ViewMaker make = view_of(name);
  return make ? make(manager) : nullptr;
}

// Only looks in the table, so asking costs no view.
bool has_palette_root(std::string_view name) { return view_of(name) != nullptr; }

}  // namespace brenlow
