// The layer and style commands and their live previews, forwarded to the
// facade's LayerCommands job.

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"

namespace skiabridge {

// Passes layer queries, layer edits and two kinds of live preview to the layers_ job without
// checking or altering the arguments. Lookups and edits name layers by 64-bit id, edits report
// through a bool or a new id plus the error pointer, and the previews follow a begin, update,
// revert pattern without an error string. The pause class is the one piece with logic of its own:
// it takes both the layer previews and the ICC profile preview off for the length of a scope and
// puts them back.
std::vector<WexoDivuzLayerInfo> WexoDivuzModel::layerTree() const { return layers_->layerTree(); }

// An optional lets an id that matches no layer come back as an empty result, so callers must test
// it before reading.
std::optional<WexoDivuzLayerInfo> WexoDivuzModel::layerInfo(std::uint64_t layerId) const {
  return layers_->layerInfo(layerId);
}

std::uint64_t WexoDivuzModel::activeLayerId() const { return layers_->activeLayerId(); }

bool WexoDivuzModel::activeLayerHasTransparency() const { return layers_->activeLayerHasTransparency(); }

bool WexoDivuzModel::activeLayerBelowIsPixel() const { return layers_->activeLayerBelowIsPixel(); }

std::uint64_t WexoDivuzModel::layerBelow(std::uint64_t layerId) const { return layers_->layerBelow(layerId); }

std::uint64_t WexoDivuzModel::layerAbove(std::uint64_t layerId) const { return layers_->layerAbove(layerId); }

std::string WexoDivuzModel::uniqueLayerName(const std::string& base) const { return layers_->uniqueLayerName(base); }

// Static, so menus can be built from the list before a document is open. It returns a reference to
// a shared list, which callers must not treat as their own copy.
const std::vector<std::string>& WexoDivuzModel::blendKeys() { return LayerCommands::blendKeys(); }

bool WexoDivuzModel::setActiveLayer(std::uint64_t layerId) { return layers_->setActiveLayer(layerId); }

// Returns the new layer's id instead of a bool, so the caller can select or edit the layer without
// searching for it. The opacity is passed on as a 64-bit number with no clamp at this level.
std::uint64_t WexoDivuzModel::newLayer(const std::string& name, const std::string& blendKey, std::int64_t opacity,
                                       std::string* error) {
  return layers_->newLayer(name, blendKey, opacity, error);
}

std::uint64_t WexoDivuzModel::newGroup(const std::string& name, std::string* error) {
  return layers_->newGroup(name, error);
}

bool WexoDivuzModel::renameLayer(std::uint64_t layerId, const std::string& name, std::string* error) {
  return layers_->renameLayer(layerId, name, error);
}

bool WexoDivuzModel::setLayerVisible(std::uint64_t layerId, bool visible, std::string* error) {
  return layers_->setLayerVisible(layerId, visible, error);
}

bool WexoDivuzModel::setLayerLocked(std::uint64_t layerId, bool locked, std::string* error) {
  return layers_->setLayerLocked(layerId, locked, error);
}

bool WexoDivuzModel::setLayerOpacity(std::uint64_t layerId, std::int64_t opacity, std::string* error) {
  return layers_->setLayerOpacity(layerId, opacity, error);
}

// The key is a pointer so that a mixed or unknown choice can be passed as null. Null is forwarded
// as it is and not tested here.
bool WexoDivuzModel::setLayerBlendKey(std::uint64_t layerId, const std::string* blendKey, std::string* error) {
  return layers_->setLayerBlendKey(layerId, blendKey, error);
}

bool WexoDivuzModel::setLayerClipToBelow(std::uint64_t layerId, bool clip, std::string* error) {
  return layers_->setLayerClipToBelow(layerId, clip, error);
}

bool WexoDivuzModel::setLayerProperties(std::uint64_t layerId, const std::string* name, const std::string* blendKey,
                                        std::int64_t opacity, std::string* error) {
  return layers_->setLayerProperties(layerId, name, blendKey, opacity, error);
}

// blendIfValues may be null to say that Blend If isn't part of the change, which differs from
// passing a list of zeros.
bool WexoDivuzModel::setBlendingOptions(std::uint64_t layerId, const std::string* blendKey, std::int64_t opacity,
                                        const std::vector<double>* blendIfValues, std::string* error) {
  return layers_->setBlendingOptions(layerId, blendKey, opacity, blendIfValues, error);
}

std::optional<std::vector<std::int64_t>> WexoDivuzModel::blendIfValues(std::uint64_t layerId) const {
  return layers_->blendIfValues(layerId);
}

bool WexoDivuzModel::hasActiveBlendingOptions(std::uint64_t layerId) const {
  return layers_->hasActiveBlendingOptions(layerId);
}

// Begin, update and revert work as a set in the job. The bool is the sole report of a refusal,
// since there is no error pointer, so check it before sending updates.
bool WexoDivuzModel::beginBlendingOptionsPreview(std::uint64_t layerId) {
  return layers_->beginBlendingOptionsPreview(layerId);
}

// The layer id is passed again on each update, so the caller must keep using the one it gave to
// begin.
bool WexoDivuzModel::updateBlendingOptionsPreview(std::uint64_t layerId, const std::string* blendKey,
                                                  std::int64_t opacity, const std::vector<double>* blendIfValues) {
  return layers_->updateBlendingOptionsPreview(layerId, blendKey, opacity, blendIfValues);
}

void WexoDivuzModel::revertBlendingOptionsPreview() { layers_->revertBlendingOptionsPreview(); }

// Takes a const model so that read-only code, such as a save or a readout, can pause previews,
// then casts the const away because pausing changes the jobs. The model itself must therefore not
// be a const object. Members are initialised in the order the class declares them, not the order
// written here, so model_ has to be declared before the two flags that use it.
WexoDivuzModel::BlendingOptionsPreviewPause::BlendingOptionsPreviewPause(const WexoDivuzModel& model)
    : model_(const_cast<WexoDivuzModel&>(model)),
      swapped_(model_.layers().pausePreviews()),
      profileSwapped_(model_.modes().pauseICCProfilePreview()) {}

// Runs at scope end, early returns and exceptions included, so the preview comes back whichever
// way the caller leaves.
WexoDivuzModel::BlendingOptionsPreviewPause::~BlendingOptionsPreviewPause() {
  // Resumed in the reverse of the pausing order, so the layer previews return to the state they
  // were paused from. The flag is tested because a pause that found nothing to swap out must not
  // be followed by a resume.
  if (profileSwapped_) model_.modes().resumeICCProfilePreview();
  // With nested pauses the inner one should find nothing left to swap, so its flag is false and
  // the outer one does the resuming.
  if (swapped_) model_.layers().resumePreviews();
}

std::optional<WexoLayerEffectsDictionary> WexoDivuzModel::layerEffects(std::uint64_t layerId) const {
  return layers_->layerEffects(layerId);
}

bool WexoDivuzModel::hasLayerEffects(std::uint64_t layerId) const { return layers_->hasLayerEffects(layerId); }

// The label is a pointer so that the caller may leave the step's name to the job by passing null.
bool WexoDivuzModel::setLayerEffects(std::uint64_t layerId, const WexoLayerEffectsDictionary& effects,
                                     const std::string* label, std::string* error) {
  return layers_->setLayerEffects(layerId, effects, label, error);
}

const std::vector<WexoFilterEffectEntry>& WexoDivuzModel::filterEffectCatalog() {
  return LayerCommands::filterEffectCatalog();
}

// A separate set from the blending options preview, with its own revert; ending one through the
// other's revert isn't provided for here. The pause class above covers both through the same
// pausePreviews() call.
bool WexoDivuzModel::beginLayerStylePreview(std::uint64_t layerId) { return layers_->beginLayerStylePreview(layerId); }

bool WexoDivuzModel::updateLayerStylePreview(std::uint64_t layerId, const WexoLayerEffectsDictionary& effects) {
  return layers_->updateLayerStylePreview(layerId, effects);
}

void WexoDivuzModel::revertLayerStylePreview() { layers_->revertLayerStylePreview(); }

// A layer is placed by parent id and index, so one call can both reorder it and move it into or
// out of a group.
bool WexoDivuzModel::moveLayer(std::uint64_t layerId, std::uint64_t parentId, std::int64_t index, std::string* error) {
  return layers_->moveLayer(layerId, parentId, index, error);
}

bool WexoDivuzModel::bringForward(std::uint64_t layerId, std::string* error) {
  return layers_->bringForward(layerId, error);
}

bool WexoDivuzModel::sendBackward(std::uint64_t layerId, std::string* error) {
  return layers_->sendBackward(layerId, error);
}

bool WexoDivuzModel::bringToFront(std::uint64_t layerId, std::string* error) {
  return layers_->bringToFront(layerId, error);
}

bool WexoDivuzModel::sendToBack(std::uint64_t layerId, std::string* error) {
  return layers_->sendToBack(layerId, error);
}

// Like newGroup(), returns the group's id, with 0 for failure, and takes the ids as a list so that
// the grouping is one command.
std::uint64_t WexoDivuzModel::groupLayers(const std::vector<std::uint64_t>& layerIds, const std::string& name,
                                          std::string* error) {
  return layers_->groupLayers(layerIds, name, error);
}

bool WexoDivuzModel::ungroup(std::uint64_t groupId, std::string* error) { return layers_->ungroup(groupId, error); }

bool WexoDivuzModel::mergeDown(std::uint64_t layerId, std::string* error) { return layers_->mergeDown(layerId, error); }

bool WexoDivuzModel::mergeLayers(const std::vector<std::uint64_t>& layerIds, std::string* error) {
  return layers_->mergeLayers(layerIds, error);
}

bool WexoDivuzModel::mergeVisible(std::string* error) { return layers_->mergeVisible(error); }

bool WexoDivuzModel::flatten(std::string* error) { return layers_->flatten(error); }

bool WexoDivuzModel::layerFromBackground(std::uint64_t layerId, std::string* error) {
  return layers_->layerFromBackground(layerId, error);
}

bool WexoDivuzModel::backgroundFromLayer(std::uint64_t layerId, std::string* error) {
  return layers_->backgroundFromLayer(layerId, error);
}

bool WexoDivuzModel::moveLayerBy(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error) {
  return layers_->moveLayerBy(layerId, dx, dy, error);
}

bool WexoDivuzModel::moveMaskBy(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error) {
  return layers_->moveMaskBy(layerId, dx, dy, error);
}

// Returns a reference to the job's string, so copy it if it has to survive the next merge.
const std::string& WexoDivuzModel::lastMergeNotice() const { return layers_->lastMergeNotice(); }

}  // namespace skiabridge
