// Layer order, groups, merging, flattening, the Background and whole-pixel
// moves. Merges draw through the canvas's compositor in Grayscale and RGB.

#include <climits>
#include <mutex>
#include <set>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/engine_command.h"
#include "SkiaBridge/merge_composite.h"
#include "platform/notification_center.h"
#include "raster-engine/layers/background_conversions.h"
#include "raster-engine/layers/layer_arrangement.h"
#include "raster-engine/layers/layer_moves.h"

namespace skiabridge {

namespace {

// Runs the layer order, grouping, merging and move commands as engine calls on the model's
// document and history. Plain commands go through one wrapper that checks for a document, collects
// the engine's reason and turns it into the caller's error; merging commands go through a second
// wrapper around the first, which also collects a notice about the result. Merges receive the
// compositing function from the model, so the pixels they write come from the same drawing code as
// the canvas. Engine calls take int, so 64-bit distances and indexes are held to that range first.
int clamp_to_int(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

photodoc::layer_ops::CompositeFn WexoDivuzModel::mergeComposite() const { return wexo_compositor_composite; }

// The document check comes first because the command lambdas dereference doc_ and history_ without
// testing them. A command that fails without giving a reason falls back on the fixed text passed
// in here.
bool WexoDivuzModel::runLayerCommand(const char* fallback, std::string* error,
                                     const std::function<bool(std::string*)>& command) {
  if (!requireDocument(error)) return false;
  std::string why;
  return engine_command_result(command(&why), why, fallback, error);
}

bool WexoDivuzModel::runMergeCommand(const char* fallback, std::string* error,
                                     const std::function<bool(std::string*, std::string*)>& command) {
  std::string notice;
  // The notice is captured by the inner lambda and stays local until the outcome is known, so the
  // two-string command fits the one-string wrapper.
  const bool ok = runLayerCommand(fallback, error, [&](std::string* why) { return command(why, &notice); });
  // A failed merge leaves the earlier notice in place, while a successful one replaces it, even
  // with an empty string.
  if (ok) takeMergeNotice(std::move(notice));
  return ok;
}

// Each reason is posted once per process; the last merge's stays readable.
void WexoDivuzModel::takeMergeNotice(std::string notice) {
  // Stored before the repeat test, so a repeated notice is still readable from the model although
  // it isn't posted again.
  mergeNotice_ = std::move(notice);
  if (mergeNotice_.empty()) return;
  // Function statics, shared by all the models in the process, hence the lock. If two documents
  // produce the same notice, the first merge posts it and the second stops at the failed insert.
  static std::mutex lock;
  static std::set<std::string> told;
  {
    // Held just for the insert. Posting happens after the scope ends, so an observer that starts
    // another merge from the notification doesn't wait on a mutex its own thread holds.
    std::lock_guard<std::mutex> guard(lock);
    if (!told.insert(mergeNotice_).second) return;
  }
  platform::NotificationCenter::shared().post("WexoDivuzMergeNotice", {{"message", mergeNotice_}});
}

bool WexoDivuzModel::moveLayer(std::uint64_t layerId, std::uint64_t parentId, std::int64_t index, std::string* error) {
  return runLayerCommand("Layer Order failed.", error, [&](std::string* why) {
    // An index beyond the int range is held at the end instead of wrapping: 3000000000 becomes
    // 2147483647, where a plain cast would give a negative index.
    return photodoc::layer_ops::move_layer_to(*doc_, *history_, layerId, parentId, clamp_to_int(index), why);
  });
}

bool WexoDivuzModel::bringForward(std::uint64_t layerId, std::string* error) {
  return runLayerCommand("Bring Forward failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::bring_forward(*doc_, *history_, layerId, why);
  });
}

bool WexoDivuzModel::sendBackward(std::uint64_t layerId, std::string* error) {
  return runLayerCommand("Send Backward failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::send_backward(*doc_, *history_, layerId, why);
  });
}

bool WexoDivuzModel::bringToFront(std::uint64_t layerId, std::string* error) {
  return runLayerCommand("Bring to Front failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::bring_to_front(*doc_, *history_, layerId, why);
  });
}

