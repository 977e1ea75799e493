// The selected-object reader on any bytes: the engine's JSON text, read into
// the selection description and its derived values, and the paint box's own
// decoder on the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Brenlow/models/selection/SVGSelectedPanel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (std::optional<brenlow::SVGSelectedPanel> panel = brenlow::SVGSelectedPanel::from_json_text(text)) {
    volatile double sink = panel->selectionFrame().width + panel->strokeWidthValue();
    sink = sink + static_cast<double>(panel->fillHexString().size() + panel->strokeHexString().size());
    (void)panel->elementId();
    (void)sink;
  }
  (void)brenlow::WexoPaintBoxModel::decode(text);
  return 0;
}
