// The Gradient palette's Apply on a raster document: one ramp across the
// targeted channel plane or the active pixel layer.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/set_error.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

namespace {

// Clamped before the cast, because converting a double outside the int32 range is undefined.
// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t paletteGradientPoint(double v) {
  return static_cast<std::int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

}  // namespace

bool ChannelsAndMasks::applyPaletteGradientStops(const nlohmann::json& stops, bool radial, double angle,
                                                 std::int64_t opacity, bool dither, bool reverse,
                                                 std::int64_t midpoint, bool transparency, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  std::vector<WexoGreyStop> grey;
  std::vector<WexoColourStop> colour;
  // One list of stops yields two ramps: the grey one is used for a channel plane, the colour one
  // for a pixel layer.
  if (!parseGradientStops(stops, &grey, &colour)) return platform::refuse(error, "That gradient has no usable ramp.");
  photodoc::DivuzDocument& doc = *session_.divuzDocument();

  photodoc::IRect area;
  photodoc::EditTarget ref = 0;
  std::uint64_t layerId = 0;
  // A channel plane wins over the layer and brings its own area; only without one must the active
  // layer be an unlocked pixel layer.
  const photodoc::Plane8* plane = activeChannelPlane(&ref, &area, &layerId);
  if (!plane) {
    photodoc::Layer* layer = session_.activeLayer();
    if (!layer || !layer->is_pixel()) {
      return platform::refuse(error, "Select a pixel layer, a layer mask or a channel first.");
    }
    if (layer->locked) return platform::refuse(error, "That layer is locked.");
    area = static_cast<const photodoc::PixelLayer*>(layer)->bounds;
    layerId = layer->id;
  }
  const photodoc::IRect sel = doc.selection_bounds();
  // Without a selection the whole target is used; otherwise the ramp spans just the overlap, which
  // may turn out empty.
  if (!sel.empty()) {
    area = {std::max(area.top, sel.top), std::max(area.left, sel.left), std::min(area.bottom, sel.bottom),
            std::min(area.right, sel.right)};
  }
  if (area.empty()) return platform::refuse(error, "The selection does not touch the target.");

  const double cx = (area.left + area.right) / 2.0, cy = (area.top + area.bottom) / 2.0;
  const double theta = (std::isfinite(angle) ? angle : 0.0) * M_PI / 180;
  // Half the area's extent along the angle. For 200 x 100 it is 100 at 0 degrees and 50 at 90
  // degrees.
  const double half = (std::fabs(std::cos(theta)) * area.width() + std::fabs(std::sin(theta)) * area.height()) / 2;
  const std::int32_t x1 = paletteGradientPoint(cx + std::cos(theta) * half);
  // Rows count downwards, so sin is subtracted: at 90 degrees that area, placed at the origin,
  // runs from y 100 up to y 0.
  const std::int32_t y1 = paletteGradientPoint(cy - std::sin(theta) * half);
  // A radial ramp starts at the centre, which makes `half` its radius.
  const std::int32_t x0 = radial ? paletteGradientPoint(cx) : paletteGradientPoint(cx - std::cos(theta) * half);
  const std::int32_t y0 = radial ? paletteGradientPoint(cy) : paletteGradientPoint(cy + std::sin(theta) * half);
  // Limited before the narrowing to 8 bits below, where 300 would otherwise wrap to 44.
  const std::int64_t alpha = std::clamp<std::int64_t>(opacity, 0, 255);
  if (plane) {
    return gradientOnActiveChannel(x0, y0, x1, y1, radial, grey, alpha, dither, reverse, midpoint, transparency,
                                   error);
  }
  return session_.fillStroke().gradientLayerStops(layerId, x0, y0, x1, y1, radial, colour,
                                                  static_cast<std::uint8_t>(alpha), 0, dither, reverse,
                                                  static_cast<std::int32_t>(std::clamp<std::int64_t>(midpoint, 1, 99)),
                                                  transparency, error);
}

}  // namespace skiabridge