bool WexoDivuzModel::sendToBack(std::uint64_t layerId, std::string* error) {
  return runLayerCommand("Send to Back failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::send_to_back(*doc_, *history_, layerId, why);
  });
}

// Doesn't use the shared wrapper because it must return the new id and not a bool.
std::uint64_t WexoDivuzModel::groupLayers(const std::vector<std::uint64_t>& layerIds, const std::string& name,
                                          std::string* error) {
  if (!requireDocument(error)) return 0;
  std::string why;
  const std::uint64_t id = photodoc::layer_ops::group_layers(*doc_, *history_, layerIds, name, &why);
  // Called for its effect on the error string. Its result is dropped, since the id of 0 already
  // tells the caller that grouping failed.
  engine_command_result(id != 0, why, "The layers could not be grouped.", error);
  return id;
}

bool WexoDivuzModel::ungroup(std::uint64_t groupId, std::string* error) {
  return runLayerCommand("Ungroup Layers failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::ungroup(*doc_, *history_, groupId, why);
  });
}

bool WexoDivuzModel::mergeDown(std::uint64_t layerId, std::string* error) {
  return runMergeCommand("Merge Down failed.", error, [&](std::string* why, std::string* notice) {
    return photodoc::layer_ops::merge_down(*doc_, *history_, layerId, why, mergeComposite(), notice);
  });
}

// The compositor and the notice go in together: the first draws the merged pixels, the second lets
// the engine say something about a merge that still succeeded.
bool WexoDivuzModel::mergeLayers(const std::vector<std::uint64_t>& layerIds, std::string* error) {
  return runMergeCommand("Merge Layers failed.", error, [&](std::string* why, std::string* notice) {
    return photodoc::layer_ops::merge_layers(*doc_, *history_, layerIds, why, mergeComposite(), notice);
  });
}

bool WexoDivuzModel::mergeVisible(std::string* error) {
  return runMergeCommand("Merge Visible failed.", error, [&](std::string* why, std::string* notice) {
    return photodoc::layer_ops::merge_visible(*doc_, *history_, why, mergeComposite(), notice);
  });
}

bool WexoDivuzModel::flatten(std::string* error) {
  return runMergeCommand("Flatten Image failed.", error, [&](std::string* why, std::string* notice) {
    return photodoc::layer_ops::flatten(*doc_, *history_, why, mergeComposite(), notice);
  });
}

// Uses the plain wrapper, as this conversion takes no compositor and gives no notice. The new
// layer's name is fixed, so it isn't made unique here.
bool WexoDivuzModel::layerFromBackground(std::uint64_t layerId, std::string* error) {
  return runLayerCommand("Layer From Background failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::layer_from_background(*doc_, *history_, layerId, "Layer 0", why);
  });
}

// Runs as a merge, unlike its opposite above, because the engine call takes the compositor and may
// return a notice.
bool WexoDivuzModel::backgroundFromLayer(std::uint64_t layerId, std::string* error) {
  return runMergeCommand("Background From Layer failed.", error, [&](std::string* why, std::string* notice) {
    return photodoc::layer_ops::background_from_layer(*doc_, *history_, layerId, why, mergeComposite(), notice);
  });
}

bool WexoDivuzModel::moveLayerBy(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error) {
  return runLayerCommand("Move failed.", error, [&](std::string* why) {
    // Both distances are clamped on their own, so an oversized dx doesn't change dy.
    return photodoc::layer_ops::move_layer_by(*doc_, *history_, layerId, clamp_to_int(dx), clamp_to_int(dy), why);
  });
}

bool WexoDivuzModel::moveMaskBy(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error) {
  return runLayerCommand("The layer mask could not be moved.", error, [&](std::string* why) {
    return photodoc::layer_ops::move_mask_by(*doc_, *history_, layerId, clamp_to_int(dx), clamp_to_int(dy), why);
  });
}

}  // namespace skiabridge
