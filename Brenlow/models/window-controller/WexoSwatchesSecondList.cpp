/*
 * Groups the palette's flat list of rows into sections and turns accepted drops into moves on the
 * swatch model. A drop is judged at once but its move is queued, so a returned true means the drop
 * was taken, not that a swatch has moved. The queued task checks the alive token first, because
 * this object may be gone by the time it runs.
 */
#include "Brenlow/models/window-controller/WexoSwatchesSecondList.h"

#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "platform/main_queue.h"

namespace brenlow {

std::vector<WexoSecondListSection> WexoSwatchesSecondList::sections() const {
  std::vector<WexoSecondListSection> out;
  // Each header opens a section and rows join the latest one: a, b, header G, c gives {none: a, b}
  // and {G: c}. A header with no rows after it keeps an empty section.
  for (WexoSwatchRowItem& item : palette_.rowItems()) {
    if (item.isHeader) {
      out.push_back({std::move(item), {}});
      continue;
    }
    // The ungrouped swatches come first, under no header.
    if (out.empty()) out.push_back({std::nullopt, {}});
    out.back().rows.push_back(std::move(item));
  }
  return out;
}

double WexoSwatchesSecondList::chipSize(std::int64_t mode) { return mode == 2 ? 28 : 16; }

std::string WexoSwatchesSecondList::headerTooltip(bool collapsed) {
  return collapsed ? "Show the swatches of this group" : "Hide the swatches of this group";
}

std::string WexoSwatchesSecondList::usageTooltip(std::int64_t count) {
  if (count < 1) return {};
  return "Used by " + std::to_string(count) + " paint(s) in this document";
}

void WexoSwatchesSecondList::setTargeted(const std::string& id, bool on) {
  if (on) {
    dropTargetID = id;
  } else if (dropTargetID == id) {
    dropTargetID.reset();
  }
}

bool WexoSwatchesSecondList::acceptsDrop(bool carriesText) const {
  return palette_.reorderEnabled() && carriesText;
}

bool WexoSwatchesSecondList::dropOnSwatch(const std::string& target, std::optional<std::string> dropped) {
  dropTargetID.reset();
  // A drop without text is refused here, so `*dropped` below has a value.
  if (!acceptsDrop(dropped.has_value())) return false;
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive, target, id = std::move(*dropped)] {
    if (alive.expired()) return;
    // If `target` has left the list by now, moveSwatch puts the swatch at the end.
    palette_.vm().moveSwatch(id, target);
  });
  return true;
}

bool WexoSwatchesSecondList::dropOnHeader(const std::string& group, std::optional<std::string> dropped) {
  if (!acceptsDrop(dropped.has_value())) return false;
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive, group, id = std::move(*dropped)] {
    if (alive.expired()) return;
    palette_.vm().moveSwatches({id}, group);
  });
  return true;
}

}  // namespace brenlow
