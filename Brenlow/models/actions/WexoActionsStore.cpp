/*
 * Keeps the library of action sets in memory as nested lists of sets, actions and steps, and
 * mirrors it to one JSON file. The file is read once, at construction. Callers address entries by
 * zero-based positions, which setPtr, actionPtr and stepPtr turn into pointers or null, so an edit
 * with a stale index changes nothing. Edits end in persistAndNotify, which saves the whole library
 * and tells the observers. Recording is remembered as a pair of positions too, so operations that
 * insert, remove or move entries stop it first.
 */
#include "Brenlow/models/actions/WexoActionsStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/set_error.h"
#include "platform/utf8.h"
#include "raster-engine/actions/actions_document.h"
#include "raster-engine/actions/json_value.h"

namespace brenlow {

namespace {

using photodoc::actions::Action;
using photodoc::actions::ActionSet;
using photodoc::actions::ActionStep;

constexpr char kLibraryFileName[] = "Actions.bqactions.json";
constexpr char kLogTag[] = "actions";

// Held outside the store so that it can be set before shared() first builds one. Loading happens
// in the constructor, and a problem found there reaches only a reporter that is already in place.
std::function<void(const std::string&)>& problemReporter() {
  static std::function<void(const std::string&)> reporter;
  return reporter;
}

void reportProblem(const std::string& message) {
  platform::log(platform::LogLevel::Warn, kLogTag, message);
  if (problemReporter()) problemReporter()(message);
}

// Clamps in 64 bits before narrowing, so a huge value can't wrap around. With high 12, -3 becomes
// 0 and 15 becomes 12.
std::int32_t clampIndex(std::int64_t value, std::int32_t high) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, high));
}

// Applied to text handed out to callers; the library itself keeps the bytes it was given.
std::string validOrEmpty(const std::string& text) { return platform::is_valid_utf8(text) ? text : std::string(); }

// The sign is tested first, so the unsigned comparison sees no negative value. A list of three
// accepts 0 to 2, and an empty list accepts nothing.
template <typename T>
bool validIndex(std::int64_t index, const std::vector<T>& list) {
  return index >= 0 && static_cast<std::uint64_t>(index) < list.size();
}

}  // namespace

WexoActionsStore& WexoActionsStore::shared() {
  static WexoActionsStore* store = new WexoActionsStore();
  return *store;
}

WexoActionsStore::WexoActionsStore() { loadPersisted(); }

void WexoActionsStore::setProblemReporter(std::function<void(const std::string&)> reporter) {
  problemReporter() = std::move(reporter);
}

// Without a support folder there is no path: loading and saving are then skipped and the library
// lives in memory only. The folder is created just for saving, so a mere load leaves the disk as
// it was.
std::optional<std::filesystem::path> WexoActionsStore::persistURLCreating(bool create) {
  std::filesystem::path folder = platform::application_support_dir();
  if (folder.empty()) return std::nullopt;
  if (create) platform::ensure_private_dir(folder);
  return folder / kLibraryFileName;
}

// A missing file is the normal first start and is not reported. The other failures set error and
// fall through to the shared handling at the end, with library_ still empty because parsing fills
// a local list.
void WexoActionsStore::loadPersisted() {
  std::optional<std::filesystem::path> file = persistURLCreating(false);
  if (!file) return;
  std::error_code ec;
  // The error_code overload doesn't throw; a failed query reads as a missing file.
  if (!std::filesystem::exists(*file, ec)) return;
  std::string bytes;
  std::string error;
  if (!platform::read_file(*file, &bytes, &error, photodoc::json::kMaxJsonDocumentBytes)) {
    error = "the file is larger than 64 MiB or cannot be read (" + error + ")";
  } else if (bytes.empty()) {
    // The store never writes an empty file: one is a library cut short.
    error = "the file is empty";
  } else {
    std::vector<ActionSet> sets;
    if (photodoc::actions::parse_actions_document(bytes, &sets, &error)) {
      library_.sets = std::move(sets);
      return;
    }
  }
  platform::log(platform::LogLevel::Warn, kLogTag,
                "WexoActionsStore: persisted library refused (" + error + ") \xE2\x80\x94 starting empty");
  // The refused file has to leave this path, because the next edit saves the new library under the
  // same name and would overwrite it.
  const std::filesystem::path aside = platform::move_damaged_aside(*file);
  if (aside.empty()) {
    reportProblem("The actions library \"" + file->string() + "\" could not be read (" + error +
                  ") and could not be set aside (" + std::strerror(errno) + "); Korvi starts with no actions.");
  } else {
    reportProblem("The actions library could not be read (" + error + "). It was kept as \"" + aside.string() +
                  "\" and Korvi starts with no actions.");
  }
}

