#pragma once

// The swatch library writes of a vector engine that its single-purpose
// swatch calls cannot make: a load's upkeep, which must leave an opened
// document unedited, and one operation's library, tombs, recolours and
// unlinks as the one undo step named after the operation. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "SkiaBridge/vector-facade/swatches.h"

namespace brenlow {

class WexoSkiaEngine;

class WexoSwatchWrites {
 public:
  explicit WexoSwatchWrites(WexoSkiaEngine& engine) : engine_(engine) {}

  // Stores the texts given and, when asked, links used colours, all outside
  // the history; the window is not marked edited. The swatches added.
  std::int32_t adopt(const std::optional<std::string>& library, const std::optional<std::string>& tombs,
                     bool link_used);
  // One step; the page follows when anything changed. False without a
  // master or a change.
  bool commit(const skiabridge::SwatchChange& change);

 private:
  WexoSkiaEngine& engine_;
};

}  // namespace brenlow
