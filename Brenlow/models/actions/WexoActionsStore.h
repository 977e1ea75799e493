#pragma once

// The one process-wide library of recorded actions: sets of actions of
// recorded raster command steps. It records steps while recording is on,
// answers the function-key lookup, imports and exports single sets, and
// rewrites the library file after every change. It never interprets a step.
//
// Main thread only. Every change posts kWexoActionsStoreDidChange through
// the notification centre synchronously, before the changing call returns.
// An index is valid when it is 0 or more and below its list's count; an
// operation given an invalid index does nothing (no write, no notification).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "raster-engine/actions/action_records.h"

namespace brenlow {

inline constexpr char kWexoActionsStoreDidChange[] = "WexoActionsStoreDidChange";

// A snapshot of one step for the interface; changing it changes nothing.
struct WexoActionsStepInfo {
  std::string tool;
  // Always an object; empty when the step's text is not one.
  nlohmann::json args = nlohmann::json::object();
  std::string label;
  bool enabled = true;
  bool dialog = false;
  bool dialogCapable = false;
};

// A snapshot of one action for the interface, with its count of steps.
struct WexoActionsActionInfo : photodoc::actions::ActionHeading {
  std::int64_t stepCount = 0;
};

class WexoActionsStore {
 public:
  static WexoActionsStore& shared();
  // Reads the library file under the current Application Support folder.
  // Tests make their own; the application uses `shared`.
  WexoActionsStore();
  WexoActionsStore(const WexoActionsStore&) = delete;
  WexoActionsStore& operator=(const WexoActionsStore&) = delete;

  // The library file; nullopt when there is no Application Support folder.
  // With `create` its folders are made.
  static std::optional<std::filesystem::path> persistURLCreating(bool create);

  // Receives the messages the user must see (a failed library write, once
  // per run; a refused library file set aside). The application points it at
  // the Errors window; unset, the messages only reach the log.
  static void setProblemReporter(std::function<void(const std::string&)> reporter);

  // Read-only for callers; re-read after each change notification.
  const photodoc::actions::Library& library() const { return library_; }
  std::int64_t setCount() const { return static_cast<std::int64_t>(library_.sets.size()); }
  std::string setNameAt(std::int64_t set) const;
  std::int64_t actionCountAt(std::int64_t set) const;
  bool isSetEnabledAt(std::int64_t set) const;
  std::optional<WexoActionsActionInfo> actionInfoAt(std::int64_t set, std::int64_t action) const;
  std::vector<WexoActionsStepInfo> stepsAt(std::int64_t set, std::int64_t action) const;

  bool isRecording() const { return recording_; }
  std::int64_t recordingSet() const { return recordingSet_; }
  std::int64_t recordingAction() const { return recordingAction_; }

  // The first enabled action of an enabled set bound to exactly this key and
  // these modifiers (fkey 1 to 12 for F1 to F12); either out may be null.
  bool findActionForFKey(std::int64_t fkey, bool shift, bool command, std::int64_t* outSet,
                         std::int64_t* outAction) const;

  std::int64_t addSetNamed(std::string_view name);
  // -1 when the set is missing; fkey is clamped to 0..12 and color to 0..7.
  std::int64_t addActionNamed(std::string_view name, std::int64_t set, std::int64_t fkey, bool shift, bool command,
                              std::int64_t color);
  void renameSetAt(std::int64_t set, std::string_view name);
  // Moves the action to the end of `targetSet` when that differs and exists.
  void setOptionsAt(std::int64_t set, std::int64_t action, std::string_view name, std::int64_t targetSet,
                    std::int64_t fkey, bool shift, bool command, std::int64_t color);
  void duplicateSetAt(std::int64_t set);
  void duplicateActionAt(std::int64_t set, std::int64_t action);
  void duplicateStepAt(std::int64_t set, std::int64_t action, std::int64_t step);
  void deleteSetAt(std::int64_t set);
  void deleteActionAt(std::int64_t set, std::int64_t action);
  void deleteStepAt(std::int64_t set, std::int64_t action, std::int64_t step);
  void setSetEnabledAt(std::int64_t set, bool enabled);
  void setActionEnabledAt(std::int64_t set, std::int64_t action, bool enabled);
  void setStepEnabledAt(std::int64_t set, std::int64_t action, std::int64_t step, bool enabled);
  // Only for a dialog-capable step.
  void setStepDialogAt(std::int64_t set, std::int64_t action, std::int64_t step, bool dialog);
  // Persists only when some dialog-capable step changed.
  void setAllStepDialogsAt(std::int64_t set, std::int64_t action, bool dialog);
  void toggleSetExpandedAt(std::int64_t set);
  void toggleActionExpandedAt(std::int64_t set, std::int64_t action);
  void toggleStepExpandedAt(std::int64_t set, std::int64_t action, std::int64_t step);
  void insertStopAt(std::int64_t set, std::int64_t action, std::string_view message, bool allowContinue);
  void clearAll();

  // Recording targets an action by position; moves and removals end it.
  bool beginRecordingAt(std::int64_t set, std::int64_t action);
  void stopRecording();
  void recordStepTool(std::string_view tool, const nlohmann::json& args, std::string_view label, bool dialogCapable);

  // An action document holding that one set, written atomically.
  bool saveSetAt(std::int64_t set, const std::filesystem::path& file, std::string* error = nullptr) const;
  // Replaces the library or appends the document's sets after it.
  bool loadActionsFromURL(const std::filesystem::path& file, bool replace, std::string* error = nullptr);

  // Compact, keys sorted; "{}" for anything but a non-empty object.
  static std::string jsonObjectText(const nlohmann::json& object);

 private:
  void loadPersisted();
  void persistAndNotify();
  void stopRecordingLocked();
  photodoc::actions::ActionSet* setPtr(std::int64_t set);
  photodoc::actions::Action* actionPtr(std::int64_t set, std::int64_t action);
  photodoc::actions::ActionStep* stepPtr(std::int64_t set, std::int64_t action, std::int64_t step);
  const photodoc::actions::ActionSet* setPtr(std::int64_t set) const;
  const photodoc::actions::Action* actionPtr(std::int64_t set, std::int64_t action) const;

  photodoc::actions::Library library_;
  bool recording_ = false;
  std::int64_t recordingSet_ = -1;
  std::int64_t recordingAction_ = -1;
  bool writeFailureReported_ = false;
};

}  // namespace brenlow
