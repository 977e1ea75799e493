#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"

#include <optional>

#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/base64.h"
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

void WexoDivuzBrushesStore::applyRasterBrushPreset(const WexoDivuzBrush& preset, WexoToolOptionsModel& options) {
  applying_preset = true;
  options.set_brushDiameter(static_cast<double>(preset.diameter));
  options.set_brushHardness(static_cast<double>(preset.hardness));
  options.set_brushSpacing(static_cast<double>(preset.spacing));
  options.set_brushShapeId(preset.has_shape() ? preset.shapeId : 0);
  std::string bytes;
  if (preset.has_tip() && platform::base64_decode_strict(preset.tipBase64, &bytes)) {
    options.setBrushTip(preset.tipRows, preset.tipCols, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  } else {
    options.setBrushTip(0, 0, std::nullopt);
  }
  ++tick;
  applying_preset = false;
}

}  // namespace brenlow
