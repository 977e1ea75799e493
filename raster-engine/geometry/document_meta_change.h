#pragma once

// Undo of a document's resolution and ruler guides, recorded by every
// whole-document geometry step beside its pixel snapshot.

#include <cstdint>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc::geometry_ops {

class DocumentMetaChange : public RasterChange {
 public:
  DocumentMetaChange(double old_dpi, std::vector<Guide> old_guides, double new_dpi, std::vector<Guide> new_guides);

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override;
  const char* kind() const override { return "DocumentMeta"; }

  double old_dpi = 72;
  std::vector<Guide> old_guides;
  double new_dpi = 72;
  std::vector<Guide> new_guides;
};

}  // namespace photodoc::geometry_ops
