#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"

#include <optional>

#include "platform/user_defaults.h"

namespace brenlow {

namespace {
constexpr const char* kSelectedKey = "bq.brushes.selected";
}

WexoDivuzBrushesStore& WexoDivuzBrushesStore::shared() {
  static WexoDivuzBrushesStore* store = new WexoDivuzBrushesStore(platform::UserDefaults::shared());
  return *store;
}

WexoDivuzBrushesStore::WexoDivuzBrushesStore(platform::UserDefaults& defaults) : defaults_(defaults) {
  selectedId = defaults_.get_string(kSelectedKey, "");
}

const WexoDivuzBrush* WexoDivuzBrushesStore::find(const std::string& id) const {
  for (const auto* list : {&builtInPresets, &customPresets})
    for (const WexoDivuzBrush& preset : *list)
      if (preset.id == id) return &preset;
  return nullptr;
}

void WexoDivuzBrushesStore::noteBrushEditedByHand() {
  if (applying_preset) return;
  const WexoDivuzBrush* selected = find(selectedId);
  if (!selected || !(selected->has_shape() || selected->has_tip())) return;
  selectedId.clear();
  defaults_.set(kSelectedKey, "");
  ++tick;
}

}  // namespace brenlow
