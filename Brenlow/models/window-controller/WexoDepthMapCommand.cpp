/*
 * Brings a depth map into the document by three roads that meet in the session's applyDepthMap: a
 * quick run without questions, a dialog, and a tool call that answers in JSON. The dialog's road
 * goes from the source check through OK to applyDialogMap, which also receives the server's
 * result, then to confirmAndApplyDepthMap and finishDepthMap. On the quick and dialog roads the
 * helpers throw DepthFailure, and the end of the road turns it into an alert or a text in the
 * dialog; the tool returns refusals instead. busy_ guards the quick run, and run_ separates a live
 * server run from an abandoned one.
 */
#include "Brenlow/models/window-controller/WexoDepthMapCommand.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "Brenlow/models/window-controller/failure_reporting.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/depth_map_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/log.h"

namespace brenlow {
namespace {

using json = nlohmann::json;
using skiabridge::WexoDepthMap;

// A sentence for the user, thrown by the roads.
struct DepthFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string lowered(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which bytes of non-ASCII text can be where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Strips spaces and tabs only; line breaks stay. For a text of blanks alone `first` reaches `last`
// and the result is empty.
std::string trimmed_blanks(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return text.substr(first, last - first);
}

// A text, or a number taken in its text form; anything else is absent.
std::optional<std::string> text_arg(const json& args, const char* key) {
  // The object test comes first, so arguments that are null or an array read as absent instead of
  // making the lookup throw.
  if (!args.is_object() || !args.contains(key)) return std::nullopt;
  const json& v = args[key];
  if (v.is_string()) return v.get<std::string>();
  // The number 3 becomes "3". For `output` or `source` such a text matches no known name and ends
  // in a refusal, not in the default.
  if (v.is_number()) return v.dump();
  return std::nullopt;
}

// Strict about the type: the text "5" is not converted and reads as absent, so the caller's
// default is used.
std::optional<double> number_arg(const json& args, const char* key) {
  if (!args.is_object() || !args.contains(key) || !args[key].is_number()) return std::nullopt;
  return args[key].get<double>();
}

// JSON true and false, or a number (not 0 is true).
std::optional<bool> flag_arg(const json& args, const char* key) {
  if (!args.is_object() || !args.contains(key)) return std::nullopt;
  const json& v = args[key];
  if (v.is_boolean()) return v.get<bool>();
  // 0 is false, and 1 or -2 is true. The text "true" is neither a boolean nor a number, so it
  // falls through to absent and the caller's default.
  if (v.is_number()) return v.get<double>() != 0;
  return std::nullopt;
}

// `prefix` + `text` + ".", without a second full stop.
std::string sentence(const std::string& prefix, const std::string& text) {
  // "no depth" gains a full stop and "no depth." keeps its own; an empty text leaves the prefix
  // followed by a full stop.
  return prefix + text + (!text.empty() && text.back() == '.' ? "" : ".");
}

json refusal(const std::string& error) { return {{"ok", false}, {"error", error}}; }

// Turns an output name into the code applyDepthMap takes: 0 channel, 1 layer mask, 2 selection, 3
// layer. The match is exact and the table is in lower case, so the caller lowers the text first;
// "Mask" then gives 1.
std::optional<std::int32_t> tool_output(const std::string& name) {
  static const std::pair<const char*, std::int32_t> kNames[] = {
      {"channel", 0}, {"alpha", 0},     {"alpha_channel", 0}, {"new_channel", 0}, {"layer_mask", 1},
      {"mask", 1},    {"selection", 2}, {"select", 2},        {"layer", 3},       {"new_layer", 3}};
  for (const auto& [text, code] : kNames) {
    if (name == text) return code;
  }
  return std::nullopt;
}

// Width comes first, the reverse of the usual rows and columns order: 640 columns and 480 rows
// read as 640×480.
std::string dimensions(std::int64_t cols, std::int64_t rows) {
  return std::to_string(cols) + "\u00d7" + std::to_string(rows);
}

// Makes the first alpha row naming plane `index` the active channel.
void activate_alpha_row(skiabridge::RasterSession& model, std::int64_t index) {
  // Callers start their index at -1, so a negative value means no plane was reported and the
  // active channel stays as it is.
  if (index < 0) return;
  for (const auto& row : model.channelsAndMasks().channels()) {
    if (row.isAlpha && row.planeIndex == index) {
      // The list is searched by plane index but the setter takes the row, and the two are separate
      // numbers.
      model.channelsAndMasks().setActiveChannel(row.row);
      return;
    }
  }
}

}  // namespace

bool WexoDepthMapCommand::embeddedAvailable(skiabridge::RasterSession& model, std::string* reason) const {
  return model.depth().embeddedDepthAvailable(hooks_.fileURL ? hooks_.fileURL() : std::nullopt, reason);
}

void WexoDepthMapCommand::record(const json& args, bool dialogCapable) const {
  const bool recording = hooks_.isRecording && hooks_.isRecording();
  const bool playing = hooks_.isPlaying && hooks_.isPlaying();
  // Nothing is recorded during playback, so a step being played is not written down a second time.
  // A hook that is absent counts as false, or here as nowhere to record.
  if (recording && !playing && hooks_.recordStep) hooks_.recordStep("bq_depth_map", args, "Depth Map", dialogCapable);
}

void WexoDepthMapCommand::x_ai_depth_map(bool altHeld) {
  if (altHeld) {
    openDepthMapDialog();
  } else {
    runDepthMapQuick();
  }
}

void WexoDepthMapCommand::runDepthMapQuick() {
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  // busy_ turns away a second quick run that starts while the first is still working; quickRunBusy
  // shows the same flag to the window.
  if (!model || !model->hasDocument() || busy_) return;
  std::string embeddedReason, modelReason;
  const bool embedded = embeddedAvailable(*model, &embeddedReason);
  const bool onDevice = skiabridge::depth_source::onDeviceModelAvailable(&modelReason);
  // With no local source the dialog opens instead of an alert, as it can show the reason for each
  // source and may still find the server.
  if (!embedded && !onDevice) {
    platform::log(platform::LogLevel::Debug, "",
                  "[DepthMap] no local source \u2014 embedded: " + (embeddedReason.empty() ? "no" : embeddedReason) +
                      "; on device: " + (modelReason.empty() ? "no" : modelReason) + "; opening the dialog");
    openDepthMapDialog();
    return;
  }
  busy_ = true;
  // The file's own depth wins when both sources are available; the same choice picks the reader
  // below and the name in the record and the log.
  const WexoDepthSourceKind source = embedded ? WexoDepthSourceKind::embedded : WexoDepthSourceKind::onDevice;
  try {
    const WexoDepthMap map = embedded ? readEmbeddedDepth() : estimateDepthOnDevice(*model);
    std::string error;
    std::int64_t index = -1;
    // In order: no inversion, percentiles 1 to 99, edges refined, output 3 (a layer), named
    // "Depth", nothing replaced. The step recorded below spells out the same values, so a change
    // here must be made there too.
    if (!model->depth().applyDepthMap(map, false, 1, 99, true, 3, "Depth", false, &index, &error)) {
      throw DepthFailure(error.empty() ? "The depth map could not be applied." : error);
    }
    // Reached only after the map was applied; a failure throws past the recording and the undo
    // titles.
    record({{"source", depthSourceInfo(source).raw},
            {"invert", false},
            {"low_percentile", 1},
            {"high_percentile", 99},
            {"refine_edges", true},
            {"output", "layer"},
            {"name", "Depth"},
            {"replace", false}},
           false);
    if (hooks_.refreshUndoTitles) hooks_.refreshUndoTitles();
    utilities::WexoDebugLog::log("filter", "Depth Map \u2014 " + map.origin + ", " + dimensions(map.cols, map.rows) +
                                               " \u2192 " + dimensions(model->cols(), model->rows()) +
                                               ", new layer " + model->activeLayerName());
  } catch (const DepthFailure& failure) {
    if (hooks_.reportError) hooks_.reportError(composeFailureMessage("Depth Map", failure.what()));
    platform::log(platform::LogLevel::Err, "",
                  std::string("[DepthMap] ") + depthSourceInfo(source).raw + ": " + failure.what());
  }
  busy_ = false;
}

WexoDepthMap WexoDepthMapCommand::readEmbeddedDepth() {
  const std::optional<std::filesystem::path> url = hooks_.fileURL ? hooks_.fileURL() : std::nullopt;
  // An empty path is treated like no path, so both give the user the same sentence.
  if (!url || url->empty()) throw DepthFailure("This document was not opened from a file on disk.");
  std::string error;
  std::optional<WexoDepthMap> map = skiabridge::depth_source::embeddedDepthAtURL(url, &error);
  if (!map) throw DepthFailure(error.empty() ? "This file carries no depth data." : error);
  return std::move(*map);
}

WexoDepthMap WexoDepthMapCommand::estimateDepthOnDevice(skiabridge::RasterSession& model) {
  std::int32_t w = 0, h = 0;
  std::int64_t rowBytes = 0;
  // The model works on a reduced RGBA copy asked for with a limit of 1024, not on the full
  // picture. The call fills the size and the row length, which must travel with the pixels to the
  // estimate.
  const std::vector<std::uint8_t> rgba = model.depth().depthProxyRGBAWithMaxDim(1024, &w, &h, &rowBytes);
  if (rgba.empty() || w <= 0 || h <= 0) throw DepthFailure("The picture could not be read for the depth model.");
  std::string error;
  std::optional<WexoDepthMap> map = skiabridge::depth_source::estimateDepthOnDeviceRGBA(rgba, w, h, rowBytes, &error);
  if (!map) throw DepthFailure(error.empty() ? "The depth model did not answer." : error);
  return std::move(*map);
}

// Asks about an existing channel before touching the document, so a refusal returns false with
// nothing changed or recorded. The caller then keeps the dialog open.
bool WexoDepthMapCommand::confirmAndApplyDepthMap(WexoDepthMapVM& vm, skiabridge::RasterSession& model,
                                                  const WexoDepthMap& map) {
  const std::string name = vm.usedChannelName();
  bool replace = false;
  // The question arises only for output 0, a channel, and only when the name is already taken; a
  // negative index means it is free. The other outputs go on with replace false.
  if (vm.output == 0 && model.depth().depthAlphaChannelIndexNamed(name) >= 0) {
    // Without a hook to ask with, the answer counts as no, so an existing channel is not replaced
    // unasked.
    if (!hooks_.confirmReplace || !hooks_.confirmReplace(name)) return false;
    replace = true;
  }
  std::int64_t index = -1;
  std::string error;
  if (!model.depth().applyDepthMap(map, vm.invert, vm.lowPercentile, vm.highPercentile, vm.refineEdges, vm.output,
                                   name, replace, &index, &error)) {
    throw DepthFailure(error.empty() ? "The depth map could not be applied." : error);
  }
  // Only a channel has an alpha row to activate; `index` is filled by the successful apply above.
  if (vm.output == 0) activate_alpha_row(model, index);
  // Replace is recorded as true even when no channel stood in the way, so the recorded step does
  // not mirror the local flag. The last argument marks the step as one that can show its dialog.
  record({{"source", depthSourceInfo(vm.source).raw},
          {"invert", vm.invert},
          {"low_percentile", vm.lowPercentile},
          {"high_percentile", vm.highPercentile},
          {"refine_edges", vm.refineEdges},
          {"output", depthOutputName(vm.output)},
          {"name", name},
          {"replace", true}},
         true);
  return true;
}

// Runs only after a successful apply: the palettes are refreshed first and the dialog is closed
// last.
void WexoDepthMapCommand::finishDepthMap(WexoDepthMapVM& vm, skiabridge::RasterSession& model,
                                         const WexoDepthMap& map) {
  if (hooks_.refreshChannels) hooks_.refreshChannels();
  if (hooks_.refreshUndoTitles) hooks_.refreshUndoTitles();
  utilities::WexoDebugLog::log("filter", "Depth Map \u2014 " + map.origin + ", " + dimensions(map.cols, map.rows) +
                                             " \u2192 " + dimensions(model.cols(), model.rows()) + ", " +
                                             depthOutputName(vm.output) + (vm.invert ? ", inverted" : "") +
                                             (vm.refineEdges ? ", refined" : ""));
  if (hooks_.closeDialog) hooks_.closeDialog();
}

void WexoDepthMapCommand::openDepthMapDialog() {
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return;
  auto vm = std::make_shared<WexoDepthMapVM>();
  std::weak_ptr<WexoDepthMapCommand> weak = weak_from_this();
  std::weak_ptr<WexoDepthMapVM> weakVM = vm;
  // The closures are stored inside the dialog model itself, so a strong pointer to it would be a
  // cycle that never frees it. In both closures `model` is the dialog model, not the raster
  // session.
  vm->onOK = [weak, weakVM] {
    auto self = weak.lock();
    auto model = weakVM.lock();
    if (self && model) self->depthMapDialogOK(model);
  };
  vm->onCancel = [weak, weakVM] {
    auto self = weak.lock();
    auto model = weakVM.lock();
    if (self && model) self->depthMapDialogCancel(model);
  };
  // When another dialog came forward instead, this model is not on screen, so its sources are not
  // checked and no server lookup starts.
  if (!hooks_.presentDialog || !hooks_.presentDialog(vm)) return;
  checkDepthSources(vm);
}

void WexoDepthMapCommand::checkDepthSources(const std::shared_ptr<WexoDepthMapVM>& vm) {
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  std::string reason;
  // An empty reason marks a source as available, hence the reset. With no session `reason` stays
  // empty and the standard sentence is used.
  if (model && embeddedAvailable(*model, &reason)) {
    vm->embeddedReason.reset();
  } else {
    vm->embeddedReason = reason.empty() ? std::string("This file carries no depth data.") : reason;
  }
  // Cleared so that the embedded source's reason cannot turn up as the on-device one.
  reason.clear();
  if (skiabridge::depth_source::onDeviceModelAvailable(&reason)) {
    vm->onDeviceReason.reset();
  } else {
    vm->onDeviceReason = reason.empty() ? std::string("The on-device depth model is not installed.") : reason;
  }
  // The local choice is made and shown before the server lookup starts. Its late answer relies on
  // both reasons being settled, because it takes over the choice only when both are present.
  vm->selectFirstAvailableSource();
  vm->notify();
  startServerDiscovery(vm);
}

void WexoDepthMapCommand::depthMapDialogOK(const std::shared_ptr<WexoDepthMapVM>& vm) {
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  // The document may have gone while the dialog was open; there is nothing left to run on, so the
  // dialog closes.
  if (!model || !model->hasDocument()) {
    if (hooks_.closeDialog) hooks_.closeDialog();
    return;
  }
  if (!vm->canRun()) return;
  vm->failure.reset();
  // Set before either road starts: the server's updates are ignored while it is false, and Cancel
  // reads it to choose between stopping a run and closing the dialog.
  vm->isRunning = true;
  vm->status = "Reading the depth\u2026";
  vm->notify();
  const WexoDepthSourceKind source = vm->source;
  if (source == WexoDepthSourceKind::nuvra) {
    // Returns while the run goes on; isRunning stays true until a posted result, a failure or
    // Cancel ends it.
    startServerFetch(vm);
    return;
  }
  try {
    WexoDepthMap map;
    if (source == WexoDepthSourceKind::onDevice) {
      vm->status = "Estimating the depth on this computer\u2026";
      vm->notify();
      map = estimateDepthOnDevice(*model);
    } else {
      map = readEmbeddedDepth();
    }
    // applyDialogMap catches its own DepthFailure, so the handler below serves the two readers
    // above.
    applyDialogMap(vm, source, map);
  } catch (const DepthFailure& failure) {
    dialogFailed(vm, source, failure.what());
  }
}

void WexoDepthMapCommand::applyDialogMap(const std::shared_ptr<WexoDepthMapVM>& vm, WexoDepthSourceKind source,
                                         const WexoDepthMap& map) {
  // Fetched afresh rather than handed in, because a server result can arrive long after OK, when
  // the document may be gone. In that case the run ends without a message.
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) {
    vm->isRunning = false;
    vm->notify();
    return;
  }
  vm->status = "Building the channel\u2026";
  vm->notify();
  try {
    // False means the user kept the existing channel. The status and the running flag are cleared
    // either way, but only a true result goes on to finishDepthMap and closes the dialog.
    const bool applied = confirmAndApplyDepthMap(*vm, *model, map);
    vm->status.clear();
    vm->isRunning = false;
    if (applied) finishDepthMap(*vm, *model, map);
    vm->notify();
  } catch (const DepthFailure& failure) {
    dialogFailed(vm, source, failure.what());
  }
}

// The common end of a failed run: it leaves the dialog open with the text in it and isRunning
// false. The source is passed in for the log line, so the log names the source of the run and not
// a later choice.
void WexoDepthMapCommand::dialogFailed(const std::shared_ptr<WexoDepthMapVM>& vm, WexoDepthSourceKind source,
                                       const std::string& text) {
  vm->status.clear();
  vm->failure = text;
  vm->isRunning = false;
  vm->notify();
  platform::log(platform::LogLevel::Err, "", std::string("[DepthMap] ") + depthSourceInfo(source).raw + ": " + text);
}

void WexoDepthMapCommand::depthMapDialogCancel(const std::shared_ptr<WexoDepthMapVM>& vm) {
  // Cancel has two meanings: with no run going it closes the dialog, and during a run it only
  // stops the run and leaves the dialog open for another try.
  if (!vm->isRunning) {
    if (hooks_.closeDialog) hooks_.closeDialog();
    return;
  }
  // Raised before anything else, so server updates already waiting in the main queue no longer
  // match and are dropped.
  ++run_;
  // Copied before cancelWork and notify run, so the request to the server does not depend on what
  // they leave in the model.
  const std::optional<std::string> job = vm->jobId;
  vm->cancelWork();
  vm->isRunning = false;
  vm->status = "Cancelled.";
  vm->notify();
  nuvra::WexoNuvraClient* client = hooks_.client ? hooks_.client() : nullptr;
  // There is no id while the picture is still being uploaded, nor after the job has finished;
  // stopping the local task is then all there is to do.
  if (client != nullptr && job && !job->empty()) cancelServerJob(*client, *job);
}

// Checks the arguments and the source before the document is changed, and each refusal returns
// without applying anything. Unlike the other two roads it asks no question and records no step.
json WexoDepthMapCommand::runDepthMapTool(const json& args) {
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return refusal("this window holds no raster document.");
  const std::string outputText = lowered(text_arg(args, "output").value_or("channel"));
  const std::optional<std::int32_t> output = tool_output(outputText);
  if (!output) return refusal("bq_depth_map: `output` must be channel, layer_mask, selection or layer.");
  const bool invert = flag_arg(args, "invert").value_or(false);
  const double low = number_arg(args, "low_percentile").value_or(1);
  const double high = number_arg(args, "high_percentile").value_or(99);
  const bool refine = flag_arg(args, "refine_edges").value_or(true);
  // "Depth" stands in only for an absent name; a name of blanks alone is trimmed to an empty one
  // and passed on as such.
  const std::string name = trimmed_blanks(text_arg(args, "name").value_or("Depth"));
  // True by default, where the quick run passes false: calling the tool twice with the same
  // channel name asks for the first channel to be replaced.
  const bool replace = flag_arg(args, "replace").value_or(true);
  const std::optional<std::string> source = text_arg(args, "source");
  // Three states: empty while no source was named, true for embedded, false for on device.
  std::optional<bool> wantsEmbedded;
  if (source) {
    const std::string s = lowered(*source);
    if (s == "nuvra" || s == "server") {
      return refusal("bq_depth_map: the Nuvra source is asynchronous and is not available through MCP; use embedded "
                     "or on_device.");
    }
    if (s == "embedded") {
      wantsEmbedded = true;
    } else if (s == "on_device" || s == "ondevice" || s == "ai") {
      wantsEmbedded = false;
    } else {
      return refusal("bq_depth_map: `source` must be embedded or on_device.");
    }
  }
  std::string embeddedReason, modelReason;
  const bool embedded = embeddedAvailable(*model, &embeddedReason);
  const bool onDevice = skiabridge::depth_source::onDeviceModelAvailable(&modelReason);
  // Refuses here only when the caller left the choice open. A source that was named but is missing
  // gets its own refusal below, with just its own reason.
  if (!source && !embedded && !onDevice) {
    return refusal("bq_depth_map: no depth source is available \u2014 embedded: " +
                   (embeddedReason.empty() ? std::string("no") : embeddedReason) +
                   "; on device: " + (modelReason.empty() ? std::string("no") : modelReason) + ".");
  }
  // A named source is kept even when it is unavailable, with no falling back to the other. With
  // none named, embedded false and on device true, this gives false, and the check above has made
  // sure the model is there.
  const bool useEmbedded = wantsEmbedded.value_or(embedded);
  std::optional<WexoDepthMap> map;
  std::string error;
  if (useEmbedded) {
    if (!embedded) {
      return refusal(sentence("bq_depth_map: embedded \u2014 ",
                              embeddedReason.empty() ? "this file carries no depth data" : embeddedReason));
    }
    // Being available does not guarantee a successful read, so the result is tested again and has
    // its own message.
    map = skiabridge::depth_source::embeddedDepthAtURL(hooks_.fileURL ? hooks_.fileURL() : std::nullopt, &error);
    if (!map) return refusal(sentence("bq_depth_map: embedded \u2014 ", error.empty() ? "the depth could not be read" : error));
  } else {
    if (!onDevice) {
      return refusal(
          sentence("bq_depth_map: on device \u2014 ", modelReason.empty() ? "the model is not installed" : modelReason));
    }
    std::int32_t w = 0, h = 0;
    std::int64_t rowBytes = 0;
    const std::vector<std::uint8_t> rgba = model->depth().depthProxyRGBAWithMaxDim(1024, &w, &h, &rowBytes);
    if (rgba.empty()) return refusal("bq_depth_map: the picture could not be read for the depth model.");
    map = skiabridge::depth_source::estimateDepthOnDeviceRGBA(rgba, w, h, rowBytes, &error);
    if (!map) {
      return refusal(sentence("bq_depth_map: on device \u2014 ", error.empty() ? "the depth model did not answer" : error));
    }
  }
  std::int64_t index = -1;
  // The readers above share this string, so it is emptied to keep an old text out of the apply
  // message.
  error.clear();
  if (!model->depth().applyDepthMap(*map, invert, low, high, refine, *output, name, replace, &index, &error)) {
    return refusal(sentence("bq_depth_map: ", error.empty() ? "the depth map could not be applied" : error));
  }
  if (*output == 0) activate_alpha_row(*model, index);
  if (hooks_.refreshChannels) hooks_.refreshChannels();
  if (hooks_.refreshUndoTitles) hooks_.refreshUndoTitles();
  // channel_index is -1 for every output but a channel. The map's size is that of the depth map
  // itself, which can differ from the document's.
  return {{"ok", true},
          {"source", useEmbedded ? "embedded" : "on_device"},
          {"output", depthOutputName(*output)},
          {"channel_index", *output == 0 ? index : -1},
          {"map_width", map->cols},
          {"map_height", map->rows},
          {"alpha_channel_count", model->alphaChannelCount()}};
}

}  // namespace brenlow
