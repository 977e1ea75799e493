/*
 * Assigns copies of the stored profile and name, so the record keeps its own for the next undo or
 * redo.
 */
#include "raster-engine/history/icc_profile_change.h"

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

void IccProfileChange::apply(DivuzDocument& document) {
  document.icc_profile = new_bytes;
  document.icc_name = new_name;
}

void IccProfileChange::unapply(DivuzDocument& document) {
  document.icc_profile = old_bytes;
  document.icc_name = old_name;
}

// Counts the contents of both sides, not spare capacity.
std::uint64_t IccProfileChange::payload_bytes() const {
  return sizeof(IccProfileChange) + old_bytes.size() + new_bytes.size() + old_name.size() + new_name.size();
}

}  // namespace photodoc
