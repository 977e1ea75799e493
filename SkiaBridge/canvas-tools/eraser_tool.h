#pragma once

// The eraser and the spray: the brush ring follows the pointer while it
// hovers the canvas and goes when the pointer leaves; the cursor shows it
// when it is between 3 and 124 view points across, else the canvas draws
// it. Switching between the two keeps the ring where it is. A drag over an
// editable scene records a stroke, handed to the canvas when the button
// comes up. The eraser records the pointer's path (two points or more); the
// spray records the pointer's place 18 times a second while the button is
// down, so holding still builds up paint (one point is enough).

#include <string_view>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "platform/timer.h"

namespace skiabridge {

class EraserTool : public CanvasTool {
 public:
  explicit EraserTool(ToolRoles canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  void hover(const ToolPointer& pointer) override;
  void pointerExited() override;
  bool cancel() override;
  bool carriesOverTo(std::string_view tool) const override { return tool == "eraser" || tool == "spray"; }
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  std::string_view cursor() const override;

  bool ringShown() const { return ringShown_; }
  // View points.
  WexoPoint ringCentre() const { return ringView_; }
  // World units, the default for an unusable width.
  double diameter() const;
  // The ring a cursor shows, view points; 0 when the canvas draws it.
  double ringCursorPoints() const;
  // The stroke recorded so far.
  const std::vector<WexoPoint>& stroke() const { return stroke_; }
  bool emitting() const { return emitter_.active(); }

  // The spray's emitter: one point each 1/18 s.
  static constexpr double kSprayRate = 18;

 private:
  bool spraying() const;
  void emit();
  void drawSprayDots(cairo_t* cr, const cairo_matrix_t& camera) const;
  void drawEraserSwath(cairo_t* cr, const cairo_matrix_t& camera) const;

  WexoPoint ringView_;
  // World points of the stroke in progress; empty between strokes.
  std::vector<WexoPoint> stroke_;
  // Where the spray emits: the last pointer of its stroke.
  WexoPoint sprayAt_;
  bool stroking_ = false;
  bool ringShown_ = false;
  platform::Timer emitter_;
  mutable std::string cursorName_;
};

}  // namespace skiabridge
