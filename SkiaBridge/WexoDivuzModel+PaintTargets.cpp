// Which plane painting and per-pixel commands write: the active layer's
// pixels, its layer mask, or a channel (the Quick Mask channel while Quick
// Mask is on); the mask view; entering and leaving Quick Mask.

#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/log.h"
#include "platform/set_error.h"
#include "raster-engine/selection/saved_selections.h"

namespace skiabridge {

namespace {

// Decides which plane a brush or per-pixel command writes, and switches the mask view and Quick
// Mask. activePaintTarget reduces the state to a number: 0 for the layer's pixels, 1 for its mask,
// 2 for a channel. activeChannelPlane turns 1 and 2 into the plane itself, with its edit target,
// rectangle and layer id. The mask view is a layer id in wexoMaskViewLayer_, with 0 for none,
// which wexo_applyMaskView passes to the compositor. has_mask accepts a null layer, so callers can
// hand it a failed lookup.
bool has_mask(const photodoc::Layer* layer) { return layer != nullptr && layer->mask.has_value(); }

}  // namespace

// The order of the tests is the order of precedence: Quick Mask, then a targeted mask, then a
// selected alpha channel. With a targeted mask and channel 3 both active the answer is 1, not 2.
int WexoDivuzModel::activePaintTarget() const {
  if (quickMaskActive()) return 2;
  if (maskTargeted()) return 1;
  return activeAlphaChannelIndex() >= 0 ? 2 : 0;
}

// An adjustment layer with a mask targets it whatever the flag says. For other layers the flag
// counts only while the active layer has a mask, so a flag left on has no effect on a layer
// without one.
bool WexoDivuzModel::maskTargeted() const {
  const photodoc::Layer* layer = activeLayer();
  if (!has_mask(layer)) return false;
  if (layer->kind() == photodoc::kAdjustmentLayer) return true;
  return wexoMaskTargeted_;
}

// Leaving the mask also closes the mask view, but targeting the mask does not open it.
void WexoDivuzModel::setMaskTargeted(bool targeted) {
  wexoMaskTargeted_ = targeted;
  if (!targeted) wexo_clearMaskView();
}

void WexoDivuzModel::toggleMaskView(std::uint64_t layerId) {
  // Asking for the layer already on view yields 0, which closes the view. With layer 7 shown, 7
  // becomes 0, while 9 switches straight to layer 9.
  const std::uint64_t wanted = layerId == wexoMaskViewLayer_ ? 0 : layerId;
  // Closing skips this test, so the view can still be closed after the layer, its mask or the
  // document has gone.
  if (wanted != 0 && (!doc_ || !has_mask(doc_->layers.find(wanted)))) return;
  // Reached with equal values only when layerId is 0 and no view is open.
  if (wanted == wexoMaskViewLayer_) return;
  wexoMaskViewLayer_ = wanted;
  wexo_applyMaskView();
}

// setMaskTargeted(false) comes here each time, so the early return spares a redraw when no mask is
// on view.
void WexoDivuzModel::wexo_clearMaskView() {
  if (wexoMaskViewLayer_ == 0) return;
  wexoMaskViewLayer_ = 0;
  wexo_applyMaskView();
}

void WexoDivuzModel::wexo_applyMaskView() {
  // With no compositor bound the id stays stored in wexoMaskViewLayer_, though nothing is drawn
  // from it here.
  photodoc::RasterCompositor* compositor = boundCompositor();
  if (compositor == nullptr) return;
  compositor->show_mask(wexoMaskViewLayer_);
  if (auto view = boundView_.lock()) view->divuzDocumentDidChangeStructure();
}

std::int64_t WexoDivuzModel::quickMaskAlphaIndex() const {
  return doc_ ? photodoc::quick_mask_channel_index(*doc_) : -1;
}

bool WexoDivuzModel::toggleQuickMask(std::string* error) {
  if (!doc_ || !history_) return platform::refuse(error, "There is no raster document.");
  // Read before the switch, because the log line below still needs the direction once the state
  // has changed.
  const bool entering = !quickMaskActive();
  std::string message;
  const bool ok = entering ? photodoc::selection_ops::enter_quick_mask(*doc_, *history_, &message)
                           : photodoc::selection_ops::exit_quick_mask(*doc_, *history_, &message);
  // The engine may fail without giving a reason, so an empty message is replaced by a general one.
  if (!ok) return platform::refuse(error, message.empty() ? std::string("Quick Mask failed.") : message);
  platform::log(platform::LogLevel::Default, "",
                std::string("[Brenlow][NE-1703] ") + (entering ? "Enter Quick Mask" : "Exit Quick Mask"));
  return true;
}

// Null means there is no mask or channel to write, which includes target 0, the layer's pixels.
// The three out pointers may each be null, and they are left untouched when the result is null.
// The returned plane belongs to the document, so it must not be kept past a change to its channels
// or masks.
photodoc::Plane8* WexoDivuzModel::activeChannelPlane(photodoc::EditTarget* ref, photodoc::IRect* rect,
                                                     std::uint64_t* layerId) const {
  if (!doc_) return nullptr;
  switch (activePaintTarget()) {
    case 2: {
      const std::int64_t index = activeAlphaChannelIndex();
      // Quick Mask makes the target 2 without looking at this index, so -1 has to be caught here
      // as well as an index past the end.
      if (index < 0 || index >= static_cast<std::int64_t>(doc_->alpha_channels.size())) return nullptr;
      photodoc::Plane8& plane = doc_->alpha_channels[static_cast<std::size_t>(index)].plane;
      if (!plane.has_data()) return nullptr;
      if (ref) *ref = photodoc::make_edit_target(photodoc::kAlphaChannelTarget, static_cast<std::int32_t>(index));
      // A channel covers the whole document, and the far edges are given as height, then width:
      // 800 wide by 600 high gives {0, 0, 600, 800}.
      if (rect) *rect = {0, 0, doc_->height, doc_->width};
      if (layerId) *layerId = doc_->active_layer;
      return &plane;
    }
    case 1: {
      photodoc::Layer* layer = activeLayer();
      if (!has_mask(layer) || !layer->mask->plane.has_data()) return nullptr;
      if (ref) *ref = photodoc::make_edit_target(photodoc::kLayerMaskTarget);
      // A mask has bounds of its own, which need not be those of the document.
      if (rect) *rect = layer->mask->bounds;
      if (layerId) *layerId = layer->id;
      return &layer->mask->plane;
    }
    default:
      return nullptr;
  }
}

}  // namespace skiabridge
