#pragma once

// The Color Table dialog's state and rules: the table being edited, the
// Table pop-up (built-in tables or "Custom"), the grid's pointer gesture (a
// click opens the entry editor, a drag across a run opens the range
// prompt), ramps between two colours, loaded tables and the validation
// sentence. Nothing reaches the document before OK, which hands the table
// to its opener. The dialog never closes its own window. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/dialogs/WexoColorTableModel.h"

namespace brenlow {

struct WexoColorTableRange {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  bool operator==(const WexoColorTableRange&) const = default;
};

class WexoColorTableDialog {
 public:
  static constexpr std::int64_t kColumns = 16;
  static constexpr double kCell = 22;
  static constexpr const char* kCustom = "Custom";

  struct Inputs {
    std::vector<std::uint8_t> initial;
    // Empty reads as "Custom".
    std::string initialPreset;
    std::vector<std::string> presetNames;
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)> presetBytes;
    std::function<void(const std::vector<std::uint8_t>&)> onApply;
    std::function<void()> onCancel;
    // Asks for a file's content; the completion may run before it returns, or never.
    std::function<void(std::function<void(const std::vector<std::uint8_t>&)>)> onLoad;
    std::function<void(const std::vector<std::uint8_t>&)> onSave;
  };

  explicit WexoColorTableDialog(Inputs inputs);
  // Load… and Save… given after creation, so that they can reach the dialog.
  void setFileRoads(decltype(Inputs::onLoad) onLoad, decltype(Inputs::onSave) onSave) {
    inputs_.onLoad = std::move(onLoad);
    inputs_.onSave = std::move(onSave);
  }
  // The opener's sentence for a file it could not read.
  void showValidation(const std::string& sentence) { validation_ = sentence; }

  const WexoColorTableModel& table() const { return table_; }
  const std::string& preset() const { return preset_; }
  // "Custom", then the built-in names.
  std::vector<std::string> presetMenuTitles() const;
  const std::optional<WexoColorTableRange>& rangePrompt() const { return rangePrompt_; }
  std::uint32_t rangeFrom() const { return rangeFrom_; }
  std::uint32_t rangeTo() const { return rangeTo_; }
  void setRangeFrom(std::uint32_t rgb) { rangeFrom_ = rgb; }
  void setRangeTo(std::uint32_t rgb) { rangeTo_ = rgb; }
  const std::optional<std::string>& validation() const { return validation_; }
  const std::optional<std::int64_t>& singleEntry() const { return singleEntry_; }
  const std::string& singleSeedHex() const { return singleSeedHex_; }
  bool singleOpen() const { return singleOpen_; }
  // "Color Table Entry 37".
  std::string entryEditorTitle() const;

  // The entry under a point of the grid; none outside it.
  static std::optional<std::int64_t> entryIndex(double x, double y);
  // The run being dragged, when start and end differ.
  std::optional<WexoColorTableRange> dragRun() const;
  // The grid's one gesture: every report from its first on, then its end.
  void gestureChanged(double startX, double startY, double x, double y);
  void gestureEnded(double startX, double startY, double x, double y);

  void openEntryEditor(std::int64_t index);
  // The picker's colour text, live and on OK.
  void entryColorChanged(const std::string& hex);
  void entryEditorOK(const std::string& hex);
  void cancelEntryEdit();
  // A click outside the popover: the colours chosen so far stay.
  void entryEditorClosed() { singleOpen_ = false; }
  void setEntry(std::int64_t index, const std::string& hex);

  void applyRange();
  void cancelRange() { rangePrompt_.reset(); }
  void presetChanged(const std::string& name);
  // The pop-up's choice: stored, then presetChanged.
  void choosePreset(const std::string& name);

  void load();
  void tableLoaded(const std::vector<std::uint8_t>& data);
  void save() const;
  void ok() const;
  void cancel() const;

 private:
  Inputs inputs_;
  WexoColorTableModel table_;
  std::string preset_;
  std::optional<std::int64_t> dragStart_;
  std::optional<std::int64_t> dragEnd_;
  std::optional<WexoColorTableRange> rangePrompt_;
  std::uint32_t rangeFrom_ = 0x000000;
  std::uint32_t rangeTo_ = 0xFFFFFF;
  std::optional<std::string> validation_;
  std::optional<std::int64_t> singleEntry_;
  std::string singleSeedHex_ = "#000000";
  std::string singleSeedPreset_;
  bool singleOpen_ = false;
};

}  // namespace brenlow
