/*
 * Runs a recorded action as a chain of callbacks. play checks that the action may run and stores a
 * Run, advance takes steps from it, and a step's answer comes back through stepAnswered, which
 * posts the next advance to the main queue. Those callbacks carry the generation number of their
 * run and do nothing once it no longer matches generation_. finishPlaying ends a run for success,
 * refusal and Stop alike, clearing the state before it tells the caller.
 */
#include "Brenlow/models/actions/WexoActionsPlayer.h"

#include <algorithm>
#include <utility>

#include "Brenlow/models/actions/action_step_args.h"
#include "Brenlow/models/actions/recorded_tools.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace actions_messages {

std::string setUnchecked(const std::string& setName) {
  return "Actions: the set \u201c" + setName +
         "\u201d is unchecked, so nothing in it plays \u2014 turn on its \u2713 box in the Actions palette and play "
         "again.";
}

std::string actionUnchecked(const std::string& actionName) {
  return "Actions: \u201c" + actionName +
         "\u201d is unchecked, so Play skips it \u2014 turn on its \u2713 box in the Actions palette and play again.";
}

std::string noSteps(const std::string& actionName) {
  return "Actions: \u201c" + actionName +
         "\u201d has no recorded steps to play \u2014 select it, press \u25cf (Record), commit the adjustments, "
         "filters and menu commands to capture, then press \u25a0 (Stop).";
}

std::string allStepsUnchecked(const std::string& actionName) {
  return "Actions: every step of \u201c" + actionName +
         "\u201d is unchecked, so there is nothing to play \u2014 turn on the \u2713 box of the steps to include.";
}

std::string noDocument(const std::string& stepLabel) {
  return "Actions: no raster document is open to play \u201c" + stepLabel + "\u201d.";
}

std::string stepRefused(const std::string& stepLabel, const std::string& reason) {
  return "Actions: \u201c" + stepLabel + "\u201d could not be played \u2014 " +
         (reason.empty() ? std::string("the step was refused") : reason);
}

}  // namespace actions_messages

