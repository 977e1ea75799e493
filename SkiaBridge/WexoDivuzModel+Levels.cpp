// Tonal commands, histograms and their live previews: the tonal job's.

#include <algorithm>
#include <cmath>

#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "raster-engine/compositor/layer_blend.h"

namespace skiabridge {

// Passes the model's tonal commands, histograms and previews on to tonal_, which does the work and
// gives the results. Nothing is checked or stored on the way, so tonal_ must exist before any of
// these calls, and results and error texts come back just as it gives them. Other parts of the
// model use the same entry points: the layer style preview calls previewDidChange after changing a
// layer, and convertToMode calls clearPreview before it converts.
bool WexoDivuzModel::previewArmed() const { return tonal_->previewArmed(); }

// Gives the same answer as previewArmed, so a change to what armed means reaches the callers of
// both.
bool WexoDivuzModel::hasPreview() const { return tonal_->previewArmed(); }

void WexoDivuzModel::clearPreview() { tonal_->clearPreview(); }

// The layer style preview calls this after writing a style into the layer and before telling the
// bound view, so the order of those two steps also depends on what tonal_ does here.
void WexoDivuzModel::previewDidChange() { tonal_->previewDidChange(); }

bool WexoDivuzModel::rejectColorOnlyOnChannelTarget(std::string* error) const {
  return tonal_->rejectColorOnlyOnChannelTarget(error);
}

bool WexoDivuzModel::invertActiveLayer(std::string* error) { return tonal_->invertActiveLayer(error); }

bool WexoDivuzModel::levelsWithParams(const photodoc::pixel_ops::LevelsParams& params, std::string* error) {
  return tonal_->levelsWithParams(params, error);
}

// Only a pointer is passed, without a count, so the caller and tonal_ must agree on how many bands
// it points to. The same holds for previewLevelsWithBands.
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

// One optional covers the whole range of channels, so an empty result means there are no
// histograms at all, not that a single channel is lacking.
std::optional<std::vector<photodoc::pixel_ops::Histogram>> WexoDivuzModel::compositeHistogramsForChannels(
    std::int64_t first, std::int64_t count, bool selectionOnly) const {
  return tonal_->compositeHistogramsForChannels(first, count, selectionOnly);
}

photodoc::RasterCompositor* WexoDivuzModel::boundCompositor() const { return tonal_->boundCompositor(); }

bool WexoDivuzModel::previewRestrictFlag() const { return tonal_->previewRestrictFlag(); }

// The three tables arrive as bare pointers without lengths, so their size is a matter between the
// caller and tonal_.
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

// A separate call from clearPreview; a caller ending a blend preview started with previewLayer
// should not assume that the two are interchangeable.
void WexoDivuzModel::clearBlendPreview() { tonal_->clearBlendPreview(); }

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
  // The row function is taken by value and moved on, which avoids copying whatever it has
  // captured.
  return tonal_->armSurrogatePreviewFor(layerId, std::move(map), x, y, width, height, identity);
}

bool WexoDivuzModel::armSurrogateJobFor(std::uint64_t layerId, double x, double y, double width, double height,
                                        bool allPlanes, bool identity, SurrogateExecute execute) {
  // Ownership of the callable goes to tonal_ with the move, so anything it captures by reference
  // must live for as long as tonal_ may call it.
  return tonal_->armSurrogateJobFor(layerId, x, y, width, height, allPlanes, identity, std::move(execute));
}

}  // namespace skiabridge
