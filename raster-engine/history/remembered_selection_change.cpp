/*
 * Swaps the held selection with the document's without cloning the mask, so unapply and apply must
 * alternate strictly to stay in step.
 */
#include "raster-engine/history/remembered_selection_change.h"

#include <utility>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

void RememberedSelectionChange::exchange(DivuzDocument& document) { std::swap(other_, document.last_selection); }

std::uint64_t RememberedSelectionChange::payload_bytes() const {
  return sizeof(RememberedSelectionChange) + (other_.mask ? other_.mask->byte_size() : 0);
}

}  // namespace photodoc
