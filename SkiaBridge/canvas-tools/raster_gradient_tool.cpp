/*
 * Turns a finished drag and the stored gradient settings into one gradient edit. commit constrains
 * and rounds the end points, reads the settings, and then chooses between four model calls: greys
 * for a channel or mask target, colours for a layer, each with a list of stops or with the
 * foreground and background pair. Stops that cannot be read count as absent, so the pair is used
 * instead.
 */
#include "SkiaBridge/canvas-tools/raster_gradient_tool.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "SkiaBridge/values/WexoDivuzHistogram.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/canvas-tools/raster_paint_target.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "platform/user_defaults.h"
#include "raster-engine/edits/channel_edits.h"
#include "raster-engine/layers/layer_moves.h"

namespace skiabridge {

namespace {

// "#" and exactly six hexadecimal digits.
std::optional<std::uint32_t> hex_colour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    // The character tests are undefined for negative values, which a plain char above 127 may
    // have. Each digit then shifts the value by four bits, so "#FF8000" gives 0xFF8000.
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isxdigit(c) == 0) return std::nullopt;
    rgb = rgb * 16 + static_cast<std::uint32_t>(std::isdigit(c) != 0 ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  return rgb;
}

}  // namespace

// Limits the value before rounding so that it fits 32 bits; NaN and the infinities become 0.
// Halves go away from zero: 2.5 gives 3 and −2.5 gives −3.
std::int32_t raster_whole_pixel(double v) {
  return static_cast<std::int32_t>(std::lround(std::isfinite(v) ? std::clamp(v, -1e9, 1e9) : 0.0));
}

std::optional<std::vector<RasterGradientStop>> raster_gradient_stops(std::string_view json) {
  if (json.empty()) return std::nullopt;
  // With exceptions off, malformed text yields a discarded value, which is not an array and so
  // fails the next test.
  const nlohmann::json list = nlohmann::json::parse(json, nullptr, false);
  if (!list.is_array()) return std::nullopt;
  std::vector<RasterGradientStop> stops;
  for (const nlohmann::json& element : list) {
    // One bad entry rejects the whole list rather than leaving a gradient with a missing colour.
    // Opacity is the exception: absent, not a number or NaN, it counts as 1.
    if (!element.is_object()) return std::nullopt;
    const auto offset = element.find("offset");
    const auto colour = element.find("color");
    if (offset == element.end() || !offset->is_number() || colour == element.end() || !colour->is_string())
      return std::nullopt;
    const std::optional<std::uint32_t> rgb = hex_colour(colour->get<std::string>());
    if (!rgb) return std::nullopt;
    double opacity = 1;
    const auto alpha = element.find("opacity");
    if (alpha != element.end() && alpha->is_number()) opacity = alpha->get<double>();
    if (std::isnan(opacity)) opacity = 1;
    const double at = offset->get<double>();
    // Offsets are limited to 0..1 but the stops keep the order of the list. An opacity of 0.5 is
    // 127.5 and rounds to an alpha of 128.
    stops.push_back({std::isnan(at) ? 0.0 : std::clamp(at, 0.0, 1.0), *rgb,
                     static_cast<std::uint8_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255))});
  }
  if (stops.size() < 2) return std::nullopt;
  return stops;
}

// The press point stays fixed and only the offset from it is adjusted, in unrounded document
// pixels; commit rounds afterwards, so the constraint works on the exact drag.
WexoPoint raster_constrained_end(const RasterGestureRecord& record, std::uint64_t flags) {
  double dx = record.rtCurX - record.rtDownX;
  double dy = record.rtCurY - record.rtDownY;
  photodoc::constrain_45(&dx, &dy, (flags & kRasterShift) != 0);
  return {record.rtDownX + dx, record.rtDownY + dy};
}