// Observers are notified even when saving fails, since the change in memory stands. Only the first
// failure in a row goes to the reporter and later ones are just logged. If saves 1 to 3 fail, 4
// works and 5 fails, the reporter hears of 1 and 5.
void WexoActionsStore::persistAndNotify() {
  if (std::optional<std::filesystem::path> file = persistURLCreating(true)) {
    std::string error;
    if (platform::write_file_atomically(*file, photodoc::actions::write_actions_document(library_.sets), &error)) {
      writeFailureReported_ = false;
    } else {
      // The library in memory stays authoritative; the next change tries again.
      std::string message = "The actions library could not be saved to \"" + file->string() + "\": " + error;
      if (!writeFailureReported_) {
        writeFailureReported_ = true;
        reportProblem(message);
      } else {
        platform::log(platform::LogLevel::Warn, kLogTag, message);
      }
    }
  }
  platform::NotificationCenter::shared().post_now(kWexoActionsStoreDidChange);
}

// Only resets the fields: it takes no lock, saves nothing and posts nothing. Callers follow it
// with their own notification where one is due.
void WexoActionsStore::stopRecordingLocked() {
  recording_ = false;
  recordingSet_ = -1;
  recordingAction_ = -1;
}

// The pointer is good only until library_.sets grows, shrinks or is replaced, so callers that
// insert or erase go back to indices afterwards.
ActionSet* WexoActionsStore::setPtr(std::int64_t set) {
  return validIndex(set, library_.sets) ? &library_.sets[static_cast<std::size_t>(set)] : nullptr;
}

const ActionSet* WexoActionsStore::setPtr(std::int64_t set) const {
  return validIndex(set, library_.sets) ? &library_.sets[static_cast<std::size_t>(set)] : nullptr;
}

// Resolves the set first, so a bad index at either level gives null; stepPtr adds the third level
// in the same way.
Action* WexoActionsStore::actionPtr(std::int64_t set, std::int64_t action) {
  ActionSet* s = setPtr(set);
  return s != nullptr && validIndex(action, s->actions) ? &s->actions[static_cast<std::size_t>(action)] : nullptr;
}

const Action* WexoActionsStore::actionPtr(std::int64_t set, std::int64_t action) const {
  const ActionSet* s = setPtr(set);
  return s != nullptr && validIndex(action, s->actions) ? &s->actions[static_cast<std::size_t>(action)] : nullptr;
}

ActionStep* WexoActionsStore::stepPtr(std::int64_t set, std::int64_t action, std::int64_t step) {
  Action* a = actionPtr(set, action);
  return a != nullptr && validIndex(step, a->steps) ? &a->steps[static_cast<std::size_t>(step)] : nullptr;
}

// An empty result can mean a bad index, an unnamed set or a name that isn't valid UTF-8.
std::string WexoActionsStore::setNameAt(std::int64_t set) const {
  const ActionSet* s = setPtr(set);
  return s != nullptr ? validOrEmpty(s->name) : std::string();
}

std::int64_t WexoActionsStore::actionCountAt(std::int64_t set) const {
  const ActionSet* s = setPtr(set);
  return s != nullptr ? static_cast<std::int64_t>(s->actions.size()) : 0;
}

bool WexoActionsStore::isSetEnabledAt(std::int64_t set) const {
  const ActionSet* s = setPtr(set);
  return s != nullptr && s->enabled;
}

std::optional<WexoActionsActionInfo> WexoActionsStore::actionInfoAt(std::int64_t set, std::int64_t action) const {
  const Action* a = actionPtr(set, action);
  if (a == nullptr) return std::nullopt;
  WexoActionsActionInfo info{*a, static_cast<std::int64_t>(a->steps.size())};
  info.name = validOrEmpty(a->name);
  return info;
}

