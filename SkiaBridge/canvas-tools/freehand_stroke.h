#pragma once

// A freehand stroke being drawn: the pointer's world points with their
// times, recorded from a press on an editable scene until the release. The
// pencils record their strokes with it.

#include <vector>

#include "SkiaBridge/canvas-tools/tool_roles.h"
#include "SkiaBridge/values/WexoPoint.h"

namespace skiabridge {

class FreehandStroke {
 public:
  // The press starts a stroke at its point; false (nothing recorded) when
  // the canvas shows no editable scene.
  bool begin(const ToolRoles& canvas, WexoPoint world);
  // A drag adds its point while the stroke records.
  void extend(const ToolRoles& canvas, WexoPoint world);
  // Stops recording and forgets the points; true when they drew a line.
  bool cancel();
  // The release: recording stops, the points stay.
  void stop() { recording_ = false; }
  void clear();

  bool recording() const { return recording_; }
  std::vector<WexoPoint>& points() { return points_; }
  const std::vector<WexoPoint>& points() const { return points_; }
  // Seconds on the canvas's monotonic clock, one per point.
  std::vector<double>& times() { return times_; }

 private:
  void record(const ToolRoles& canvas, WexoPoint world);

  bool recording_ = false;
  std::vector<WexoPoint> points_;
  std::vector<double> times_;
};

}  // namespace skiabridge
