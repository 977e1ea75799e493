// The window's side of the palettes that follow its raster document: the
// Layers palette's model it owns, the change reports every shared palette
// model hears, and the Window menu's palette toggles.

#include <QMainWindow>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/models/palettes/WexoFilterBrowserVM.h"
#include "Brenlow/doc-manager/WexoChannelsVM.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/doc-manager/WexoHSLCurvesVM.h"
#include "Brenlow/models/palettes/WexoColorWheelsVM.h"
#include "Brenlow/doc-manager/WexoHistogramVM.h"
#include "Brenlow/doc-manager/WexoLevelsVM.h"
#include "Brenlow/doc-manager/WexoScopesVM.h"
#include "Brenlow/doc-manager/WexoHistoryVM.h"
#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/doc-manager/WexoPathsVM.h"
#include "Brenlow/doc-manager/filter_browser_binding.h"
#include "Brenlow/doc-manager/WexoTransformVM.h"
#include "Brenlow/doc-manager/WexoTypeTextRoad.h"
#include "Brenlow/doc-manager/XColors.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/log.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

using BoundModel = WexoRasterPaletteVM* (*)(WexoDocManager&);

// The model each catalogue row's palette is bound to, in row order; null
// where the manager alone toggles it.
constexpr BoundModel kBoundModels[] = {
#define WEXO_PALETTE_MODEL(model) [](WexoDocManager & d [[maybe_unused]]) -> WexoRasterPaletteVM* { return model; }
#define WEXO_PALETTE(view, model, ...) model,
#include "Brenlow/models/palette-catalogue/palette_rows.def"
#undef WEXO_PALETTE
#undef WEXO_PALETTE_MODEL
};

// Null means either an unknown name or a row without a model, and callers can't tell the two
// apart. The size test keeps a row index past the end of kBoundModels from being read.
BoundModel bound_model_of(std::string_view name) {
  const std::optional<std::size_t> row = wexo_palette_row_index(name);
  return row && *row < std::size(kBoundModels) ? kBoundModels[*row] : nullptr;
}

// A colour text the tools can take: "#" and six digits; anything else
// counts as the fallback.
std::string tool_colour_or(const std::string& text, const char* fallback) {
  // The test is seven characters with a leading "#". A short "#fff", "none" or a "url(...)" paint
  // therefore gives the fallback.
  return text.size() == 7 && text.front() == '#' ? text : std::string(fallback);
}

// The colour pair lives in two places, the info panel's hex values and the raster session, and
// both are written together here so that they stay in step. The panel's fill stands for the
// foreground and its stroke for the background.
void set_raster_colours(WexoDocManager& window, const std::string& foreground, const std::string& background) {
  SVGInfoPanelVM& paint = *window.palettes().svg_info_panel_sui_vm();
  paint.fillHex.set(foreground);
  paint.strokeHex.set(background);
  set_divuz_session_foreground(foreground);
  set_divuz_session_background(background);
}

}  // namespace

// Both colours are copied out before either is written, or the second read would return the value
// just set. With fill "#ff0000" and stroke "none", the stroke reads as "#ffffff", so the new
// foreground is "#ffffff" and the new background "#ff0000".
void WexoDocManager::swapColors() {
  const SVGInfoPanelVM& paint = *svg_info_panel_sui_vm();
  const std::string foreground = tool_colour_or(paint.fillHex(), "#000000");
  const std::string background = tool_colour_or(paint.strokeHex(), "#ffffff");
  set_raster_colours(*this, background, foreground);
  utilities::WexoDebugLog::log("tool", "Switch Colors \u2014 foreground " + background + ", background " + foreground);
}

void WexoDocManager::defaultColors() {
  set_raster_colours(*this, "#000000", "#ffffff");
  utilities::WexoDebugLog::log("tool", "Default Colors \u2014 foreground #000000, background #ffffff");
}

// Called from the engine's onMasterReloaded, so it must stand being run again on the same window.
// The swatches get their engine before they are told to load.
void WexoDocManager::bind_master_models() {
  bind_layers_engine();
  svg_swatches_vm()->setJs(skia_engine());
  svg_swatches_vm()->load(true);
}