// Builds independent copies, which is what lets a player run go on unaffected by later edits. The
// order and count match the stored steps, unchecked ones included, so an index here is also the
// step's index in the store.
std::vector<WexoActionsStepInfo> WexoActionsStore::stepsAt(std::int64_t set, std::int64_t action) const {
  std::vector<WexoActionsStepInfo> infos;
  const Action* a = actionPtr(set, action);
  if (a == nullptr) return infos;
  for (const ActionStep& step : a->steps) {
    WexoActionsStepInfo info;
    info.tool = validOrEmpty(step.tool);
    info.label = validOrEmpty(step.label);
    if (!step.args.empty()) {
      // Parsing with exceptions off gives a discarded value for bad text. That isn't an object, so
      // info.args keeps its default and the step is still listed.
      nlohmann::json parsed = nlohmann::json::parse(step.args, nullptr, false);
      if (parsed.is_object()) info.args = std::move(parsed);
    }
    info.enabled = step.enabled;
    info.dialog = step.dialog;
    info.dialogCapable = step.dialog_capable;
    infos.push_back(std::move(info));
  }
  return infos;
}

// The first match in library order wins when several actions share a key. Both the set and the
// action must be checked, and the modifiers must match exactly: Shift held doesn't find an action
// stored without it. The outputs are written only on a match.
bool WexoActionsStore::findActionForFKey(std::int64_t fkey, bool shift, bool command, std::int64_t* outSet,
                                         std::int64_t* outAction) const {
  for (std::size_t i = 0; i < library_.sets.size(); ++i) {
    const ActionSet& set = library_.sets[i];
    if (!set.enabled) continue;
    for (std::size_t j = 0; j < set.actions.size(); ++j) {
      const Action& action = set.actions[j];
      if (!action.enabled || action.fkey != fkey || action.shift != shift || action.command != command) continue;
      if (outSet != nullptr) *outSet = static_cast<std::int64_t>(i);
      if (outAction != nullptr) *outAction = static_cast<std::int64_t>(j);
      return true;
    }
  }
  return false;
}

std::int64_t WexoActionsStore::addSetNamed(std::string_view name) {
  ActionSet set;
  set.name = std::string(name);
  library_.sets.push_back(std::move(set));
  persistAndNotify();
  return setCount() - 1;
}

// Returns the new action's index within its set, or -1 if the set doesn't exist. The set is
// expanded so that the new entry shows.
std::int64_t WexoActionsStore::addActionNamed(std::string_view name, std::int64_t set, std::int64_t fkey, bool shift,
                                              bool command, std::int64_t color) {
  ActionSet* s = setPtr(set);
  if (s == nullptr) return -1;
  Action action;
  action.name = std::string(name);
  action.fkey = clampIndex(fkey, 12);
  action.shift = shift;
  action.command = command;
  action.color = clampIndex(color, 7);
  s->actions.push_back(std::move(action));
  s->expanded = true;
  std::int64_t index = static_cast<std::int64_t>(s->actions.size()) - 1;
  persistAndNotify();
  return index;
}

void WexoActionsStore::renameSetAt(std::int64_t set, std::string_view name) {
  ActionSet* s = setPtr(set);
  if (s == nullptr) return;
  s->name = std::string(name);
  persistAndNotify();
}

void WexoActionsStore::setOptionsAt(std::int64_t set, std::int64_t action, std::string_view name,
                                    std::int64_t targetSet, std::int64_t fkey, bool shift, bool command,
                                    std::int64_t color) {
  Action* a = actionPtr(set, action);
  if (a == nullptr) return;
  a->name = std::string(name);
  a->fkey = clampIndex(fkey, 12);
  a->shift = shift;
  a->command = command;
  a->color = clampIndex(color, 7);
  // An unknown or unchanged target leaves the action in place with its new options. Otherwise it
  // goes to the end of the target: into a set of four actions it arrives as index 4.
  if (targetSet != set && setPtr(targetSet) != nullptr) {
    stopRecordingLocked();
    // Taken out before the erase, which leaves a no longer pointing at this action. The list of
    // sets itself doesn't change size, so both set references hold.
    Action moved = std::move(*a);
    ActionSet& from = library_.sets[static_cast<std::size_t>(set)];
    from.actions.erase(from.actions.begin() + action);
    ActionSet& to = library_.sets[static_cast<std::size_t>(targetSet)];
    to.actions.push_back(std::move(moved));
    to.expanded = true;
  }
  persistAndNotify();
}

void WexoActionsStore::duplicateSetAt(std::int64_t set) {
  ActionSet* s = setPtr(set);
  if (s == nullptr) return;
  stopRecordingLocked();
  // Copied before the insert, which may reallocate the list that s points into. The copy of set 1
  // lands at 2 and later sets move up by one.
  ActionSet copy = *s;
  copy.name += " copy";
  // The copies give up their function keys, so findActionForFKey doesn't find two actions for one
  // key.
  for (Action& action : copy.actions) action.fkey = 0;
  library_.sets.insert(library_.sets.begin() + set + 1, std::move(copy));
  persistAndNotify();
}

