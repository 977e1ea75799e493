/*
 * Picks the layer a tool may work on and turns tool settings into engine numbers: a percentage
 * into a byte and a blend name into its code.
 */
#include "SkiaBridge/canvas-tools/raster_paint_target.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "raster-engine/document/divuz_document.h"

namespace skiabridge {

std::uint64_t raster_paint_target(RasterToolCanvas& canvas, std::string_view toolId) {
  const std::shared_ptr<RasterSession> model = canvas.rasterModel();
  photodoc::DivuzDocument* document = canvas.rasterDocument();
  const bool line = toolId == "bqline";
  const photodoc::Layer* layer =
      model && document != nullptr ? document->layers.find(document->active_layer) : nullptr;
  const bool fits = layer != nullptr && !layer->locked &&
                    (layer->is_pixel() || (model->channelsAndMasks().activePaintTarget() != 0 && !line));
  // A fitting layer implies a session, so the Quick Mask test can use the model without its own
  // null check.
  if (!fits || (line && model->quickMaskActive())) {
    canvas.rasterBeep();
    return 0;
  }
  return layer->id;
}

std::uint8_t raster_opacity_of_percent(double percent) {
  // NaN passes through clamp and has no dependable rounding, so it counts as 100; 50 gives 127.5,
  // rounded to 128.
  if (std::isnan(percent)) percent = 100;
  return static_cast<std::uint8_t>(std::lround(std::clamp(percent, 0.0, 100.0) * 255 / 100));
}

std::uint8_t raster_fill_mode(std::string_view name) {
  // The position is the returned code, so the order is fixed.
  constexpr std::array<std::string_view, 6> kModes = {"normal", "darken", "lighten", "color", "multiply", "screen"};
  const auto at = std::find(kModes.begin(), kModes.end(), name);
  return at == kModes.end() ? 0 : static_cast<std::uint8_t>(at - kModes.begin());
}

}  // namespace skiabridge
