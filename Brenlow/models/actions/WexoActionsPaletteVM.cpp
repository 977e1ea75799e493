/*
 * Carries out the Actions palette's commands by joining three parts: the selection held here, the
 * store that owns sets and actions, and the player that runs them. The selection is three nested
 * indexes, -1 meaning none, and commands act on the deepest one set: step, then action, then set.
 * A command whose dialog or panel hook is missing does nothing. Store change notices advance
 * tick_, which gives observers a value that changes with the store. The two free functions at the
 * end route function keys to actions, giving way to main menu shortcuts.
 */
#include "Brenlow/models/actions/WexoActionsPaletteVM.h"

#include <algorithm>

#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/menus/WexoMenuEntry.h"

namespace brenlow {

namespace {

// Brings a set index into range: with 3 sets, -1 becomes 0 and 5 becomes 2. With no sets it
// returns 0, which is then not a valid index.
std::int64_t capped_set(std::int64_t set, std::int64_t count) {
  if (count <= 0) return 0;
  return std::clamp<std::int64_t>(set, 0, count - 1);
}

std::vector<std::string> set_names(const WexoActionsStore& store) {
  std::vector<std::string> names;
  for (std::int64_t i = 0; i < store.setCount(); ++i) names.push_back(store.setNameAt(i));
  return names;
}

// Searches submenus to the bottom. Modifiers must match exactly after masking, so an item on
// Shift+F5 does not claim plain F5. The caller passes modifiers already masked.
bool menu_uses_key(const std::vector<WexoMenuBarItem>& items, const std::string& key, unsigned modifiers) {
  for (const WexoMenuBarItem& item : items) {
    if (!item.separator && item.key == key && (item.modifiers & kDeviceIndependentModifiers) == modifiers) return true;
    if (!item.children.empty() && menu_uses_key(item.children, key, modifiers)) return true;
  }
  return false;
}

}  // namespace

WexoActionsPaletteVM& WexoActionsPaletteVM::shared() {
  // Never deleted, so it remains usable while other statics are destroyed at exit.
  static WexoActionsPaletteVM* vm = new WexoActionsPaletteVM();
  return *vm;
}

WexoActionsPaletteVM::WexoActionsPaletteVM(WexoActionsStore& store, WexoActionsPlayer* player)
    : store_(store), player_(player) {
  observer_ = platform::NotificationCenter::shared().add_observer(
      kWexoActionsStoreDidChange, [this](const platform::Notification&) { tick_.set(tick_() + 1); });
}

WexoActionsPlayer& WexoActionsPaletteVM::player() const {
  // A null player_ means the shared player, looked up on use rather than when the model is built.
  return player_ ? *player_ : WexoActionsPlayer::shared();
}

std::optional<WexoActionsActionInfo> WexoActionsPaletteVM::selectedActionInfo() const {
  if (selSet_() < 0 || selAction_() < 0) return std::nullopt;
  return store_.actionInfoAt(selSet_(), selAction_());
}

void WexoActionsPaletteVM::syncSelection(std::int64_t set, std::int64_t action, std::int64_t step) {
  selSet_.set(set);
  selAction_.set(action);
  selStep_.set(step);
}

void WexoActionsPaletteVM::select(std::int64_t set, std::int64_t action, std::int64_t step) {
  syncSelection(set, action, step);
}

void WexoActionsPaletteVM::newSet() {
  if (!hooks_.nameDialog) return;
  // The proposed name follows the count: with 2 sets it is "Set 3".
  hooks_.nameDialog("New Set", "Set " + std::to_string(store_.setCount() + 1), [this](std::string name) {
    const std::int64_t index = store_.addSetNamed(name);
    select(index, -1, -1);
  });
}

void WexoActionsPaletteVM::renameSet() {
  if (selSet_() < 0 || !hooks_.nameDialog) return;
  hooks_.nameDialog("Rename Set", store_.setNameAt(selSet_()),
                    [this](std::string name) { store_.renameSetAt(selSet_(), name); });
}

void WexoActionsPaletteVM::newAction() {
  if (!hooks_.optionsDialog) return;
  // An action needs a set to live in, so one is made before the dialog lists the names. It stays
  // if the dialog is cancelled.
  if (store_.setCount() == 0) store_.addSetNamed("Set 1");
  // Without a selection the first set is proposed; the dialog may hand back another in
  // result.setIndex, which is the one used.
  const std::int64_t target = capped_set(selSet_() < 0 ? 0 : selSet_(), store_.setCount());
  WexoActionOptionsRequest request;
  request.title = "New Action";
  request.okTitle = "Record";
  request.setNames = set_names(store_);
  request.initial.name = "Action " + std::to_string(store_.actionCountAt(target) + 1);
  request.initial.setIndex = target;
  hooks_.optionsDialog(request, [this](WexoActionOptions result) {
    const std::int64_t index = store_.addActionNamed(result.name, result.setIndex, result.fkey, result.shift,
                                                     result.command, result.color);
    // A negative index means no action was added, so neither selection nor recording may change.
    if (index < 0) return;
    select(result.setIndex, index, -1);
    store_.beginRecordingAt(result.setIndex, index);
  });
}

void WexoActionsPaletteVM::actionOptions() {
  const std::optional<WexoActionsActionInfo> info = selectedActionInfo();
  if (!info || !hooks_.optionsDialog) return;
  WexoActionOptionsRequest request;
  request.title = "Action Options";
  request.okTitle = "OK";
  request.setNames = set_names(store_);
  // Positional: the values must follow the field order of WexoActionOptions.
  request.initial = {info->name, capped_set(selSet_(), store_.setCount()), info->fkey, info->shift, info->command,
                     info->color};
  hooks_.optionsDialog(request, [this](WexoActionOptions result) {
    store_.setOptionsAt(selSet_(), selAction_(), result.name, result.setIndex, result.fkey, result.shift,
                        result.command, result.color);
  });
}

void WexoActionsPaletteVM::duplicateSelection() {
  if (selSet_() < 0) return;
  // Deepest level first, since a selected step also has its set and action indexes filled in: (1,
  // 2, 0) duplicates step 0, (1, 2, -1) action 2 and (1, -1, -1) the whole set 1.
  if (selStep_() >= 0) {
    store_.duplicateStepAt(selSet_(), selAction_(), selStep_());
  } else if (selAction_() >= 0) {
    store_.duplicateActionAt(selSet_(), selAction_());
  } else {
    store_.duplicateSetAt(selSet_());
  }
}

void WexoActionsPaletteVM::deleteSelection() {
  if (selSet_() < 0) return;
  std::string target;
  // These tests must stay in the same order as those that delete below, or the alert would name
  // something other than what goes.
  if (selStep_() >= 0) {
    target = "the selected step";
  } else if (selAction_() >= 0) {
    const std::optional<WexoActionsActionInfo> info = selectedActionInfo();
    target = "the action \u201c" + (info ? info->name : std::string()) + "\u201d";
  } else {
    target = "the set \u201c" + store_.setNameAt(selSet_()) + "\u201d";
  }
  // A missing alert hook counts as a refusal, so nothing is deleted unconfirmed.
  if (!hooks_.alert || !hooks_.alert("Delete " + target + "?", "This cannot be undone.", "Delete", "Cancel")) return;
  if (selStep_() >= 0) {
    store_.deleteStepAt(selSet_(), selAction_(), selStep_());
  } else if (selAction_() >= 0) {
    store_.deleteActionAt(selSet_(), selAction_());
  } else {
    store_.deleteSetAt(selSet_());
  }
  // Indexes after a removed item shift down; keeping the old ones could select its neighbour.
  select(-1, -1, -1);
}

void WexoActionsPaletteVM::toggleRecording() {
  if (store_.isRecording()) {
    store_.stopRecording();
  } else if (selSet_() >= 0 && selAction_() >= 0) {
    store_.beginRecordingAt(selSet_(), selAction_());
  } else {
    // With no action to record into, the New Action dialog opens and its OK starts the recording.
    newAction();
  }
}

void WexoActionsPaletteVM::insertStop() {
  if (!hooks_.insertStopDialog) return;
  hooks_.insertStopDialog("Record Stop", [this](std::string message, bool allowContinue) {
    store_.insertStopAt(selSet_(), selAction_(), message, allowContinue);
  });
}

void WexoActionsPaletteVM::clearAll() {
  if (!hooks_.alert ||
      !hooks_.alert("Clear all actions?", "Every set and every action will be deleted. This cannot be undone.",
                    "Clear All", "Cancel")) {
    return;
  }
  store_.clearAll();
  select(-1, -1, -1);
}

void WexoActionsPaletteVM::saveSelectedSet() {
  if (selSet_() < 0 || !hooks_.savePanel) return;
  const std::optional<std::filesystem::path> file =
      hooks_.savePanel("Save Actions", store_.setNameAt(selSet_()) + ".bqactions.json");
  if (!file) return;
  std::string error;
  if (!store_.saveSetAt(selSet_(), *file, &error) && hooks_.reportError) {
    // A failure that leaves no error text is reported as a missing selection.
    hooks_.reportError("Save Actions: " + (error.empty() ? std::string("No set is selected.") : error));
  }
}

void WexoActionsPaletteVM::loadActions(bool replace) {
  if (!hooks_.openPanel) return;
  const std::optional<std::filesystem::path> file = hooks_.openPanel(replace ? "Replace Actions" : "Load Actions");
  if (!file) return;
  // Asked after the file is chosen so the alert can name it; without an alert hook the replacement
  // is refused.
  if (replace && (!hooks_.alert || !hooks_.alert("Replace all actions?",
                                                 "The current sets will be replaced by the contents of \u201c" +
                                                     file->filename().string() + "\u201d.",
                                                 "Replace", "Cancel"))) {
    return;
  }
  // Marks where the loaded sets begin. Replacing makes them all new, so it is 0; loading 2 sets
  // after 3 existing ones notes indexes 3 and 4. This relies on the store appending loaded sets at
  // the end.
  const std::int64_t before = replace ? 0 : store_.setCount();
  std::string error;
  // On failure it returns before any set is noted with the player.
  if (!store_.loadActionsFromURL(*file, replace, &error)) {
    if (hooks_.reportError) hooks_.reportError("Load Actions: " + error);
    return;
  }
  // Steps from a file may send the document to the image server: the first
  // such play asks.
  for (std::int64_t i = before; i < store_.setCount(); ++i) player().noteLoadedSet(store_.setNameAt(i));
}

void WexoActionsPaletteVM::stop() {
  store_.stopRecording();
  player().requestStop();
}

void WexoActionsPaletteVM::playSelection() {
  if (hasActionSelected()) player().start(selSet_(), selAction_());
}

// Builds the key as the menu model spells it, "F5" for 5, and looks through each top-level menu
// until one claims it.
bool mainMenuUsesFunctionKey(int fkey, unsigned modifiers) {
  if (fkey < 1 || fkey > 12) return false;
  const std::string key = "F" + std::to_string(fkey);
  const unsigned mask = modifiers & kDeviceIndependentModifiers;
  for (const WexoMenuBarMenu& menu : main_menu_model()) {
    if (menu_uses_key(menu.items, key, mask)) return true;
  }
  return false;
}

bool handleActionShortcut(int fkey, unsigned modifiers, WexoActionsStore& store, WexoActionsPlayer& player,
                          const std::function<bool(int, unsigned)>& menuUsesKey) {
  if (fkey < 1 || fkey > 12) return false;
  // Bindings are looked up by Shift and Command alone, so a chord with Control or Option cannot
  // name an action. Without this test Control+F5 would start the action bound to plain F5.
  if ((modifiers & (kModifierControl | kModifierOption)) != 0) return false;
  // A press during playback is passed on, not queued.
  if (player.isPlaying()) return false;
  std::int64_t set = -1;
  std::int64_t action = -1;
  if (!store.findActionForFKey(fkey, (modifiers & kModifierShift) != 0, (modifiers & kModifierCommand) != 0, &set,
                               &action)) {
    return false;
  }
  // Checked after the lookup, so the menus are walked only for a key that has an action. A menu
  // item with the same chord wins; an empty function skips the test.
  if (menuUsesKey && menuUsesKey(fkey, modifiers & kDeviceIndependentModifiers)) return false;
  player.start(set, action);
  return true;
}

}  // namespace brenlow
