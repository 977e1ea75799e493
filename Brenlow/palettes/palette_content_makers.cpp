#include "Brenlow/palettes/palette_content_makers.h"

#include "Brenlow/feedback/WexoFeedbackPaletteView.h"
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

using M = WexoPaletteManager;

struct PaletteRoot {
  std::string_view name;
  QWidget* (*make)(M&);
};

// In catalogue order; a registered palette without a row shows the
// placeholder.
constexpr PaletteRoot kRoots[] = {
    {"Tools", [](M& m) -> QWidget* { return new WexoToolsPaletteRoot(m); }},
    {"Control Palette", [](M& m) -> QWidget* { return new WexoControlPaletteRoot(m); }},
    {"Align", [](M& m) -> QWidget* { return new WexoAlignPaletteRoot(m); }},
    {"Layers", [](M& m) -> QWidget* { return new WexoLayersPaletteFaces(m, new WexoLayersPaletteView(m)); }},
    {"Channels", [](M& m) -> QWidget* { return new WexoChannelsPaletteView(m); }},
    {"Paths", [](M& m) -> QWidget* { return new WexoPathsPaletteView(m); }},
    {"History", [](M& m) -> QWidget* { return new WexoHistoryPaletteView(m); }},
    {"Histogram", [](M& m) -> QWidget* { return new WexoHistogramPaletteView(m); }},
    {"Levels", [](M& m) -> QWidget* { return new WexoLevelsPaletteView(m); }},
    {"Color Wheels", [](M& m) -> QWidget* { return new WexoColorWheelsPaletteView(m); }},
    {"Scopes", [](M& m) -> QWidget* { return new WexoScopesPaletteView(m); }},
    {"HSL Curves", [](M& m) -> QWidget* { return new WexoHSLCurvesPaletteView(m); }},
    {"Actions", [](M& m) -> QWidget* { return new WexoActionsPaletteView(m); }},
    {"Character", [](M& m) -> QWidget* { return new WexoCharacterPaletteView(m); }},
    {"Paragraph", [](M& m) -> QWidget* { return new WexoParagraphPaletteView(m); }},
    {"Transparency", [](M& m) -> QWidget* { return new WexoTransparencyPaletteRoot(m); }},
    {"Stroke", [](M& m) -> QWidget* { return new WexoStrokePaletteRoot(m); }},
    {"Colors", [](M& m) -> QWidget* { return new WexoColorsPaletteRoot(m); }},
    {"Info", [](M& m) -> QWidget* { return new WexoInfoPaletteRoot(m); }},
    {"Swatches", [](M& m) -> QWidget* { return new WexoSwatchesPaletteView(m); }},
    {"Gradient", [](M& m) -> QWidget* { return new WexoGradientPaletteRoot(m); }},
    {"Pattern", [](M& m) -> QWidget* { return new WexoPatternPaletteRoot(m); }},
    {"Hatch", [](M& m) -> QWidget* { return new WexoHatchPaletteView(m); }},
    {"AI Console", [](M& m) -> QWidget* { return new WexoAIConsoleView(m); }},
    {"AI Script Console", [](M& m) -> QWidget* { return new WexoAIScriptConsoleView(m); }},
    {"Scripts", [](M& m) -> QWidget* { return new WexoScriptsPaletteView(m); }},
    {"Links", [](M& m) -> QWidget* { return new WexoLinksPaletteView(m); }},
    {"Navigator", [](M& m) -> QWidget* { return new WexoNavigatorPaletteRoot(m); }},
    {"Pathfinder", [](M& m) -> QWidget* { return new WexoPathfinderPaletteView(m); }},
    {"Spray", [](M& m) -> QWidget* { return new WexoSprayPaletteView(m, WexoSprayStore::shared()); }},
    {"Sample", [](M&) -> QWidget* { return new WexoSamplePaletteRoot(); }},
    {"Transform", [](M& m) -> QWidget* { return new WexoTransformPaletteView(m); }},
    {"Filters", [](M& m) -> QWidget* { return new WexoFilterBrowserPanel(m); }},
    {"Debug", [](M&) -> QWidget* { return new WexoDebugPaletteView(); }},
    {"Feedback", [](M&) -> QWidget* { return new WexoFeedbackPaletteView(WexoFeedbackChatVM::shared()); }},
    {"Beta Tools", [](M& m) -> QWidget* { return new WexoBetaToolsPaletteView(m); }},
};

const PaletteRoot* root_of(std::string_view name) {
  for (const PaletteRoot& root : kRoots) {
    if (root.name == name) return &root;
  }
  return nullptr;
}

}  // namespace

QWidget* make_palette_root(WexoPaletteManager& manager, std::string_view name) {
  const PaletteRoot* root = root_of(name);
  return root ? root->make(manager) : nullptr;
}

bool has_palette_root(std::string_view name) { return root_of(name) != nullptr; }

}  // namespace brenlow