// Changes one colour but writes both, so the other one passes through tool_colour_or on the way.
// With background true, hex "#00ff00" and a panel fill of "none", the foreground becomes "#000000"
// and the background "#00ff00". The new colour itself is stored as given.
void WexoDocManager::set_raster_colour(bool background, const std::string& hex) {
  const SVGInfoPanelVM& paint = *svg_info_panel_sui_vm();
  const std::string foreground = tool_colour_or(paint.fillHex(), "#000000");
  const std::string back = tool_colour_or(paint.strokeHex(), "#ffffff");
  const std::string new_foreground = background ? foreground : hex;
  const std::string new_background = background ? hex : back;
  set_raster_colours(*this, new_foreground, new_background);
  platform::log(platform::LogLevel::Debug, "paint",
                std::string(background ? "Background Color" : "Foreground Color") + ": foreground " + new_foreground +
                    ", background " + new_background);
}

// Unlike set_raster_colour, this writes the picked side alone and leaves the other one untouched,
// even where the panel holds a paint that is not a hex colour.
void WexoDocManager::setToolColor(const std::string& hex, bool background) {
  SVGInfoPanelVM& paint = *svg_info_panel_sui_vm();
  if (background) {
    paint.strokeHex.set(hex);
    set_divuz_session_background(hex);
  } else {
    paint.fillHex.set(hex);
    set_divuz_session_foreground(hex);
  }
  utilities::WexoDebugLog::log("tool", std::string("Eyedropper ") + (background ? "background " : "foreground ") + hex);
}

void WexoDocManager::present_color_picker(WexoColorPickRequest request) { color_picker().present(std::move(request)); }

// Asks for skia_engine() rather than native_engine(), so a window without a vector engine does
// nothing instead of having one made. The test runs on the later turn, when the engine may have
// changed.
void WexoDocManager::x_mask_make() {
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  platform::main_queue_post([weak] {
    if (auto self = weak.lock(); self && self->vector().skia_engine()) self->vector().skia_engine()->js_clip_make_a();
  });
}

// The model is made on first use and then kept. Its back pointer and its observer hold the window
// weakly: the window owns the model, and a shared pointer back would keep both alive for good.
WexoDivuzLayersVM& WexoDocManager::divuz_layers() {
  if (!divuz_layers_vm_) {
    divuz_layers_vm_ = std::make_shared<WexoDivuzLayersVM>();
    divuz_layers_vm_->doc = weak_from_this();
    // The Layer menu's rows count the list selection: a new one must reach them.
    std::weak_ptr<WexoDocManager> weak = weak_from_this();
    divuz_layers_vm_->add_observer([weak] {
      if (auto self = weak.lock()) self->document().doc_state_memo().forget();
    });
  }
  return *divuz_layers_vm_;
}

// Needs a live shared owner, since shared_from_this throws without one; note_undo_stack_pointer
// tests for that before it calls. The first group hears only of a loaded raster document. The rest
// are told for vector windows too, which reach this through their undo position.
void WexoDocManager::notify_raster_palettes() {
  std::shared_ptr<WexoDocManager> self = shared_from_this();
  if (divuz_model() && divuz_model()->hasDocument()) {
    divuz_layers().scheduleRefresh();
    WexoChannelsVM::shared().documentDidChange(self);
    WexoPathsVM::shared().documentDidChange(self);
    WexoTypeTextRoad::documentDidChange(*self);
  }
  links_document_changed();
  WexoHistogramVM::shared().documentDidChange(self);
  WexoScopesVM::shared().documentDidChange(self);
  WexoLevelsVM::shared().documentDidChange(self);
  WexoHSLCurvesVM::shared().documentDidChange(self);
  WexoHistoryVM::shared().documentDidChange(self);
  WexoFilterBrowserVM::shared().documentDidChange(self.get(), filter_browser_binding(self));
  WexoTransformVM::shared().documentDidChange(self);
}

