#pragma once

// The ports of selected area-text frames and thread loading: an in port at
// a frame's top left, and at its bottom right an out port (the story goes on
// in another frame) or a red overflow square (the text does not fit and the
// frame leads nowhere). A click on the square arms thread loading: the next
// click on another frame threads the story into it, a click or drag
// elsewhere makes a new frame threaded from the source. The selection tools
// own one, and the Type tools one that only draws; it lives as long as the
// tool. Main thread only.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/tool_roles.h"

namespace skiabridge {


struct WexoAreaPort {
  std::uint64_t nodeId = 0;
  bool hasPrev = false;
  bool hasNext = false;
  bool overflow = false;
  bool operator==(const WexoAreaPort&) const = default;
};

class AreaThreadPorts {
 public:
  explicit AreaThreadPorts(ToolRoles canvas) : canvas_(canvas) {}

  // The selected frames that need chrome, worked out again only when the
  // selection or the scene's history moved.
  const std::vector<WexoAreaPort>& ports();
  // The overflow square of an unthreaded selected frame within 7 view
  // points of the view point; 0 when none.
  std::uint64_t outPortHitAtView(WexoPoint view);
  // The area frame under a world point, the topmost; 0 when none.
  std::uint64_t areaBoxAtWorld(WexoPoint world) const;

  // A press of a selection tool: taken when it arms thread loading (on an
  // overflow square) or when loading is armed.
  bool pointerDown(const ToolPointer& pointer);
  void pointerDragged(const ToolPointer& pointer);
  void pointerUp(const ToolPointer& pointer);
  bool armed() const { return from_ != 0 || dragging_; }
  bool dragging() const { return dragging_; }
  void exit();

  // Ports and squares of the selected frames but `editing` (the text being
  // edited, which shows its own), and the new frame's box while it is
  // dragged; device pixels.
  void draw(cairo_t* cr, const cairo_matrix_t& camera, std::uint64_t editing = 0);

 private:
  void commitNewBox(WexoPoint a, WexoPoint b);
  void threaded();

  ToolRoles canvas_;
  std::vector<WexoAreaPort> ports_;
  std::vector<std::uint64_t> portsFor_;
  std::int64_t portsAt_ = -1;
  std::size_t portsSteps_ = 0;
  bool portsValid_ = false;
  std::uint64_t from_ = 0;
  bool dragging_ = false;
  bool moved_ = false;
  WexoPoint start_, current_, downView_;
};

// The two glyphs, `s` device pixels wide, centred on (x, y); `unit` is one
// view point in device pixels.
void draw_area_overflow_square(cairo_t* cr, double x, double y, double s, double unit);
void draw_area_link_port(cairo_t* cr, double x, double y, double s, double unit, bool arrow);

}  // namespace skiabridge
