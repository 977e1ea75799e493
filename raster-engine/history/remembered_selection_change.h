#pragma once

// Undo of a whole-image step's move of the selection remembered for
// Reselect: the record holds the remembered selection that is not in the
// document, and apply and unapply trade it. Made after the step moved it,
// so it first holds the one from before.

#include <memory>

#include "raster-engine/document/selection.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

class RememberedSelectionChange : public RasterChange {
 public:
  explicit RememberedSelectionChange(Selection other) : other_(std::move(other)) {}

  void apply(DivuzDocument& document) override { exchange(document); }
  void unapply(DivuzDocument& document) override { exchange(document); }
  std::uint64_t payload_bytes() const override;
  const char* kind() const override { return "RememberedSelection"; }
  bool changes_pixels() const override { return false; }

 private:
  void exchange(DivuzDocument& document);

  Selection other_;
};

}  // namespace photodoc
