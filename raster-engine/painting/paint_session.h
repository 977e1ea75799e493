#pragma once

// One raster brush tool's strokes into one paint target: the colour planes
// of a pixel layer, a layer mask or an alpha channel. The canvas opens a
// session at pointer-down, feeds it document positions, pressure and
// elapsed time, takes the changed rectangle after every event, and commits
// at mouse-up or cancels. Each committed stroke that painted is one History
// step named after the tool; a cancel puts back every pixel, and a grown
// layer or mask. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-engine/document/irect.h"
#include "raster-engine/painting/brush_spec.h"
#include "raster-engine/painting/paint_tool.h"

namespace photodoc {

class DivuzDocument;
class History;

enum class PaintTargetKind : std::uint8_t { layer = 0, layer_mask = 1, alpha_channel = 2 };
enum class EraserMode : std::uint8_t { block = 0, brush = 1, pencil = 2 };
enum class ToneRange : std::uint8_t { shadows = 0, midtones = 1, highlights = 2 };

// The clone stamp's and healing brush's source (document pixels) and, once
// anchored, the offset source minus stroke.
struct CloneSource {
  bool has_source = false;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool anchored = false;
  std::int32_t dx = 0;
  std::int32_t dy = 0;

  void set(std::int32_t px, std::int32_t py) { *this = CloneSource{true, px, py, false, 0, 0}; }
};

struct PaintOptions {
  PaintTool tool = PaintTool::paintbrush;
  BrushSpec brush;
  std::uint8_t strength = 255;  // opacity, pressure, exposure or flow
  BrushPaintMode mode = BrushPaintMode::normal;
  std::int32_t fade = 0;  // dabs
  bool fade_to_background = false;
  std::int32_t airbrush_rate = 10;  // dabs a second
  bool wet_edges = false;  // carried from the canvas; nothing reads it
  std::uint8_t foreground[4] = {0, 0, 0, 0};  // one byte a colour plane; later planes take the fourth
  std::uint8_t background[4] = {255, 255, 255, 255};
  bool erase_to_transparency = true;
  EraserMode eraser_mode = EraserMode::block;
  bool aligned = true;
  CloneSource clone_source;
  bool pressure = false;
  bool auto_erase = false;
  bool finger_painting = false;
  ToneRange tone_range = ToneRange::midtones;
  bool saturate = false;
  bool grow_to_canvas = true;
  std::int32_t last_x = -1;  // where the canvas's previous stroke ended
  std::int32_t last_y = -1;
  PaintTargetKind target = PaintTargetKind::layer;
  std::int32_t alpha_channel = -1;
  std::uint8_t channel_foreground = 0;  // grey painted into a mask or channel
  std::uint8_t channel_background = 255;
};

// Where a spot-healing stroke has passed, for the canvas overlay.
struct SpotCoverage {
  IRect rect;  // document pixels
  std::int32_t target_top = 0;
  std::int32_t target_left = 0;
};

class PaintSession {
 public:
  // The first failing check leaves the session not ready, with its sentence
  // in error() and in `error`.
  static std::unique_ptr<PaintSession> open(DivuzDocument& document, History& history, std::uint64_t layer_id,
                                            const PaintOptions& options, std::string* error = nullptr);
  ~PaintSession();
  PaintSession(const PaintSession&) = delete;
  PaintSession& operator=(const PaintSession&) = delete;

  bool ready() const;
  const std::string& error() const;
  bool is_active() const;
  PaintTool tool() const;

  // Points are document pixels; time is milliseconds since pointer-down;
  // pressure in (0, 1].
  bool begin_stroke(std::int32_t x, std::int32_t y, std::uint64_t time, bool shift, float pressure);
  bool stroke_to(std::int32_t x, std::int32_t y, std::uint64_t time, bool shift, float pressure);
  // The stroke's rectangle (document pixels); empty when nothing was painted.
  IRect commit();
  void cancel();
  // Changed since the previous take (document pixels).
  IRect take_dirty_rect();
  // False unless a spot-healing stroke is active and has coverage.
  bool spot_coverage(SpotCoverage& out) const;
  // Row r (target coordinates) of the spot coverage, target-width bytes;
  // null for a row the stroke has not reached.
  const std::uint8_t* spot_coverage_row(std::int32_t r) const;
  CloneSource clone_source() const;
  std::int32_t last_x() const;
  std::int32_t last_y() const;

  struct Impl;

 private:
  PaintSession();
  std::unique_ptr<Impl> impl_;
};

}  // namespace photodoc
