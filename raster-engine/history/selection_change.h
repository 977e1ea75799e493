#pragma once

// Undo of a change to the document selection: the record holds the
// selection that is not in the document, and apply and unapply trade it.

#include <memory>
#include <optional>

#include "raster-engine/document/selection.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

class SelectionChange : public RasterChange {
 public:
  // Made before the selection changes: a copy of it (a mask whose copy
  // fails stays present but empty).
  static std::unique_ptr<SelectionChange> capture(const DivuzDocument& document);

  void apply(DivuzDocument& document) override { exchange(document); }
  void unapply(DivuzDocument& document) override { exchange(document); }
  std::uint64_t payload_bytes() const override;
  // The document over the old and new bounds (also when both are empty).
  void dirty_rects(DirtyList& out) const override;
  const char* kind() const override { return "Selection"; }
  bool changes_pixels() const override { return false; }

  IRect bounds;
  std::optional<Plane8> mask;
  bool hidden = false;
  IRect previous_bounds;  // the document's bounds before the latest exchange
  // Set for a Deselect: the selection Reselect gave back before it, traded
  // with the document's too.
  std::optional<Selection> remembered;

 private:
  void exchange(DivuzDocument& document);
};

}  // namespace photodoc
