#pragma once

// The Swatches palette's second list, built from plain widgets instead of
// the drawn list: its sections (a group's header, then its rows unless the
// group is collapsed), the texts of headers and rows, and what a drag that
// hovers or drops on them does. Rows, selection and clicks are the palette
// model's; the one state of its own is the swatch a drag hovers. A drop's
// move runs as a main-queue task, as the dropped text may arrive late.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/swatch_list_layout.h"

namespace brenlow {

class WexoSwatchesPaletteModel;

struct WexoSecondListSection {
  // None for the ungrouped swatches.
  std::optional<WexoSwatchRowItem> header;
  std::vector<WexoSwatchRowItem> rows;
};

class WexoSwatchesSecondList {
 public:
  explicit WexoSwatchesSecondList(WexoSwatchesPaletteModel& palette) : palette_(palette) {}
  ~WexoSwatchesSecondList() { *alive_ = false; }
  WexoSwatchesSecondList(const WexoSwatchesSecondList&) = delete;
  WexoSwatchesSecondList& operator=(const WexoSwatchesSecondList&) = delete;

  // The swatch a drag hovers.
  std::optional<std::string> dropTargetID;

  std::vector<WexoSecondListSection> sections() const;
  // Points: 16 for names and small chips, 28 for large chips.
  static double chipSize(std::int64_t mode);
  static std::string headerTooltip(bool collapsed);
  // Empty below one use.
  static std::string usageTooltip(std::int64_t count);

  // A row's or cell's "targeted" flag, bound to the hovered swatch: clearing
  // leaves another's hover alone.
  bool targeted(const std::string& id) const { return dropTargetID == id; }
  void setTargeted(const std::string& id, bool on);

  // Whether a drop is taken: none while the find text holds a query (even
  // with the find row hidden), nor one that carries no text.
  bool acceptsDrop(bool carriesText) const;
  // The hover ends; when taken, the dropped swatch moves before `target`
  // and joins its group.
  bool dropOnSwatch(const std::string& target, std::optional<std::string> dropped);
  // When taken, the dropped swatch moves into the group.
  bool dropOnHeader(const std::string& group, std::optional<std::string> dropped);

 private:
  WexoSwatchesPaletteModel& palette_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
