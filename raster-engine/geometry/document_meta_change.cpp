/*
 * Switches a document's resolution and guides between two complete stored copies, so undo and redo
 * can alternate without recomputing anything.
 */
#include "raster-engine/geometry/document_meta_change.h"

#include <utility>

namespace photodoc::geometry_ops {

DocumentMetaChange::DocumentMetaChange(double old_dpi, std::vector<Guide> old_guides, double new_dpi,
                                       std::vector<Guide> new_guides)
    : old_dpi(old_dpi), old_guides(std::move(old_guides)), new_dpi(new_dpi), new_guides(std::move(new_guides)) {}

void DocumentMetaChange::apply(DivuzDocument& document) {
  document.dpi = new_dpi;
  document.guides = new_guides;
}

void DocumentMetaChange::unapply(DivuzDocument& document) {
  document.dpi = old_dpi;
  document.guides = old_guides;
}

std::uint64_t DocumentMetaChange::payload_bytes() const {
  // Grows with both guide lists: three old and three new guides give 72 + 16 × 6 = 168.
  return 72 + 16 * static_cast<std::uint64_t>(old_guides.size() + new_guides.size());
}

}  // namespace photodoc::geometry_ops
