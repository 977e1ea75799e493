#pragma once

// Frame commands of the one selected area text on the master: whether Fit
// Frame to Content and Fit Headline apply, running them, and reading and
// setting the Area Type Options as a dictionary ("width", "height",
// "inset", "insetTop", "insetRight", "insetBottom", "insetLeft", "vAlign",
// "firstBaseline", "firstBaselineMin"). Each call works through an editor
// of its own, so every change is one undo step. Main thread only.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "SkiaBridge/canvas-tools/tool_roles.h"

namespace skiabridge {


class AreaTextFits {
 public:
  explicit AreaTextFits(ToolRoles canvas) : canvas_(canvas) {}

  // The only selected node when it is a text with "data-wexo-area"; 0
  // otherwise.
  std::uint64_t soleFittableAreaText() const;
  bool canFitAreaTextToContent() const;
  bool fitAreaTextToContent();
  bool canFitHeadline() const;
  bool fitHeadline();
  // Null without a sole area text.
  nlohmann::json areaTypeOptions() const;
  // Keys of the wrong kind are ignored; false when nothing changed.
  bool setAreaTypeOptions(const nlohmann::json& options);

 private:
  ToolRoles canvas_;
};

}  // namespace skiabridge