void WexoActionsStore::duplicateActionAt(std::int64_t set, std::int64_t action) {
  Action* a = actionPtr(set, action);
  if (a == nullptr) return;
  stopRecordingLocked();
  Action copy = *a;
  copy.name += " copy";
  // Cleared for the same reason as in duplicateSetAt: the key stays with the original.
  copy.fkey = 0;
  auto& actions = library_.sets[static_cast<std::size_t>(set)].actions;
  actions.insert(actions.begin() + action + 1, std::move(copy));
  persistAndNotify();
}

// The copy goes right after the original and keeps its label, arguments and check marks unchanged.
void WexoActionsStore::duplicateStepAt(std::int64_t set, std::int64_t action, std::int64_t step) {
  ActionStep* s = stepPtr(set, action, step);
  if (s == nullptr) return;
  stopRecordingLocked();
  ActionStep copy = *s;
  auto& steps = actionPtr(set, action)->steps;
  steps.insert(steps.begin() + step + 1, std::move(copy));
  persistAndNotify();
}

// Recording stops whichever set it was in, because erasing shifts the later sets down and a stored
// index could then name a different one.
void WexoActionsStore::deleteSetAt(std::int64_t set) {
  if (setPtr(set) == nullptr) return;
  stopRecordingLocked();
  library_.sets.erase(library_.sets.begin() + set);
  persistAndNotify();
}

void WexoActionsStore::deleteActionAt(std::int64_t set, std::int64_t action) {
  if (actionPtr(set, action) == nullptr) return;
  stopRecordingLocked();
  auto& actions = library_.sets[static_cast<std::size_t>(set)].actions;
  actions.erase(actions.begin() + action);
  persistAndNotify();
}

// Stops recording even though the recorded action's own index wouldn't shift.
void WexoActionsStore::deleteStepAt(std::int64_t set, std::int64_t action, std::int64_t step) {
  if (stepPtr(set, action, step) == nullptr) return;
  stopRecordingLocked();
  auto& steps = actionPtr(set, action)->steps;
  steps.erase(steps.begin() + step);
  persistAndNotify();
}

// Leaves the check marks of the actions inside alone, so they return as they were when the set is
// checked again. Playing and key lookup test both levels.
void WexoActionsStore::setSetEnabledAt(std::int64_t set, bool enabled) {
  ActionSet* s = setPtr(set);
  if (s == nullptr) return;
  s->enabled = enabled;
  persistAndNotify();
}

void WexoActionsStore::setActionEnabledAt(std::int64_t set, std::int64_t action, bool enabled) {
  Action* a = actionPtr(set, action);
  if (a == nullptr) return;
  a->enabled = enabled;
  persistAndNotify();
}

void WexoActionsStore::setStepEnabledAt(std::int64_t set, std::int64_t action, std::int64_t step, bool enabled) {
  ActionStep* s = stepPtr(set, action, step);
  if (s == nullptr) return;
  s->enabled = enabled;
  persistAndNotify();
}

// Ignored for a step that can't show a dialog; the player likewise opens one only when both flags
// are set.
void WexoActionsStore::setStepDialogAt(std::int64_t set, std::int64_t action, std::int64_t step, bool dialog) {
  ActionStep* s = stepPtr(set, action, step);
  if (s == nullptr || !s->dialog_capable) return;
  s->dialog = dialog;
  persistAndNotify();
}

// Makes one save and one notification for the whole action, and none when every capable step
// already has the wanted value.
void WexoActionsStore::setAllStepDialogsAt(std::int64_t set, std::int64_t action, bool dialog) {
  Action* a = actionPtr(set, action);
  if (a == nullptr) return;
  bool changed = false;
  for (ActionStep& step : a->steps) {
    if (step.dialog_capable && step.dialog != dialog) {
      step.dialog = dialog;
      changed = true;
    }
  }
  if (changed) persistAndNotify();
}

// Expansion is part of the library's data, so folding a row saves and notifies like any other
// edit.
void WexoActionsStore::toggleSetExpandedAt(std::int64_t set) {
  ActionSet* s = setPtr(set);
  if (s == nullptr) return;
  s->expanded = !s->expanded;
  persistAndNotify();
}

void WexoActionsStore::toggleActionExpandedAt(std::int64_t set, std::int64_t action) {
  Action* a = actionPtr(set, action);
  if (a == nullptr) return;
  a->expanded = !a->expanded;
  persistAndNotify();
}

