// Tonal commands, histograms and their live previews go to the tonal job;
// the Blending Options preview edits the layer in place until it ends.

#include <algorithm>
#include <cmath>

#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/group_layer.h"

namespace skiabridge {

namespace {

constexpr std::uint8_t kPassThroughCode = 27;

}  // namespace

bool WexoDivuzModel::previewArmed() const { return tonal_->previewArmed(); }

bool WexoDivuzModel::hasPreview() const { return tonal_->previewArmed(); }

void WexoDivuzModel::clearPreview() { tonal_->clearPreview(); }

void WexoDivuzModel::previewDidChange() { tonal_->previewDidChange(); }

bool WexoDivuzModel::rejectColorOnlyOnChannelTarget(std::string* error) const {
  return tonal_->rejectColorOnlyOnChannelTarget(error);
}

bool WexoDivuzModel::invertActiveLayer(std::string* error) { return tonal_->invertActiveLayer(error); }

bool WexoDivuzModel::levelsWithParams(const photodoc::pixel_ops::LevelsParams& params, std::string* error) {
  return tonal_->levelsWithParams(params, error);
}

bool WexoDivuzModel::levelsWithBands(const photodoc::LevelsBand* bands, std::string* error) {
  return tonal_->levelsWithBands(bands, error);
}

std::optional<photodoc::pixel_ops::Histogram> WexoDivuzModel::histogramForChannel(std::int64_t channel,
                                                                                  bool selectionOnly) const {
  return tonal_->histogramForChannel(channel, selectionOnly);
}

std::optional<photodoc::pixel_ops::Histogram> WexoDivuzModel::compositeHistogramForChannel(std::int64_t channel,
                                                                                           bool selectionOnly) const {
  return tonal_->compositeHistogramForChannel(channel, selectionOnly);
}

std::optional<std::vector<photodoc::pixel_ops::Histogram>> WexoDivuzModel::compositeHistogramsForChannels(
    std::int64_t first, std::int64_t count, bool selectionOnly) const {
  return tonal_->compositeHistogramsForChannels(first, count, selectionOnly);
}

photodoc::RasterCompositor* WexoDivuzModel::boundCompositor() const { return tonal_->boundCompositor(); }

bool WexoDivuzModel::previewRestrictFlag() const { return tonal_->previewRestrictFlag(); }

bool WexoDivuzModel::previewRGBLUT(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                                   bool restrictToSelection) {
  return tonal_->previewRGBLUT(red, green, blue, restrictToSelection);
}

bool WexoDivuzModel::previewLevelsWithParams(const photodoc::pixel_ops::LevelsParams& params) {
  return tonal_->previewLevelsWithParams(params);
}

bool WexoDivuzModel::previewLevelsWithBands(const photodoc::LevelsBand* bands) {
  return tonal_->previewLevelsWithBands(bands);
}

bool WexoDivuzModel::previewLevelsClipping(std::int32_t blackThreshold, std::int32_t whiteThreshold,
                                           std::int32_t channel) {
  return tonal_->previewLevelsClipping(blackThreshold, whiteThreshold, channel);
}

bool WexoDivuzModel::previewLayer(std::uint64_t layerId, const std::string& blendKey) {
  return tonal_->previewLayer(layerId, blendKey);
}

void WexoDivuzModel::clearBlendPreview() { tonal_->clearBlendPreview(); }

bool WexoDivuzModel::beginBlendingOptionsPreview(std::uint64_t layerId) {
  photodoc::Layer* layer = doc_ && layerId ? doc_->layers.find(layerId) : nullptr;
  if (!layer) return false;
  boPreviewLayer_ = layerId;
  boRemembered_.blend = layer->blend;
  boRemembered_.opacity = layer->opacity;
  boRemembered_.blendIf = layer->blend_if;
  boRemembered_.passThrough = !layer->is_group() || static_cast<photodoc::GroupLayer*>(layer)->passThrough;
  boPreviewArmed_ = true;
  return true;
}

bool WexoDivuzModel::updateBlendingOptionsPreview(std::uint64_t layerId, const std::string* blendKey,
                                                  std::int64_t opacity, const std::vector<double>* blendIfValues) {
  if (!doc_ || !boPreviewArmed_ || layerId != boPreviewLayer_) return false;
  photodoc::Layer* layer = doc_->layers.find(layerId);
  if (!layer) return false;
  std::uint8_t code = 0;
  if (blendKey && photodoc::blend_mode_from_key(*blendKey, &code)) {
    if (layer->is_group()) static_cast<photodoc::GroupLayer*>(layer)->passThrough = code == kPassThroughCode;
    if (code != kPassThroughCode) layer->blend = static_cast<photodoc::LayerBlend>(code);
  }
  if (opacity >= 0) layer->opacity = static_cast<std::uint8_t>(std::min<std::int64_t>(opacity, 255));
  if (blendIfValues && blendIfValues->size() > 8) {
    auto clamp_to = [](double v, double hi) {
      return static_cast<std::int32_t>(std::isfinite(v) ? std::clamp(std::trunc(v), 0.0, hi) : 0.0);
    };
    layer->blend_if.channel = clamp_to((*blendIfValues)[0], 3);
    for (std::size_t i = 0; i < 8; ++i)
      layer->blend_if.ranges[i] = static_cast<std::uint8_t>(clamp_to((*blendIfValues)[i + 1], 255));
  }
  previewDidChange();
  if (auto view = boundView_.lock()) view->divuzLayerPropsDidChange();
  return true;
}

void WexoDivuzModel::revertBlendingOptionsPreview() {
  if (!boPreviewArmed_) return;
  boPreviewArmed_ = false;
  std::uint64_t id = boPreviewLayer_;
  boPreviewLayer_ = 0;
  if (photodoc::Layer* layer = doc_ ? doc_->layers.find(id) : nullptr) {
    layer->blend = static_cast<photodoc::LayerBlend>(boRemembered_.blend);
    layer->opacity = boRemembered_.opacity;
    layer->blend_if = boRemembered_.blendIf;
    if (layer->is_group()) static_cast<photodoc::GroupLayer*>(layer)->passThrough = boRemembered_.passThrough;
  }
  previewDidChange();
  if (auto view = boundView_.lock()) view->divuzLayerPropsDidChange();
}

void WexoDivuzModel::swapBlendingOptions() {
  photodoc::Layer* layer = doc_ && boPreviewArmed_ ? doc_->layers.find(boPreviewLayer_) : nullptr;
  if (!layer) return;
  BlendSettings shown{layer->blend, layer->opacity, layer->blend_if,
                      !layer->is_group() || static_cast<photodoc::GroupLayer*>(layer)->passThrough};
  layer->blend = static_cast<photodoc::LayerBlend>(boRemembered_.blend);
  layer->opacity = boRemembered_.opacity;
  layer->blend_if = boRemembered_.blendIf;
  if (layer->is_group()) static_cast<photodoc::GroupLayer*>(layer)->passThrough = boRemembered_.passThrough;
  boRemembered_ = shown;
}

WexoDivuzModel::BlendingOptionsPreviewPause::BlendingOptionsPreviewPause(const WexoDivuzModel& model)
    : model_(const_cast<WexoDivuzModel&>(model)) {
  // Nested saves (a flat write inside an export) swap only once.
  if ((model_.boPreviewArmed_ || model_.fxPreviewArmed_) && !model_.boPaused_) {
    model_.swapBlendingOptions();
    model_.swapLayerStylePreview();
    model_.boPaused_ = true;
    swapped_ = true;
  }
}

WexoDivuzModel::BlendingOptionsPreviewPause::~BlendingOptionsPreviewPause() {
  if (!swapped_) return;
  model_.swapBlendingOptions();
  model_.swapLayerStylePreview();
  model_.boPaused_ = false;
}

bool WexoDivuzModel::previewLUT(const photodoc::ColorTable& tables, std::int32_t channel) {
  return tonal_->previewLUT(tables, channel);
}

bool WexoDivuzModel::usesPlaneTablePreview() const { return tonal_->usesPlaneTablePreview(); }

bool WexoDivuzModel::previewPlaneLUT(const photodoc::ColorTable& tables, std::int32_t channel) {
  return tonal_->previewPlaneLUT(tables, channel);
}

bool WexoDivuzModel::previewPlaneTables(const std::vector<std::vector<std::uint8_t>>& tables) {
  return tonal_->previewPlaneTables(tables);
}

bool WexoDivuzModel::armSurrogatePreviewFor(std::uint64_t layerId, photodoc::fast::ByteRowFn map, double x, double y,
                                            double width, double height, bool identity) {
  return tonal_->armSurrogatePreviewFor(layerId, std::move(map), x, y, width, height, identity);
}

bool WexoDivuzModel::armSurrogateJobFor(std::uint64_t layerId, double x, double y, double width, double height,
                                        bool allPlanes, bool identity, SurrogateExecute execute) {
  return tonal_->armSurrogateJobFor(layerId, x, y, width, height, allPlanes, identity, std::move(execute));
}

}  // namespace skiabridge
