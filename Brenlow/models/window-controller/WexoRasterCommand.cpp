/*
 * Runs one command against the window's raster session and deals with the result. A skipped
 * command leaves no trace, an applied one is logged and perhaps recorded, and a refused one is
 * reported.
 */
#include "Brenlow/models/window-controller/WexoRasterCommand.h"

#include "Brenlow/models/window-controller/failure_reporting.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

WexoRasterCommand::Outcome WexoRasterCommand::run(const Command& command, std::string* error) const {
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return Outcome::skipped;
  if (command.precondition && !command.precondition(*model)) return Outcome::skipped;
  // Comes before the operation, so the preview is gone even if the operation then refuses.
  if (command.endsPreview) {
    model->tonal().clearPreview();
    if (hooks_.previewEnded) hooks_.previewEnded();
  }
  std::string reason;
  // A command without an operation counts as refused, with an empty reason.
  const bool applied = command.operation && command.operation(*model, &reason);
  if (applied) {
    const std::string& logName = command.logName.empty() ? command.name : command.logName;
    utilities::WexoDebugLog::log(command.area,
                                 logName + " \u2014 " + (command.describe ? command.describe(*model) : ""));
    const bool recording = hooks_.isRecording && hooks_.isRecording();
    const bool playing = hooks_.isPlaying && hooks_.isPlaying();
    // Steps applied during playback are not recorded, so playing an action does not copy it into
    // the recording.
    if (!command.tool.empty() && recording && !playing && hooks_.recordStep) {
      hooks_.recordStep(command.tool, command.args ? command.args() : nlohmann::json::object(),
                        command.recordLabel.empty() ? command.name : command.recordLabel, command.dialogCapable);
    }
    return Outcome::applied;
  }
  // The caller gets the bare reason, which may be empty; the substitutes below are only for
  // display.
  if (error) *error = reason;
  if (command.form == FailureForm::shared) {
    reportFailureTo(command.name, reason.empty() ? std::nullopt : std::optional<std::string>(reason),
                    hooks_.reportError);
  } else {
    // With no reason, the log shows "?" while the Errors window gets the command's missingReason.
    utilities::QiroLogger::shared().log(command.name + " failed: " + (reason.empty() ? "?" : reason),
                                        utilities::qirolog_level::Err);
    if (hooks_.reportError) {
      hooks_.reportError(composeFailureMessage(command.name, reason.empty() ? command.missingReason : reason));
    }
  }
  return Outcome::refused;
}

}  // namespace brenlow
