#pragma once

// The Actions palette's model: its selection of a set, action or step, and
// the palette's commands on the actions store (new, rename, options,
// duplicate, delete, record, insert stop, clear, save and load). The
// commands that need names, answers or files ask through Hooks (the
// palette's dialogs, alerts and file panels); each OK handler reads the
// selection when it runs, not when its dialog opened. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/observable/WexoObservableObject.h"
#include "platform/notification_center.h"

namespace brenlow {

class WexoActionsPlayer;

// What the action options dialog shows and hands back.
struct WexoActionOptions {
  std::string name;
  std::int64_t setIndex = 0;
  std::int64_t fkey = 0;
  bool shift = false;
  bool command = false;
  std::int64_t color = 0;
};

struct WexoActionOptionsRequest {
  std::string title;
  std::string okTitle;
  std::vector<std::string> setNames;
  WexoActionOptions initial;
};

class WexoActionsPaletteVM : public WexoObservableObject {
 public:
  struct Hooks {
    // The name dialog (window title, initial text); OK hands the trimmed name.
    std::function<void(const std::string& title, const std::string& initial, std::function<void(std::string)> ok)>
        nameDialog;
    std::function<void(const WexoActionOptionsRequest&, std::function<void(WexoActionOptions)> ok)> optionsDialog;
    // The Insert Stop dialog; OK hands the message as typed and the continue choice.
    std::function<void(const std::string& title, std::function<void(std::string, bool)> ok)> insertStopDialog;
    // An application-modal alert; true when its first button was chosen.
    std::function<bool(const std::string& message, const std::string& informative, const std::string& first,
                       const std::string& second)>
        alert;
    std::function<std::optional<std::filesystem::path>(const std::string& title, const std::string& proposedName)>
        savePanel;
    std::function<std::optional<std::filesystem::path>(const std::string& title)> openPanel;
    std::function<void(const std::string& message)> reportError;
  };

  static WexoActionsPaletteVM& shared();
  explicit WexoActionsPaletteVM(WexoActionsStore& store = WexoActionsStore::shared(),
                                WexoActionsPlayer* player = nullptr);

  void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  WexoActionsStore& store() const { return store_; }

  std::uint64_t tick() const { return tick_(); }
  std::int64_t selSet() const { return selSet_(); }
  std::int64_t selAction() const { return selAction_(); }
  std::int64_t selStep() const { return selStep_(); }
  bool hasSetSelected() const { return selSet_() >= 0; }
  bool hasActionSelected() const { return selSet_() >= 0 && selAction_() >= 0; }

  std::optional<WexoActionsActionInfo> selectedActionInfo() const;
  // The list reported a new selection.
  void syncSelection(std::int64_t set, std::int64_t action, std::int64_t step);
  // A command's selection; the palette's list shows it at its next refresh.
  void select(std::int64_t set, std::int64_t action, std::int64_t step);

  void newSet();
  void renameSet();
  void newAction();
  void actionOptions();
  void duplicateSelection();
  void deleteSelection();
  void toggleRecording();
  void insertStop();
  void clearAll();
  void saveSelectedSet();
  void loadActions(bool replace);
  // Stop recording, and playing between steps.
  void stop();
  void playSelection();

 private:
  WexoActionsPlayer& player() const;

  WexoActionsStore& store_;
  WexoActionsPlayer* player_;
  Hooks hooks_;
  WexoPublished<std::uint64_t> tick_{*this, 0};
  WexoPublished<std::int64_t> selSet_{*this, -1};
  WexoPublished<std::int64_t> selAction_{*this, -1};
  WexoPublished<std::int64_t> selStep_{*this, -1};
  platform::ObserverToken observer_;
};

// An item of the main menu owns function key `fkey` (1 to 12) with exactly
// these modifiers (Shift, Control, Option and Command bits; others ignored).
bool mainMenuUsesFunctionKey(int fkey, unsigned modifiers);

// A key press of function key `fkey` (1 for F1, any number) with modifier
// bits: true when it started an action and is consumed. Control or Alt,
// keys past F12, a playing action, no bound action, or a menu owning the
// chord leave it to the rest of the application.
bool handleActionShortcut(int fkey, unsigned modifiers, WexoActionsStore& store, WexoActionsPlayer& player,
                          const std::function<bool(int, unsigned)>& menuUsesKey = mainMenuUsesFunctionKey);

}  // namespace brenlow