namespace {

// Strict on purpose: a null answer, a missing key or {"ok": 1} counts as a refusal, since only the
// boolean true passes.
bool answer_ok(const nlohmann::json& answer) {
  if (!answer.is_object()) return false;
  auto it = answer.find("ok");
  return it != answer.end() && it->is_boolean() && it->get<bool>();
}

// An empty result is allowed: stepRefused then puts in its own general reason.
std::string answer_error(const nlohmann::json& answer) {
  if (!answer.is_object()) return {};
  auto it = answer.find("error");
  return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Allocated once and not deleted, so the callbacks that capture this stay valid through process
// exit.
WexoActionsPlayer& WexoActionsPlayer::shared() {
  static WexoActionsPlayer* player = new WexoActionsPlayer();
  return *player;
}

WexoActionsPlayer::WexoActionsPlayer(WexoActionsStore& store) : store_(store) {}

// True means only that play was called. A refusal inside play still arrives through finished, with
// started left false.
bool WexoActionsPlayer::start(std::int64_t set, std::int64_t action, Finished finished) {
  if (isPlaying_()) return false;
  play(set, action, std::move(finished));
  return true;
}

void WexoActionsPlayer::requestStop() {
  if (isPlaying_()) stopRequested_ = true;
}

// Names are kept unique, so the single erase in confirmLoadedSet is enough to settle a set.
void WexoActionsPlayer::noteLoadedSet(const std::string& setName) {
  if (std::find(loadedSets_.begin(), loadedSets_.end(), setName) == loadedSets_.end()) loadedSets_.push_back(setName);
}

void WexoActionsPlayer::setPlaying(std::int64_t set, std::int64_t action, std::int64_t step) {
  playingSet_.set(set);
  playingAction_.set(action);
  playingStep_.set(step);
  if (hooks_.highlight) hooks_.highlight(set, action, step);
}

void WexoActionsPlayer::report(const std::string& message) {
  utilities::QiroLogger::shared().warning(message);
  utilities::WexoDebugLog::log("actions", message);
  if (hooks_.reportError) hooks_.reportError(message);
}

// Asks only if the set is still pending and a checked step reaches the image server; unchecked
// steps don't count. An unset hook means no. The name is dropped only after a yes, so a declined
// set asks again at the next play.
bool WexoActionsPlayer::confirmLoadedSet(const std::string& setName, const std::string& actionName,
                                         const std::vector<WexoActionsStepInfo>& steps) {
  auto pending = std::find(loadedSets_.begin(), loadedSets_.end(), setName);
  if (pending == loadedSets_.end()) return true;
  const bool reaches = std::any_of(steps.begin(), steps.end(), [](const WexoActionsStepInfo& step) {
    return step.enabled && actionToolReachesImageServer(step.tool);
  });
  if (!reaches) return true;
  if (!hooks_.confirmImageServer || !hooks_.confirmImageServer(setName, actionName)) return false;
  loadedSets_.erase(pending);
  return true;
}

void WexoActionsPlayer::play(std::int64_t set, std::int64_t action, Finished finished) {
  Outcome refused;
  // Ends a play that never became a run: started stays false and no playing state is touched. An
  // empty message, as for an unknown action or a declined question, reports nothing but still
  // calls finished.
  const auto end_before = [&](const std::string& message) {
    if (!message.empty()) report(message);
    refused.message = message;
    if (finished) finished(refused);
  };
  const std::optional<WexoActionsActionInfo> info = store_.actionInfoAt(set, action);
  if (!info) return end_before({});
  const std::string setName = store_.setNameAt(set);
  if (!store_.isSetEnabledAt(set)) return end_before(actions_messages::setUnchecked(setName));
  if (!info->enabled) return end_before(actions_messages::actionUnchecked(info->name));
  std::vector<WexoActionsStepInfo> steps = store_.stepsAt(set, action);
  // Filled in before the remaining checks, so that a refusal from here on still tells the caller
  // how many steps there are.
  refused.steps = static_cast<std::int64_t>(steps.size());
  if (steps.empty()) return end_before(actions_messages::noSteps(info->name));
  if (std::none_of(steps.begin(), steps.end(), [](const WexoActionsStepInfo& s) { return s.enabled; })) {
    return end_before(actions_messages::allStepsUnchecked(info->name));
  }
  if (!confirmLoadedSet(setName, info->name, steps)) return end_before({});

  utilities::WexoDebugLog::log("actions", "play \u201c" + info->name + "\u201d (" + setName + ") \u2014 " +
                                              std::to_string(steps.size()) + " steps");
  // The run owns its own copy of the steps, so edits in the store during play don't change it.
  // Without an active window the weak pointer stays empty, and the first checked step other than a
  // stop ends the run with noDocument.
  Run run;
  run.set = set;
  run.action = action;
  run.actionName = info->name;
  run.steps = std::move(steps);
  if (hooks_.activeWindow) run.window = hooks_.activeWindow();
  run.finished = std::move(finished);
  run_ = std::move(run);
  const std::uint64_t generation = ++generation_;
  stopRequested_ = false;
  isPlaying_.set(true);
  advance(generation);
}

// Handles at most one tool step per call, then returns to wait for its answer. With steps
// unchecked, stop, tool, one call skips the first, shows the alert for the second and, on
// Continue, hands over the third.
void WexoActionsPlayer::advance(std::uint64_t generation) {
  while (run_ && generation == generation_) {
    Run& run = *run_;
    // Stop is tested along with the end of the list, so a request made during the last step still
    // gives completed false.
    if (stopRequested_ || run.next >= run.steps.size()) return finishPlaying({}, !stopRequested_);
    // next moves on before the step runs, so the advance that follows the answer begins at the
    // step after it.
    const std::size_t index = run.next++;
    const WexoActionsStepInfo step = run.steps[index];
    if (!step.enabled) continue;
    setPlaying(run.set, run.action, static_cast<std::int64_t>(index));
    // Comes before the window check, so a stop step needs no document. It doesn't add to played: a
    // stop and two tools finish as 2 of 3. Without the hook the run ends here.
    if (step.tool == "stop") {
      const bool goOn = hooks_.stopAlert &&
                        hooks_.stopAlert(actionTextArg(step.args, "message").value_or(std::string()),
                                         actionFlagArg(step.args, "allow_continue"));
      if (goOn) continue;
      return finishPlaying({}, false);
    }
    const WexoActionsWindow window = run.window.lock();
    if (!window || !hooks_.hasRasterDocument || !hooks_.hasRasterDocument(window)) {
      return finishPlaying(actions_messages::noDocument(step.label), false);
    }
    // Checked at play time for each step, whatever tool name the store holds.
    if (!isRecordedActionTool(step.tool)) {
      return finishPlaying(
          actions_messages::stepRefused(step.label, step.tool + " is not allowed in recorded actions"), false);
    }
    if (step.dialog && step.dialogCapable) {
      // Both the dialog and the direct fallback below answer through this object, so they resume
      // the run by the same path.
      auto once = std::make_shared<WexoActionsOnce>([this, generation](bool ok) {
        // The dialog's own work of this turn finishes before the run goes on.
        platform::main_queue_post([this, generation, ok] { stepAnswered(generation, ok); });
      });
      const bool opened = hooks_.openStepDialog && hooks_.openStepDialog(window, step, once);
      if (!opened) once->fire(runStepDirectly(window, step));
      return;
    }
    if (!hooks_.runActionStep) return finishPlaying(actions_messages::stepRefused(step.label, {}), false);
    auto answered = std::make_shared<bool>(false);
    // The flag is shared because the reply may be copied: the first answer through any copy counts
    // and later ones are ignored.
    hooks_.runActionStep(window, step.tool, step.args,
                         [this, generation, label = step.label, answered](const nlohmann::json& answer) {
                           if (*answered) return;
                           *answered = true;
                           if (!run_ || generation != generation_) return;
                           if (answer_ok(answer)) return stepAnswered(generation, true);
                           finishPlaying(actions_messages::stepRefused(label, answer_error(answer)), false);
                         });
    return;
  }
}

// Reports a refusal itself, because the false it returns makes stepAnswered end the run with an
// empty message. An unset dispatch hook yields a null answer and so a refusal.
bool WexoActionsPlayer::runStepDirectly(const WexoActionsWindow& window, const WexoActionsStepInfo& step) {
  const nlohmann::json answer = hooks_.dispatch ? hooks_.dispatch(window, step.tool, step.args) : nlohmann::json();
  if (answer_ok(answer)) return true;
  report(actions_messages::stepRefused(step.label, answer_error(answer)));
  return false;
}

void WexoActionsPlayer::stepAnswered(std::uint64_t generation, bool ok) {
  if (!run_ || generation != generation_) return;
  if (!ok) return finishPlaying({}, false);
  ++run_->played;
  // One turn of the main queue between steps: redraws and the highlight run,
  // and Stop can land.
  platform::main_queue_post([this, generation] { advance(generation); });
}

// The run is moved out and run_ cleared before any callback, so a nested call returns at once and
// finished may start another run. Raising the generation makes an advance still waiting in the
// main queue do nothing.
void WexoActionsPlayer::finishPlaying(const std::string& message, bool completed) {
  if (!run_) return;
  Run run = std::move(*run_);
  run_.reset();
  ++generation_;
  if (!message.empty()) report(message);
  isPlaying_.set(false);
  setPlaying(-1, -1, -1);
  utilities::WexoDebugLog::log("actions", "play \u201c" + run.actionName + "\u201d \u2014 " +
                                              std::to_string(run.played) + " of " + std::to_string(run.steps.size()) +
                                              " steps played");
  if (run.finished) {
    Outcome outcome;
    outcome.started = true;
    outcome.completed = completed;
    outcome.played = run.played;
    outcome.steps = static_cast<std::int64_t>(run.steps.size());
    outcome.message = message;
    run.finished(outcome);
  }
}

}  // namespace brenlow
