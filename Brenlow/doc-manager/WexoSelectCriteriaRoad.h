#pragma once

// Edit ▸ Select ▸ of a vector window: the Same … rows, Masks, Stray Points,
// Inverse and Again, run by the canvas. The Same rows need a selection, or
// a path whose points are edited, to compare with. The road remembers the
// last criterion that selected something, for Again. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;

class WexoSelectCriteriaRoad {
 public:
  static WexoMenuRowCommands menuCommands();

  explicit WexoSelectCriteriaRoad(WexoWindowSession& manager) : manager_(manager) {}
  WexoSelectCriteriaRoad(const WexoSelectCriteriaRoad&) = delete;
  WexoSelectCriteriaRoad& operator=(const WexoSelectCriteriaRoad&) = delete;

  bool applies() const;
  bool canSelect(std::string_view criterion) const;
  // Runs `criterion` ("again": the last one that selected); false when the
  // canvas found no reference object (logged) or there was nothing to run.
  bool select(std::string_view criterion);

  bool againAvailable() const { return again_available_ && last_kind_.has_value(); }
  const std::optional<std::string>& lastKind() const { return last_kind_; }

 private:
  WexoWindowSession& manager_;
  bool again_available_ = false;
  std::optional<std::string> last_kind_;
};

}  // namespace brenlow
