#include "Brenlow/models/text/WexoTypeTextTarget.h"

namespace brenlow {

nlohmann::json typeToolNewTextAttributes() {
  // The point text the Type tool starts with.
  return {{"family", "Helvetica"}, {"size", 24}, {"fill", "#000000"}, {"align", "l"}, {"leading", "auto"},
          {"leadingComputed", 28.8}};
}

}  // namespace brenlow
