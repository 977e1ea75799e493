/*
 * Runs one edit on the raster session and builds its JSON reply, comparing the undo cursor and
 * History labels from before and after to tell whether a step was made. A failed edit returns
 * early, with no log entry and no undo state in the reply.
 */
#include "Brenlow/models/mcp/mcp_bq_step.h"

#include <vector>

#include "Brenlow/models/window-controller/failure_reporting.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

nlohmann::json mcp_bq_step(const std::string& label, skiabridge::RasterSession& model, const nlohmann::json& extra,
                           const WexoMCPEdit& edit) {
  const std::int64_t cursor_before = model.undoCursor();
  const std::vector<std::string> steps_before = model.historyLabels();
  std::optional<std::string> error;
  if (!edit(model, &error)) {
    const std::string message = error && !error->empty() ? *error : std::string(kDefaultFailureMessage);
    return {{"ok", false}, {"error", composeFailureMessage(label, message)}};
  }
  utilities::WexoDebugLog::log("mcp", label + " \u2014 " + model.summary());
  nlohmann::json reply = {{"ok", true}};
  // A History step moves the cursor or replaces the redo tail; an edit that
  // changed nothing reports no step.
  const bool made_step = model.undoCursor() != cursor_before || model.historyLabels() != steps_before;
  if (made_step) {
    reply["step"] = label;
  } else {
    reply["changed"] = false;
  }
  // Merged after "step" or "changed" is set but before the undo entries, so extra can replace the
  // former, while "undo_label" and "can_undo" come from the model.
  if (extra.is_object()) {
    for (auto it = extra.begin(); it != extra.end(); ++it) reply[it.key()] = it.value();
  }
  reply["undo_label"] = model.undoLabel();
  reply["can_undo"] = model.canUndo();
  return reply;
}

}  // namespace brenlow