bool WexoDocManager::binds_palette(const std::string& name) { return bound_model_of(name) != nullptr; }

// A window without a raster document hands the palette its vector engine first, and native_engine
// makes one if there is none yet. In a raster window the palette keeps the engine pointer it had.
void WexoDocManager::update_links_palette(const nlohmann::json& records) {
  if (!has_raster_document()) svg_links_vm()->js = native_engine().weak_from_this();
  svg_links_vm()->updateImages(records);
}

// Does nothing unless this window is the active one and the Links palette is showing, so a
// background window can't take the palette over and a hidden palette costs no work.
// WexoPaletteHost::current() may be null, hence the first test.
void WexoDocManager::links_document_changed() {
  WexoPaletteHost* manager = WexoPaletteHost::current();
  if (!manager || manager->activeDoc().get() != this || !manager->isPaletteVisible("Links")) return;
  if (!has_raster_document()) svg_links_vm()->js = native_engine().weak_from_this();
  svg_links_vm()->doc = weak_from_this();
  svg_links_vm()->documentChanged();
}

// The palette's model and the host's active document are both pointed at this window before the
// palette is shown, so it never comes up on another window's document. A name without a bound
// model goes to the host alone.
void WexoDocManager::toggle_palette(const std::string& name) {
  std::shared_ptr<WexoDocManager> self = shared_from_this();
  if (const BoundModel model = bound_model_of(name)) model(*this)->setDoc(self);
  WexoPaletteHost& palettes = WexoPaletteHost::shared();
  palettes.setActiveDoc(self);
  if (palettes.isPaletteVisible(name)) {
    // Told before the palette is hidden, while it is still on screen.
    if (name == "HSL Curves") WexoHSLCurvesVM::shared().paletteDidClose();
    palettes.hidePalette(name);
  } else {
    palettes.showPalette(name, current_vc().data());
  }
  // Visibility is asked again because the branch above may have gone either way; only a palette
  // that has just come up is refreshed.
  if (name == "HSL Curves" && palettes.isPaletteVisible(name)) WexoHSLCurvesVM::shared().refreshNow();
}

// Leaves without showing the palette unless a raster document is loaded and its mode is 3.
void WexoDocManager::new_hsl_curves_layer() {
  if (!divuz_model() || !divuz_model()->hasDocument() || divuz_model()->mode() != 3) return;
  std::shared_ptr<WexoDocManager> self = shared_from_this();
  WexoHSLCurvesVM& vm = WexoHSLCurvesVM::shared();
  // The running preview is ended while the model still points at the window it belongs to; after
  // the new doc is set, endPreview would act on the wrong document.
  if (vm.boundDoc() != self) {
    vm.endPreview();
    vm.doc = self;
  }
  WexoPaletteHost& palettes = WexoPaletteHost::shared();
  palettes.setActiveDoc(self);
  palettes.showPalette("HSL Curves", current_vc().data());
  if (vm.createLayer()) utilities::WexoDebugLog::log("layer", "New Adjustment Layer \u2014 hsl-curves");
  // Runs whether or not a layer was made, so the palette also shows the right state when
  // createLayer answers false.
  vm.refreshNow();
}

// With newLayer false this only brings the palette up on the current document. The model switches
// documents before the palette shows, and retarget comes last so that it follows any layer
// createLayer has just added.
void WexoDocManager::show_color_wheels(bool newLayer) {
  if (!divuz_model() || !divuz_model()->hasDocument()) return;
  WexoColorWheelsVM& vm = WexoColorWheelsVM::shared();
  vm.switchDocument(divuz_model());
  WexoPaletteHost& palettes = WexoPaletteHost::shared();
  palettes.setActiveDoc(shared_from_this());
  palettes.showPalette("Color Wheels", current_vc().data());
  if (newLayer && vm.createLayer()) utilities::WexoDebugLog::log("layer", "New Adjustment Layer \u2014 color-wheels");
  vm.retarget();
}

}  // namespace brenlow