void WexoActionsStore::toggleStepExpandedAt(std::int64_t set, std::int64_t action, std::int64_t step) {
  ActionStep* s = stepPtr(set, action, step);
  if (s == nullptr) return;
  s->expanded = !s->expanded;
  persistAndNotify();
}

// Appends at the end of the action. No index shifts, so a recording may go on and add its next
// step after the stop.
void WexoActionsStore::insertStopAt(std::int64_t set, std::int64_t action, std::string_view message,
                                    bool allowContinue) {
  Action* a = actionPtr(set, action);
  if (a == nullptr) return;
  ActionStep stop;
  stop.tool = "stop";
  stop.label = "Stop";
  // The tool name and these two keys are what the player's advance looks for, so they have to
  // change together.
  stop.args = jsonObjectText({{"message", std::string(message)}, {"allow_continue", allowContinue}});
  a->steps.push_back(std::move(stop));
  persistAndNotify();
}

void WexoActionsStore::clearAll() {
  stopRecordingLocked();
  library_.sets.clear();
  persistAndNotify();
}

// Only notifies, since the recording state isn't part of the saved library. A call during a
// recording moves it to the new action.
bool WexoActionsStore::beginRecordingAt(std::int64_t set, std::int64_t action) {
  if (actionPtr(set, action) == nullptr) return false;
  recording_ = true;
  recordingSet_ = set;
  recordingAction_ = action;
  platform::NotificationCenter::shared().post_now(kWexoActionsStoreDidChange);
  return true;
}

void WexoActionsStore::stopRecording() {
  if (!recording_) return;
  stopRecordingLocked();
  platform::NotificationCenter::shared().post_now(kWexoActionsStoreDidChange);
}

// Does nothing while idle, so callers needn't check first. Steps go to the end of the action in
// the order of the calls, and each one is saved at once.
void WexoActionsStore::recordStepTool(std::string_view tool, const nlohmann::json& args, std::string_view label,
                                      bool dialogCapable) {
  if (!recording_) return;
  Action* a = actionPtr(recordingSet_, recordingAction_);
  // The recorded action can no longer be found, so recording ends instead of adding the step
  // elsewhere.
  if (a == nullptr) {
    stopRecordingLocked();
    return;
  }
  ActionStep step;
  step.tool = std::string(tool);
  step.args = jsonObjectText(args);
  step.label = std::string(label);
  step.dialog_capable = dialogCapable;
  a->steps.push_back(std::move(step));
  a->expanded = true;
  persistAndNotify();
}

// Writes a document holding just this set, in the library's own format, so loadActionsFromURL can
// read it back.
bool WexoActionsStore::saveSetAt(std::int64_t set, const std::filesystem::path& file, std::string* error) const {
  const ActionSet* s = setPtr(set);
  if (s == nullptr) return platform::refuse(error, "No set is selected.");
  return platform::write_file_atomically(file, photodoc::actions::write_actions_document({*s}), error, platform::kUserFileMode);
}

// Reads and parses everything before touching the library, so a failure leaves the sets and a
// running recording as they were. The player isn't told from here; it learns of loaded sets
// through noteLoadedSet.
bool WexoActionsStore::loadActionsFromURL(const std::filesystem::path& file, bool replace, std::string* error) {
  std::string bytes;
  if (!platform::read_file(file, &bytes, error, photodoc::json::kMaxJsonDocumentBytes)) return false;
  std::vector<ActionSet> sets;
  std::string message;
  if (!photodoc::actions::parse_actions_document(bytes, &sets, &message)) {
    return platform::refuse(error, "Not a .bqactions document: " + message);
  }
  stopRecordingLocked();
  if (replace) {
    library_.sets = std::move(sets);
  } else {
    // Appending keeps existing indices and doesn't merge equal names: three sets loaded beside two
    // become 2 to 4.
    for (ActionSet& set : sets) library_.sets.push_back(std::move(set));
  }
  persistAndNotify();
  return true;
}

// The result is text of a JSON object whatever comes in, with "{}" for null, arrays and empty
// objects, so stepsAt can parse it back.
std::string WexoActionsStore::jsonObjectText(const nlohmann::json& object) {
  if (!object.is_object() || object.empty()) return "{}";
  // nlohmann's objects are ordered maps, so the keys come out sorted.
  std::string text;
  try {
    // An indent of -1 keeps the text on one line. The replace handler substitutes invalid UTF-8,
    // where the default would throw and lose all the arguments to the "{}" below.
    text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception&) {
    return "{}";
  }
  return text.empty() ? "{}" : text;
}

}  // namespace brenlow
