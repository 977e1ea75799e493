#pragma once

// The hatch motif shared by every document window: the current definition,
// saved in the user defaults; defining a motif from the selection, applying
// it and removing hatches through the active window's engine; following the
// selection, so that a selected hatch group's own definition shows in the
// controls and changes to them re-apply to it 250 ms after the last one (a
// slider drag once, at its end). Engine commands run on a later main-queue
// turn with a copy of the definition as it was when asked. The window
// around the store is the interface's: it sets `active_engine`. Main
// thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/hatches/WexoHatchDef.h"
#include "Brenlow/models/observable/WexoObservableObject.h"
#include "platform/timer.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

inline constexpr const char* kHatchDefinitionKey = "WexoHatchFillDefinition";
// Where a saved definition that could not be read is set aside before the
// first save writes over it.
inline constexpr const char* kUnreadableHatchDefinitionKey = "WexoHatchFillDefinition.unreadable";
inline constexpr const char* kBetaHatchFillKey = "WexoBetaHatchFill";
inline constexpr int kHatchLiveApplyMs = 250;

// What the store asks of a window's vector engine.
class WexoHatchEngine {
 public:
  virtual ~WexoHatchEngine() = default;
  // Defines a motif from the selection and hands the answer to the store
  // (setDefinitionFromEngine) before returning; true when one was made.
  virtual bool js_define_hatch_a() = 0;
  // False with `refusal` given a sentence when a shape was refused for its
  // cost or the motif's markup, else left empty.
  virtual bool js_apply_hatch_to_selection_a(const WexoHatchDef& hatch, std::string* refusal) = 0;
  virtual bool js_remove_hatch_from_selection_a() = 0;
  // The definition the selected hatch groups share; none for any other
  // selection. False when the call itself failed.
  virtual bool js_hatch_def_for_selection_a(std::optional<WexoHatchDef>* out) = 0;
};

class WexoHatchStore : public WexoObservableObject {
 public:
  static WexoHatchStore& shared();
  explicit WexoHatchStore(platform::UserDefaults& defaults);
  WexoHatchStore(const WexoHatchStore&) = delete;
  WexoHatchStore& operator=(const WexoHatchStore&) = delete;

  WexoPublished<WexoHatchDef> def{*this, WexoHatchDef{}};
  WexoPublished<bool> selection_is_hatch{*this, false};
  // Why the last apply hatched nothing or skipped a shape ("" when it did
  // not), so the palettes can say it.
  WexoPublished<std::string> refusal{*this, std::string()};

  // The active document window's engine; none without one.
  std::function<std::shared_ptr<WexoHatchEngine>()> active_engine;

  void save();
  void setDefinitionFromEngine(const nlohmann::json& dictionary);
  void applyToSelection();
  void defineFromSelection();
  void removeFromSelection();
  // `change` writes `value` into spacing, scale or angle of a definition.
  void updateDefinition(const std::function<void(WexoHatchDef&, double)>& change, double value);
  void setEditing(bool editing);
  void scheduleLiveApply();
  void reapplyIfHatchSelected();
  // After each refresh of the window's menu availability; none once the
  // window's controller is gone. The native engine answers at once, so the
  // sync has finished when this returns.
  void scheduleSync(const std::shared_ptr<WexoHatchEngine>& engine);
  void reset();

  bool inGesture() const { return in_gesture_; }
  bool liveApplyPending() const { return live_.active(); }

 private:
  void load();
  std::shared_ptr<WexoHatchEngine> engine() const;

  platform::UserDefaults& defaults_;
  platform::Timer live_;
  bool in_gesture_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
