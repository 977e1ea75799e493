#pragma once

// One stroke of a brush-type raster tool: the options read from the tool
// settings at the press, the paint session fed with every drag, the painted
// rectangle handed to the canvas after each event, and the commit (one
// history step named after the tool) or the cancel at the end.

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "platform/timer.h"
#include "raster-engine/painting/paint_session.h"

namespace platform {
class UserDefaults;
}

namespace skiabridge {

// The engine's tool for a raster tool id; false for an id that is no brush.
bool raster_paint_tool_for(std::string_view toolId, photodoc::PaintTool* tool);
// The options a stroke of `toolId` paints with, from the tool settings.
photodoc::PaintOptions raster_paint_options(std::string_view toolId, const platform::UserDefaults& settings);
// The airbrush's tick for "bq.tool.airbrush.rate": 1 / clamp(rate, 1, 100)
// seconds.
std::chrono::milliseconds raster_airbrush_interval(double rate);

class RasterPaintStroke {
 public:
  explicit RasterPaintStroke(RasterToolCanvas& canvas) : canvas_(canvas) {}
  RasterPaintStroke(const RasterPaintStroke&) = delete;
  RasterPaintStroke& operator=(const RasterPaintStroke&) = delete;

  // Opens a session and paints the first dab; false when nothing opened
  // (the failure is reported). The clone stamp and the healing brush with
  // Option set their source at the pressed pixel instead and paint nothing.
  bool begin(std::string_view toolId, const RasterPointer& event);
  void strokeTo(const RasterPointer& event);
  // Commits (one step) or cancels the stroke; nothing without one.
  void finish(bool commit);
  bool active() const { return session_ != nullptr; }
  float lastPressure() const { return pressure_; }
  const photodoc::CloneSource& cloneSource() const { return clone_; }
  // Where a spot-healing stroke has passed, shaded in dark grey over the
  // frame; `camera` maps document to device pixels. Nothing for other tools.
  void drawCoverage(cairo_t* cr, const cairo_matrix_t& camera) const;

 private:
  void flush();
  // The airbrush goes on spraying where the pointer rests.
  void airbrushTick();

  RasterToolCanvas& canvas_;
  std::unique_ptr<photodoc::PaintSession> session_;
  std::uint64_t t0_ = 0;
  float pressure_ = 1.0F;
  std::int32_t curX_ = 0;
  std::int32_t curY_ = 0;
  platform::Timer airTimer_;
  // Kept between strokes and tools: the clone source with its alignment,
  // and the last point, from which a Shift-press draws on.
  photodoc::CloneSource clone_;
  std::int32_t lastX_ = -1;
  std::int32_t lastY_ = -1;
};

}  // namespace skiabridge
