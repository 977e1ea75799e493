#pragma once

// The preset row at the top of a dialog: "Preset:", a pop-up of Custom, the
// built-in presets and the user's presets of the dialog's kind, and a gear
// menu (Save Preset..., Delete Preset, Set as Default, Reset to Default) with
// the Save Preset popover. It knows nothing of the dialog's parameters: it
// calls `capture` to read them and `apply` to set them. This is the bar's
// state and behaviour; WexoControlPresetBarWidget shows it. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoControlSize.h"
#include "Brenlow/models/dialogs/dialog_presets.h"
#include "platform/observer_list.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

enum class WexoPresetBarVariant { dark, system };

class WexoControlPresetBar {
 public:
  struct Config {
    // The dialog kind, part of the stored key.
    std::string control;
    // Applied by Reset to Default when no default can be read.
    WexoPresetValues factory;
    std::function<WexoPresetValues()> capture;
    std::function<void(const WexoPresetValues&)> apply;
    WexoPresetBarVariant variant = WexoPresetBarVariant::system;
    WexoControlSize controlSize = WexoControlSize::regular;
    // Fixed width of the "Preset:" label in the system look.
    std::optional<double> labelWidth;
    std::vector<WexoPresetEntry> builtIns;
  };

  // One row of the pop-up; a divider has an empty tag and title.
  struct Item {
    std::string title;
    std::string tag;
    bool divider = false;
  };

  struct GearSize {
    double width;
    double height;
  };

  // U+0000 keeps the special tags apart from every name a user can type.
  static const std::string& customTag();
  static const std::string& builtInPrefix();
  static std::string builtInTag(const std::string& name);

  // Loads the kind's names. The selection starts at Custom.
  WexoControlPresetBar(Config config, platform::UserDefaults& defaults);

  const Config& config() const { return config_; }
  const std::vector<std::string>& names() const { return names_; }
  const std::string& selection() const { return selection_; }
  std::vector<Item> items() const;

  // Choosing an item; choosing the selected one again applies nothing.
  void choose(const std::string& tag);

  bool deleteEnabled() const;
  void savePresetRequested();
  void deletePreset();
  void setAsDefault();
  void resetToDefault();

  // The Save Preset popover.
  bool showingSaveSheet() const { return showing_save_sheet_; }
  const std::string& draftName() const { return draft_name_; }
  void setDraftName(std::string name);
  bool canSave() const;
  void save();
  void cancelSave();

  // 26 × 16 at mini, 30 × 19 at small, else 34 × 22.
  static GearSize gearSize(WexoControlSize size);
  // Point size of the gear symbol: 11 at regular, else 9.
  static double gearSymbolPointSize(WexoControlSize size);

  std::uint64_t add_observer(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void remove_observer(std::uint64_t id) { observers_.remove(id); }

 private:
  void set_selection(std::string tag);
  void reload_names();

  Config config_;
  platform::UserDefaults& defaults_;
  std::vector<std::string> names_;
  std::string selection_;
  bool showing_save_sheet_ = false;
  std::string draft_name_;
  platform::ObserverList<> observers_;
};

}  // namespace brenlow
