#pragma once

// The Swatches palette's own state over one window's swatches model: the
// selection (a primary swatch, the selected set, the Shift anchor and the
// pin that keeps a multi-selection), the tint, the find text and the
// collapsed groups; the sections and rows the list shows; the rule by which
// the selection follows the document's paint; and what the list's gestures
// do. Library edits go through the swatches model. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/swatch-library/WexoSwatch.h"
#include "Brenlow/models/swatch-library/swatch_list_layout.h"
#include "Brenlow/models/window-controller/WexoNewSwatchDialogModel.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/models/window-state/window_state_records.h"

namespace brenlow {

struct WexoSwatchSection {
  std::optional<std::string> group;
  std::vector<WexoSwatch> swatches;
  // "g:" and the group, or "ungrouped".
  std::string id() const { return group ? "g:" + *group : std::string("ungrouped"); }
};

// The canonical form colours are compared by: "NONE", "#RRGGBB" for three
// or six hex digits with or without "#", else the trimmed text upper-cased.
std::string swatchHexKey(std::string_view text);
// Whether `text` contains `query`, both case-folded.
bool foldedContains(std::string_view text, std::string_view query);

// Where the New Swatch dialog's colour starts.
struct WexoNewSwatchSeed {
  std::string hex = "#000000";
  std::optional<WexoCMYKPercent> cmyk;
  bool operator==(const WexoNewSwatchSeed&) const = default;
};

class WexoSwatchesPaletteModel {
 public:
  explicit WexoSwatchesPaletteModel(WexoSwatchesVM& vm);
  ~WexoSwatchesPaletteModel();
  WexoSwatchesPaletteModel(const WexoSwatchesPaletteModel&) = delete;
  WexoSwatchesPaletteModel& operator=(const WexoSwatchesPaletteModel&) = delete;
  WexoSwatchesVM& vm() const { return vm_; }

  std::optional<std::string> selectedID;
  std::set<std::string> selectedIDs;
  bool multi_pinned = false;
  std::optional<std::string> anchorID;
  double tint = 100;
  bool showFind = false;
  std::string findText;
  std::set<std::string> collapsedGroups;

  std::optional<WexoSwatch> selectedSwatch() const;
  bool hasDeletableSelection() const { return deletableSelectionCount() > 0; }
  std::int64_t deletableSelectionCount() const;
  std::string deleteSelectionTitle() const;
  bool reorderEnabled() const;
  std::vector<WexoSwatch> filteredSwatches() const;
  std::vector<WexoSwatchSection> sections() const;
  std::vector<std::string> visibleSwatchIds() const;
  std::string tintHelpText() const;
  bool tintPickerEnabled() const;

  // ---- Rows ----
  std::vector<WexoSwatchRowItem> rowItems() const;
  static std::string swatchLabel(const WexoSwatch& display, double tint);

  // ---- Following the document's paint ----
  // `paintHex` is the active target's paint text; empty for none.
  void syncSelectionWithPaint(const std::string& paintHex);
  std::optional<std::string> swatchIdMatchingHex(std::string_view hex) const;
  bool swatchMatchesPaint(const WexoSwatch& swatch, const std::string& paintHex) const;
  std::optional<std::string> defaultBaseSwatchId() const;
  void selectSingle(const std::string& id);

  // ---- Gestures ----
  // The palette's tint picker chose `percent`: the primary swatch is applied
  // at it. A change the palette made itself (a reset to 100) applies nothing.
  void chooseTint(double percent, SVGPanelEnumColorType target);
  void clickSwatch(const std::string& id, bool shift, bool command, bool alt, SVGPanelEnumColorType target);
  void rangeSelect(const std::string& id);
  void rightPressSwatch(const std::string& id);
  // True when the swatch's options should open.
  bool doubleClickSwatch(const std::string& id);
  void selectAllVisible();
  void cancelSelection(const std::string& paintHex);
  void deleteSelectedSwatches();
  void toggleGroupCollapsed(const std::string& group);
  // The highlighted swatches plus `pressed`, into the group (none: out).
  void moveHighlightedToGroup(const std::string& pressed, std::optional<std::string> group);
  std::set<std::string> highlightedSwatchIds() const;

  // ---- Menu commands ----
  void duplicateSwatch(const WexoSwatch& swatch);
  // The new tint, made at the palette's tint and selected alone.
  std::optional<WexoSwatch> newTintSwatch(const WexoSwatch& base);
  // Reads a swatch exchange file (ASE or ACO) into the library as one step
  // and expands its group; the status message. Files over 64 MiB are not
  // read.
  std::string importSwatchFile(const std::filesystem::path& file);
  // The active paint's colour, with a library swatch's exact inks; black
  // when the paint is no plain colour (`paintIsDescribed`) or no colour.
  WexoNewSwatchSeed newSwatchSeed(const std::string& paintHex, bool paintIsDescribed) const;
  // Adds the dialog's swatch (one step) and selects it alone; none when its
  // tint base has gone meanwhile.
  std::optional<WexoSwatch> applyNewSwatchResult(const WexoNewSwatchResult& result);
  // Selects what an unused-swatch answer names; the status message.
  std::string applyUnusedResult(const WexoSwatchesVM::WexoUnusedResult& result);

 private:
  // What the rows need of each swatch that only a library change alters,
  // built on first use after one: the id index, the case-folded find texts
  // and the row as shown at full strength.
  struct LibraryIndex;
  struct IndexSection {
    std::optional<std::string> group;
    std::vector<std::size_t> at;  // positions in the library
  };
  const LibraryIndex& index() const;
  std::vector<std::size_t> filteredPositions() const;
  std::vector<IndexSection> indexSections() const;
  // Into the library; null when no swatch has the id. Read before the next
  // library change.
  const WexoSwatch* lookup(const std::string& id) const;
  std::optional<WexoSwatch> find(const std::string& id) const;
  const WexoSwatch* parentOf(const WexoSwatch& swatch) const;
  // A tint's colour from its parent, else the swatch as stored.
  WexoSwatch displaySwatch(const WexoSwatch& swatch) const;
  std::string matchColour(const WexoSwatch& swatch) const;
  std::set<std::string> effectiveSelection() const;
  // Resets the tint to 100 without applying it.
  void resetTint() { tint = 100; }

  WexoSwatchesVM& vm_;
  mutable std::unique_ptr<LibraryIndex> index_;
  std::uint64_t vm_observer_ = 0;
};

}  // namespace brenlow
