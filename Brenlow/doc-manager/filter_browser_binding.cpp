/*
 * Builds the set of callbacks through which the filter browser reaches one document window. Each
 * callback that needs the window captures a weak pointer and locks it for the length of one call,
 * so the binding never keeps a window open and answers with an empty or false result once it is
 * gone. Previews and runs go through the window's filter roads; ending a preview resets the state
 * that starting one leaves behind.
 */
#include "Brenlow/doc-manager/filter_browser_binding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"
#include "Brenlow/models/palettes/filter_browser_thumbnails.h"
#include "Brenlow/models/window-controller/WexoFilterRun.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_thumbnails.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/user_defaults.h"
#include "raster-engine/filters/filter_catalog.h"

namespace brenlow {

namespace {

// Layer kind 1 or a channel target qualifies, but either way the document must be a raster one and
// its colour mode must support filters.
bool document_takes_filters(WexoWindowSession& doc) {
  const WexoFilterRun::DocState state = doc.roads().filter_roads().filterDocState();
  return state.isDivuz && (state.layerKind == 1 || state.isChannelTarget) &&
         photodoc::filters::mode_supports_filters(state.mode);
}

}  // namespace

WexoFilterBrowserVM::Binding filter_browser_binding(const std::shared_ptr<WexoWindowSession>& doc) {
  // Captured instead of `doc`: a shared pointer inside the callbacks would keep the window session
  // alive as long as the palette holds the binding.
  std::weak_ptr<WexoWindowSession> weak = doc;
  WexoFilterBrowserVM::Binding b;
  b.alive = [weak] { return !weak.expired(); };
  b.load_source = [weak]() -> std::optional<std::pair<WexoFilterThumbnailSource, std::string>> {
    auto self = weak.lock();
    if (!self || !self->raster().divuz_model() || !self->raster().divuz_model()->hasDocument()) return std::nullopt;
    skiabridge::RasterSession& model = *self->raster().divuz_model();
    const std::uint64_t layer = model.layers().activeLayerId();
    // Layer id 0 means there is no active layer to draw a thumbnail from.
    if (layer == 0) return std::nullopt;
    std::int32_t w = 0, h = 0;
    const int size = WexoFilterThumbnailCache::kThumbnailPixels;
    // The call fills w and h, so it has to finish before the source below is built from them.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(model.thumbnails().layerThumbnailRGBA(layer, size, size, &w, &h));
    // The layer's content epoch travels with the pixels, which lets their receiver tell a changed
    // layer from one it has already seen.
    WexoFilterThumbnailSource source{bytes, w, h, model.thumbnails().contentEpochForLayer(layer)};
    return std::make_pair(source, model.activeLayerName());
  };
  b.preview = [weak](const std::string& id) {
    auto self = weak.lock();
    const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(id);
    if (!self || !spec) return false;
    // The preview uses the filter's stored parameter values, so no dialog is needed to choose
    // them.
    self->roads().filter_roads().filterRun().previewFilter(
        *spec, WexoFilterParamDialog::storedValues(*spec, platform::UserDefaults::shared()));
    // Read after the preview has been started; a closed window or an unknown filter id has already
    // answered false.
    return self->dialogs().previews().divuz_is_processing;
  };
  b.end_preview = [weak] {
    auto self = weak.lock();
    if (!self) return;
    // The model may be missing, but the processing flag and the memo below are reset regardless.
    if (self->raster().divuz_model()) self->raster().divuz_model()->tonal().clearPreview();
    self->dialogs().previews().divuz_is_processing = false;
    // Drops the remembered document state, so that the next reader does not get one computed while
    // the preview was on.
    self->document().doc_state_memo().forget();
  };
  b.run = [weak](const std::string& id) {
    if (auto self = weak.lock()) self->roads().filter_roads().runFilter(id);
  };
  b.can_apply = [weak] {
    auto self = weak.lock();
    // The model is checked first, so the filter state is asked for only when a document is loaded.
    return self && self->raster().divuz_model() && self->raster().divuz_model()->hasDocument() &&
           document_takes_filters(*self);
  };
  // Asks the palette host and not the window, so it captures nothing; without a current host the
  // palette counts as hidden.
  b.palette_visible = [] {
    WexoPaletteHost* manager = WexoPaletteHost::current();
    return manager && manager->isPaletteVisible("Filters");
  };
  return b;
}

}  // namespace brenlow
