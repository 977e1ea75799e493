#pragma once

// The accessibility identifier, label and value a control carries.

#include <optional>
#include <string>

namespace brenlow {

struct WexoA11yTag {
  std::string id;
  std::string label;
  std::string value;

  // What the control gets: nothing when id and label are both empty (the
  // control keeps its own); otherwise the label falls back to the id.
  std::optional<WexoA11yTag> applied() const {
    if (id.empty() && label.empty()) return std::nullopt;
    return WexoA11yTag{id, label.empty() ? id : label, value};
  }
};

}  // namespace brenlow
