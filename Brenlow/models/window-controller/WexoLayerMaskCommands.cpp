/*
 * Turns a row id from either mask submenu into calls on the session for its active layer. Both
 * entry points obtain the session through model(), which also checks that a layer is active, and
 * then fix that layer's id for the rest of the command. From there they differ: layerMask fills in
 * a command and leaves running it to frame_, while vectorMask calls the paths job itself, reports
 * its own failures and finally fires vectorMaskChanged. A row id that matches nothing is logged as
 * a warning and changes no layer.
 */
#include "Brenlow/models/window-controller/WexoLayerMaskCommands.h"

#include <set>

#include "Brenlow/models/window-controller/failure_reporting.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "packages/utilities/logging/QiroLogger.h"

namespace brenlow {

namespace {

constexpr const char* kVectorMaskOperation = "Vector Mask";
constexpr const char* kAddVectorMask = "Add Vector Mask";

std::string mask_trace_tail(skiabridge::RasterSession& model) {
  return model.activeLayerName() + " (" + std::to_string(model.layerCount()) + " layers)";
}

}  // namespace

// hooks_ is declared before frame_, so it is initialised first. That is why frame_ may read
// hooks_.frame, while the parameter has already been moved from.
WexoLayerMaskCommands::WexoLayerMaskCommands(Hooks hooks) : hooks_(std::move(hooks)), frame_(hooks_.frame) {}

// Folds a missing hook, no session, no document and an active layer id of 0 into one null result,
// so callers need a single check before they use the id.
std::shared_ptr<skiabridge::RasterSession> WexoLayerMaskCommands::model() const {
  std::shared_ptr<skiabridge::RasterSession> m = hooks_.frame.model ? hooks_.frame.model() : nullptr;
  return m && m->hasDocument() && m->layers().activeLayerId() != 0 ? m : nullptr;
}

void WexoLayerMaskCommands::report(const std::string& operation, const std::string& message) const {
  reportFailureTo(operation, message.empty() ? std::nullopt : std::optional<std::string>(message),
                  hooks_.frame.reportError);
}

// Takes the lowest free number, starting at 2. With "Vector Mask" and "Vector Mask 3" taken, the
// result is "Vector Mask 2". The set of taken names is finite, so the open-ended loop ends.
std::string WexoLayerMaskCommands::uniqueVectorMaskPathName(const std::vector<skiabridge::WexoDivuzPathInfo>& paths) {
  std::set<std::string> taken;
  for (const skiabridge::WexoDivuzPathInfo& p : paths) taken.insert(p.name);
  const std::string base = "Vector Mask";
  if (!taken.count(base)) return base;
  for (std::size_t n = 2;; ++n) {
    std::string name = base + " " + std::to_string(n);
    if (!taken.count(name)) return name;
  }
}

// Walks the four corners and closes the shape: 800 by 600 gives "M0,0L800,0L800,600L0,600z".
std::string WexoLayerMaskCommands::revealAllPathData(std::int64_t cols, std::int64_t rows) {
  const std::string c = std::to_string(cols);
  const std::string r = std::to_string(rows);
  return "M0,0L" + c + ",0L" + c + "," + r + "L0," + r + "z";
}

// The line ends where it starts, so the closed path encloses no area.
std::string WexoLayerMaskCommands::hideAllPathData() { return "M0,0L0,0z"; }

void WexoLayerMaskCommands::layerMask(const std::string& rowId) {
  auto m = model();
  if (!m) return;
  const std::uint64_t id = m->layers().activeLayerId();
  WexoRasterCommand::Command command;
  command.area = "layer";
  command.describe = mask_trace_tail;
  static const std::pair<const char*, std::int64_t> kAdds[] = {
      {"mask-reveal-all", 0}, {"mask-hide-all", 1}, {"mask-reveal-selection", 2}, {"mask-hide-selection", 3}};
  for (const auto& [row, init] : kAdds) {
    if (rowId != row) continue;
    // Copied to a plain local because a lambda cannot capture a structured binding before C++20.
    // The row ids in the table are distinct, so at most one entry sets the command.
    const std::int64_t how = init;
    command.name = "Add Layer Mask";
    command.operation = [id, how](skiabridge::RasterSession& model, std::string* e) {
      return model.channelsAndMasks().addMask(id, how, e);
    };
  }
  if (rowId == "mask-delete") {
    command.name = "Delete Layer Mask";
    command.operation = [id](skiabridge::RasterSession& model, std::string* e) {
      return model.channelsAndMasks().deleteMask(id, e);
    };
  } else if (rowId == "mask-apply") {
    command.name = "Apply Layer Mask";
    command.operation = [id](skiabridge::RasterSession& model, std::string* e) {
      return model.channelsAndMasks().applyMask(id, e);
    };
  } else if (rowId == "mask-toggle") {
    std::optional<skiabridge::WexoDivuzLayerInfo> info = m->layers().layerInfo(id);
    // The direction is settled here, so the command's name and its captured flag agree. A layer
    // without info gets the Disable command.
    const bool enable = info && !info->maskEnabled;
    command.name = enable ? "Enable Layer Mask" : "Disable Layer Mask";
    command.operation = [id, enable](skiabridge::RasterSession& model, std::string* e) {
      return model.channelsAndMasks().enableMask(id, enable, e);
    };
  }
  // Still empty only when no row matched, as each matching branch sets an operation.
  if (!command.operation) {
    utilities::QiroLogger::shared().warning("x_layer_mask " + rowId + ": unknown row");
    return;
  }
  frame_.run(command);
}

void WexoLayerMaskCommands::vectorMask(const std::string& rowId) {
  auto m = model();
  if (!m) return;
  const std::uint64_t id = m->layers().activeLayerId();
  std::string error;
  if (rowId == "vmask-reveal-all" || rowId == "vmask-hide-all") {
    const std::string data = rowId == "vmask-reveal-all" ? revealAllPathData(m->cols(), m->rows()) : hideAllPathData();
    // The name is made unique against the paths that exist before this call. An empty id means
    // failure, and that return skips the hook at the end.
    const std::string pathId =
        m->pathsJob().createVectorMaskPath(id, data, uniqueVectorMaskPathName(m->pathsJob().list()), kAddVectorMask, &error);
    if (pathId.empty()) {
      report(kVectorMaskOperation, error.empty() ? "the path could not be created" : error);
      return;
    }
  } else if (rowId == "vmask-current-path") {
    std::string workPath;
    // The first path flagged as a work path is used, and its id is what gets bound to the layer.
    for (const skiabridge::WexoDivuzPathInfo& p : m->pathsJob().list()) {
      if (p.isWorkPath) {
        workPath = p.pathId;
        break;
      }
    }
    if (workPath.empty()) {
      report(kVectorMaskOperation, "there is no Work Path");
      return;
    }
    if (!m->pathsJob().setVectorMask(id, workPath, kAddVectorMask, &error)) report(kVectorMaskOperation, error);
  } else if (rowId == "vmask-delete") {
    if (!m->pathsJob().setVectorMask(id, "", "Delete Vector Mask", &error)) report("Delete Vector Mask", error);
  } else if (rowId == "vmask-toggle") {
    std::optional<skiabridge::WexoDivuzLayerInfo> info = m->layers().layerInfo(id);
    // Missing info counts as enabled, so the toggle then tries to disable. The failure title below
    // names the attempted direction, not the current state.
    const bool enabled = info ? info->vectorMaskEnabled : true;
    if (!m->pathsJob().enableVectorMask(id, !enabled, &error))
      report(enabled ? "Disable Vector Mask" : "Enable Vector Mask", error);
  } else {
    utilities::QiroLogger::shared().warning("x_layer_vmask " + rowId + ": unknown row");
  }
  // Also reached after a refused bind, delete or toggle, so the hook must cope with a document
  // that has not changed. Only the two early returns above bypass it.
  if (hooks_.vectorMaskChanged) hooks_.vectorMaskChanged();
}

}  // namespace brenlow
