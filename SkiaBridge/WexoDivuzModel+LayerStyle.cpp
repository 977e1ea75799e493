// Layer styles: the effects dictionary, writing it back as one step, the
// filters that can serve as filter effects, and the Layer Style dialog's
// live preview.

#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/engine_command.h"
#include "raster-engine/layers/layer_properties.h"

namespace skiabridge {

// Reads a layer's effects as a dictionary, commits edited ones through set_layer_props together
// with the history, and runs a live preview that writes straight into the document's layer. The
// preview keeps the layer's earlier style in fxEffects0_. beginLayerStylePreview must run first,
// because updates are refused unless a preview is armed for that same layer, and
// revertLayerStylePreview puts the kept style back.
std::optional<WexoLayerEffectsDictionary> WexoDivuzModel::layerEffects(std::uint64_t layerId) const {
  const photodoc::Layer* layer = doc_ ? doc_->layers.find(layerId) : nullptr;
  if (layer == nullptr) return std::nullopt;
  return layer_effects_dictionary(layer_style_of(*layer));
}

bool WexoDivuzModel::hasLayerEffects(std::uint64_t layerId) const {
  const photodoc::Layer* layer = doc_ ? doc_->layers.find(layerId) : nullptr;
  return layer != nullptr && photodoc::has_layer_effects(*layer);
}

bool WexoDivuzModel::setLayerEffects(std::uint64_t layerId, const WexoLayerEffectsDictionary& effects,
                                     const std::string* label, std::string* error) {
  if (!requireDocument(error)) return false;
  photodoc::Layer* layer = doc_->layers.find(layerId);
  if (layer == nullptr) return platform::refuse(error, "Unknown layer.");
  // Starting from the layer's current properties means that only the effects, their order and the
  // filters differ in what is handed back to the engine.
  photodoc::LayerProps props = photodoc::layer_props_of(*layer);
  LayerStyleRecord style{props.effects, props.order, props.filters};
  apply_layer_effects_dictionary(effects, style);
  props.effects = style.effects;
  props.order = std::move(style.order);
  props.filters = std::move(style.filters);
  std::string why;
  const bool ok = photodoc::layer_ops::set_layer_props(*doc_, *history_, layerId, props,
                                                       label != nullptr ? *label : "Layer Style", &why);
  return engine_command_result(ok, why, "Layer Style failed.", error);
}

const std::vector<WexoFilterEffectEntry>& WexoDivuzModel::filterEffectCatalog() {
  static const std::vector<WexoFilterEffectEntry> entries = filter_effect_entries();
  return entries;
}

bool WexoDivuzModel::beginLayerStylePreview(std::uint64_t layerId) {
  photodoc::Layer* layer = doc_ && layerId != 0 ? doc_->layers.find(layerId) : nullptr;
  if (layer == nullptr) return false;
  // The copy must be taken before the first update. Beginning again while a previewed style is
  // showing would record that style as the one to restore.
  fxEffects0_ = layer_style_of(*layer);
  fxPreviewLayer_ = layerId;
  fxPreviewArmed_ = true;
  return true;
}

bool WexoDivuzModel::updateLayerStylePreview(std::uint64_t layerId, const WexoLayerEffectsDictionary& effects) {
  if (!fxPreviewArmed_ || layerId != fxPreviewLayer_ || !doc_) return false;
  photodoc::Layer* layer = doc_->layers.find(layerId);
  if (layer == nullptr) return false;
  const LayerStyleRecord current = layer_style_of(*layer);
  LayerStyleRecord shown = current;
  apply_layer_effects_dictionary(effects, shown);
  // An unchanged style skips the redraw and the view's notice but still counts as a successful
  // update.
  if (!layer_style_equal(shown, current)) {
    set_layer_style(shown, *layer);
    previewDidChange();
    if (auto view = boundView_.lock()) view->divuzLayerPropsDidChange();
  }
  return true;
}

void WexoDivuzModel::revertLayerStylePreview() {
  if (!fxPreviewArmed_) return;
  // Disarming comes before the layer lookup, so the preview ends even if the layer has been
  // deleted, and a second call does nothing.
  fxPreviewArmed_ = false;
  const std::uint64_t id = fxPreviewLayer_;
  fxPreviewLayer_ = 0;
  photodoc::Layer* layer = doc_ ? doc_->layers.find(id) : nullptr;
  if (layer == nullptr || layer_style_equal(layer_style_of(*layer), fxEffects0_)) return;
  set_layer_style(fxEffects0_, *layer);
  previewDidChange();
  if (auto view = boundView_.lock()) view->divuzLayerPropsDidChange();
}

// Saves and snapshots write the style the layer had before the dialog.
void WexoDivuzModel::swapLayerStylePreview() {
  photodoc::Layer* layer = doc_ && fxPreviewArmed_ ? doc_->layers.find(fxPreviewLayer_) : nullptr;
  if (layer == nullptr) return;
  // The two styles change places, so calls belong in pairs: the first puts the earlier style on
  // the layer, the second brings the previewed one back. No redraw is asked for, so the screen
  // need not follow.
  LayerStyleRecord shown = layer_style_of(*layer);
  set_layer_style(fxEffects0_, *layer);
  fxEffects0_ = std::move(shown);
}

}  // namespace skiabridge
