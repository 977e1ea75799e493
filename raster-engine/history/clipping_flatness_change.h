/*
 * Stores the flatness from both sides of an edit and assigns one or the other, so the result does
 * not depend on the value the document holds at the time.
 */
#pragma once

// Undo of the document's clipping path flatness (device pixels, at least 0).

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

class ClippingFlatnessChange : public RasterChange {
 public:
  ClippingFlatnessChange(double before, double after) : before_(before), after_(after) {}

  void apply(DivuzDocument& document) override { document.clipping_flatness = after_; }
  void unapply(DivuzDocument& document) override { document.clipping_flatness = before_; }
  // Two doubles and no heap storage, so the object's own size is the whole cost.
  std::uint64_t payload_bytes() const override { return sizeof(*this); }
  const char* kind() const override { return "ClippingFlatness"; }
  bool changes_pixels() const override { return false; }
  bool properties_only() const override { return true; }

 private:
  double before_;
  double after_;
};

}  // namespace photodoc
