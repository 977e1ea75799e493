// Filters, the Filter Gallery and the OpenFX host through the facade: each
// forwards to the filters job. Also the pixel-layer guard, which the tonal
// previews share.

#include <utility>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoFilterGalleryProxy.h"
#include "SkiaBridge/WexoOFXMessage.h"
#include "SkiaBridge/WexoOFXParam.h"
#include "SkiaBridge/WexoOFXPlugin.h"
#include "SkiaBridge/WexoOFXScanFailure.h"
#include "SkiaBridge/raster-facade/displacement_map_job.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "platform/set_error.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/layers/frequency_separation.h"

namespace skiabridge {

// Exposes the filter, gallery and OpenFX entry points on the model and passes them on with their
// arguments unchanged. Calls that work on the open document go through the filters_ instance;
// catalog lookups, chain parsing and the plugin host go to FiltersJob statics and need no job
// object. Two groups go elsewhere: the displacement map calls use DisplacementMapJob and the
// retouch lookup asks the engine directly. The guard at the top does its own work: it turns the
// active layer into an id and reports failure as 0 plus a message.
std::uint64_t WexoDivuzModel::activePixelLayerIdOrError(std::string* error) const {
  // Tested before activeLayer() so that a missing document gets its own message instead of the one
  // about the layer kind.
  if (!doc_) {
    platform::set_error(error, "There is no raster document.");
    return 0;
  }
  // No active layer and an active layer of another kind, such as a group, share one message. The
  // null test has to come first because is_pixel() is called through the pointer.
  photodoc::Layer* layer = activeLayer();
  if (!layer || !layer->is_pixel()) {
    platform::set_error(error, "The active layer is not a pixel layer.");
    return 0;
  }
  // Callers test the result against 0, so this relies on real layers having nonzero ids.
  return layer->id;
}

std::vector<std::string> WexoDivuzModel::alphaChannelNames() const {
  std::vector<std::string> names;
  // Without a document the list stays empty, which a caller can't tell from a document that has no
  // alpha channels. Names come out in document order, and duplicates are kept, so a position in
  // the list matches the channel's index.
  if (doc_)
    for (const photodoc::AlphaChannel& channel : doc_->alpha_channels) names.push_back(channel.name);
  return names;
}

// Goes through the instance, unlike filterSpec() below, and returns an optional copy instead of a
// pointer.
std::optional<photodoc::filters::FilterSpec> WexoDivuzModel::documentFilterSpec(const std::string& filterId) const {
  return filters_->documentFilterSpec(filterId);
}

const std::vector<photodoc::filters::FilterSpec>& WexoDivuzModel::filterRegistry() {
  return FiltersJob::filterRegistry();
}

// Looked up by id in a static, so it works with no document open. The result is a pointer the
// caller doesn't own.
const photodoc::filters::FilterSpec* WexoDivuzModel::filterSpec(const std::string& filterId) {
  return FiltersJob::filterSpec(filterId);
}

bool WexoDivuzModel::applyFilter(const std::string& filterId, const WexoFilterArgsDictionary& args,
                                 std::string* error) {
  return filters_->applyFilter(filterId, args, error);
}

// Retouch commands are looked up through their own engine function and not through FiltersJob, so
// a filter id and a retouch command id are separate lookups.
const photodoc::filters::FilterSpec* WexoDivuzModel::retouchCommandSpec(const std::string& commandId) {
  return photodoc::filters::retouch_command_spec(commandId);
}

// Returns a layer id where the neighbouring commands return a bool, so success is tested against 0
// and not against true.
std::uint64_t WexoDivuzModel::frequencySeparation(double radius, std::int32_t method, std::string* error) {
  return filters_->frequencySeparation(radius, method, error);
}

bool WexoDivuzModel::seamlessClone(std::int32_t mode, std::string* error) {
  return filters_->seamlessClone(mode, error);
}

// The map is loaded through a static, so it is held outside this model: models in one process
// share what is loaded here, and displacementMapSize() reads it back the same way.
bool WexoDivuzModel::loadDisplacementMapFromURL(const std::string& path, std::string* error) {
  return DisplacementMapJob::loadDisplacementMap(path, error);
}

std::pair<double, double> WexoDivuzModel::displacementMapSize() { return DisplacementMapJob::displacementMapSize(); }

bool WexoDivuzModel::canSeamlessClone() const { return filters_->canSeamlessClone(); }

const std::string& WexoDivuzModel::lastFilterId() const { return filters_->lastFilterId(); }

// Hands out the job's own pointer without copying the arguments, so a caller that needs them past
// the next filter command should copy them first.
const WexoFilterArgsDictionary* WexoDivuzModel::lastFilterArgs() const { return filters_->lastFilterArgs(); }

std::string WexoDivuzModel::lastFilterLabel() const { return filters_->lastFilterLabel(); }

bool WexoDivuzModel::applyLastFilter(std::string* error) { return filters_->applyLastFilter(error); }

// Takes no error pointer, unlike applyFilter(), so a preview that can't be drawn reaches the
// caller just as false.
bool WexoDivuzModel::previewFilter(const std::string& filterId, const WexoFilterArgsDictionary& args, double x,
                                   double y, double width, double height) {
  return filters_->previewFilter(filterId, args, x, y, width, height);
}

// The clock is moved into the job, which lets a caller supply its own time source for previews in
// place of the real one.
void WexoDivuzModel::setPreviewClock(std::function<double()> clock) { filters_->setPreviewClock(std::move(clock)); }

// ---- The Filter Gallery ----

const std::vector<const photodoc::filters::FilterSpec*>& WexoDivuzModel::filterGalleryRegistry() {
  return FiltersJob::filterGalleryRegistry();
}

// Static and free of document state, so a chain can be parsed into effects before a target layer
// is known.
std::vector<photodoc::FilterEffect> WexoDivuzModel::parseFilterChain(const nlohmann::json& chain) {
  return FiltersJob::parseFilterChain(chain);
}

photodoc::PixelLayer* WexoDivuzModel::galleryTargetLayer(std::string* error) const {
  return filters_->galleryTargetLayer(error);
}

std::shared_ptr<WexoFilterGalleryProxy> WexoDivuzModel::filterGalleryProxyWithMaxDim(std::int64_t maxDim) const {
  return filters_->filterGalleryProxyWithMaxDim(maxDim);
}

bool WexoDivuzModel::applyFilterChain(const nlohmann::json& chain, const std::string& label, std::string* error) {
  return filters_->applyFilterChain(chain, label, error);
}

// Has no label parameter, unlike applyFilterChain(), so the caller can't choose the step's name
// here.
bool WexoDivuzModel::addSmartFilterChain(const nlohmann::json& chain, std::string* error) {
  return filters_->addSmartFilterChain(chain, error);
}

// ---- The OpenFX host ----

std::string WexoDivuzModel::scanOFXPlugins() { return FiltersJob::scanOFXPlugins(); }

std::vector<WexoOFXPlugin> WexoDivuzModel::ofxPlugins() { return FiltersJob::ofxPlugins(); }

std::vector<WexoOFXScanFailure> WexoDivuzModel::ofxScanFailures() { return FiltersJob::ofxScanFailures(); }

bool WexoDivuzModel::ofxScanHasRun() { return FiltersJob::ofxScanHasRun(); }

std::vector<std::string> WexoDivuzModel::ofxUnusablePluginIdentifiers() {
  return FiltersJob::ofxUnusablePluginIdentifiers();
}

std::uint64_t WexoDivuzModel::ofxMessageSerial() { return FiltersJob::ofxMessageSerial(); }

// The since argument pairs with ofxMessageSerial(): a caller reads the serial, runs a plugin, then
// passes that serial back to ask for the messages of that run.
std::vector<WexoOFXMessage> WexoDivuzModel::ofxMessagesForPlugin(const std::string& identifier,
                                                                 std::uint64_t since) {
  return FiltersJob::ofxMessagesForPlugin(identifier, since);
}

std::vector<WexoOFXParam> WexoDivuzModel::ofxParametersForPlugin(const std::string& identifier) {
  return FiltersJob::ofxParametersForPlugin(identifier);
}

void WexoDivuzModel::setOFXTraceEnabled(bool enabled) { FiltersJob::setOFXTraceEnabled(enabled); }

bool WexoDivuzModel::ofxTraceEnabled() { return FiltersJob::ofxTraceEnabled(); }

std::string WexoDivuzModel::ofxTraceLogDirectory() { return FiltersJob::ofxTraceLogDirectory(); }

// Set through a static, so the callback serves the whole process and not one model. What it
// captures must outlive its use by the host.
void WexoDivuzModel::setOFXHostLog(std::function<void(const std::string&)> block) {
  FiltersJob::setOFXHostLog(std::move(block));
}

}  // namespace skiabridge