void RasterGradientTool::commit(const RasterGestureRecord& record, std::uint64_t flags) {
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  if (!model || canvas_.rasterDocument() == nullptr) {
    canvas_.rasterBeep();
    return;
  }
  const platform::UserDefaults& settings = platform::UserDefaults::shared();
  const WexoPoint end = raster_constrained_end(record, flags);
  const std::int32_t x0 = raster_whole_pixel(record.rtDownX), y0 = raster_whole_pixel(record.rtDownY);
  const std::int32_t x1 = raster_whole_pixel(end.x), y1 = raster_whole_pixel(end.y);
  const bool radial = settings.get_string("bq.tool.gradient.type", "linear") == "radial";
  const std::uint8_t opacity = raster_opacity_of_percent(settings.get_double("bq.tool.gradient.opacity", 100));
  const bool dither = settings.get_bool("bq.tool.gradient.dither", true);
  const bool reverse = settings.get_bool("bq.tool.gradient.reverse", false);
  const double midpointSetting = settings.get_double("bq.tool.gradient.midpoint", 50);
  // Converting NaN or a huge double to an integer is undefined, hence the fallback to 50 and the
  // wide limits. The fraction is dropped, so 49.9 becomes 49.
  const auto midpoint = static_cast<std::int32_t>(std::isfinite(midpointSetting) ? std::clamp(midpointSetting, -1e6, 1e6) : 50);
  const bool transparency = settings.get_bool("bq.tool.gradient.transparency", true);
  std::optional<std::vector<RasterGradientStop>> stops;
  if (settings.get_string("bq.tool.gradient.source", "fgbg") == "palette")
    stops = raster_gradient_stops(settings.get_string("bq.tool.gradient.stops", ""));
  const std::uint32_t foreground = canvas_.rasterForegroundRGB();
  const std::uint32_t background = canvas_.rasterBackgroundRGB();
  std::string error;
  bool ok = false;
  if (model->channelsAndMasks().activePaintTarget() != 0) {
    if (stops) {
      std::vector<WexoGreyStop> grey;
      // A channel or mask holds a single value per pixel, so each colour is reduced to its luma
      // while offset and alpha carry over. The transparency setting is passed with stops, here and
      // for layers, but not with the two-colour calls.
      for (const RasterGradientStop& s : *stops) grey.push_back({s.offset, photodoc::luma_u8(s.rgb), s.alpha});
      ok = model->channelsAndMasks().gradientOnActiveChannel(x0, y0, x1, y1, radial, grey, opacity, dither, reverse,
                                                             midpoint, transparency, &error);
    } else {
      ok = model->channelsAndMasks().gradientOnActiveChannel(x0, y0, x1, y1, radial, photodoc::luma_u8(foreground),
                                                             photodoc::luma_u8(background), opacity, dither, reverse,
                                                             midpoint, &error);
    }
  } else {
    const std::uint64_t layer = raster_paint_target(canvas_, "bqgradient");
    // Zero means there is no layer to paint on; the method ends here without a report of its own.
    if (layer == 0) return;
    const std::uint8_t mode = raster_fill_mode(settings.get_string("bq.tool.gradient.mode", "normal"));
    if (stops) {
      std::vector<WexoColourStop> colour;
      for (const RasterGradientStop& s : *stops) {
        WexoColourStop stop{s.offset, {0, 0, 0, 0}, s.alpha};
        const std::vector<std::uint8_t> bytes = model->geometry().planeColorFromRGB(s.rgb);
        // Copies at most four bytes into a colour that starts as zeros, so a colour with fewer
        // components leaves the rest at 0 and a longer one cannot overrun the array.
        std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 4), stop.colour);
        colour.push_back(stop);
      }
      ok = model->fillStroke().gradientLayerStops(layer, x0, y0, x1, y1, radial, colour, opacity, mode, dither,
                                                  reverse, midpoint, transparency, &error);
    } else {
      ok = model->fillStroke().gradientLayer(layer, x0, y0, x1, y1, radial, foreground, background, opacity, mode,
                                             dither, reverse, midpoint, &error);
    }
  }
  if (!ok) canvas_.rasterReportFailure("Gradient", error);
}

}  // namespace skiabridge
