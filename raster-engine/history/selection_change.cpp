/*
 * Captures the document's selection, then swaps it with the live one on each unapply or apply, so
 * the two calls must alternate.
 */
#include "raster-engine/history/selection_change.h"

#include <utility>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

std::unique_ptr<SelectionChange> SelectionChange::capture(const DivuzDocument& document) {
  auto record = std::make_unique<SelectionChange>();
  const Selection& selection = document.selection;
  record->bounds = selection.bounds;
  record->hidden = selection.hidden;
  // Cloned so that later edits to the document's mask can't reach the record.
  if (selection.mask) record->mask = selection.mask->clone();
  record->previous_bounds = selection.bounds;
  return record;
}

void SelectionChange::exchange(DivuzDocument& document) {
  Selection& selection = document.selection;
  previous_bounds = selection.bounds;
  std::swap(bounds, selection.bounds);
  std::swap(mask, selection.mask);
  std::swap(hidden, selection.hidden);
  // Swaps the contents, so `remembered` stays set for the next exchange.
  if (remembered) std::swap(*remembered, document.last_selection);
}

// The result can change after an exchange, as the record then holds the other masks.
std::uint64_t SelectionChange::payload_bytes() const {
  return sizeof(SelectionChange) + (mask ? mask->byte_size() : 0) +
         (remembered && remembered->mask ? remembered->mask->byte_size() : 0);
}

void SelectionChange::dirty_rects(DirtyList& out) const { out.push_back({0, unite(bounds, previous_bounds)}); }

}  // namespace photodoc
