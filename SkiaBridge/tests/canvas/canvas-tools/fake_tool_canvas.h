/*
 * Stands in for the whole canvas when a tool is tested without a view. Questions from the tool are
 * answered from public fields that a test sets beforehand, such as the zoom, the current tool and
 * the widths. Requests from the tool carry nothing out: they are appended to lists or added to
 * counters, which the test reads afterwards. The lists grow for the life of the object, so a test
 * that needs a clean record makes a new canvas.
 */
#pragma once

// A canvas playing every role, for driving tools on their own: world units are view points
// (unless `zoom` says otherwise), and it counts the frames the tools ask for.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_picking.h"
#include "SkiaBridge/canvas-tools/tool_points.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_text_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"

namespace skiabridge::testing {

// One object implements all the host interfaces, so it can be passed wherever a tool asks for one
// of them, and what is recorded through one role can be compared with what came through another.
class FakeToolCanvas : public ToolView,
                       public ToolSelectionHost,
                       public ToolPicking,
                       public ToolDrawingHost,
                       public ToolTextHost,
                       public ToolPathHost {
 public:
  WexoPoint gridSnap(WexoPoint world) const override { return grid_snap(snap, world); }
  const WexoSnapConfig& snapConfig() const override { return snap; }
  double viewPointsPerUnit() const override { return zoom; }
  // A scale of 1 makes device pixels equal to view points, so tests can read pixels at the
  // positions they passed in.
  double backingScale() const override { return 1; }
  bool leftButtonDown() const override { return buttonDown; }
  bool attachedToHost() const override { return attached; }
  bool sceneShown() const override { return scene; }
  bool selectionIsAllImages() const override { return allImages; }
  svgscene::Rect selectionInkBox() const override {
    // The counter is mutable so that this const getter can count its calls, letting a test see how
    // often a tool asks for the box.
    ++inkBoxReads;
    return inkBox;
  }
  // Three kinds of frame request share one counter, so a test can tell how many were made but not
  // which kind. Full redraws are counted apart.
  void setNeedsRender() override { ++renders; }
  void renderNow() override { ++renders; }
  void presentFromCache() override { ++renders; }
  void markFullRedraw() override { ++fullRedraws; }
  void overlayAnimationChanged() override { ++animationChanges; }
  // A constant phase keeps animated outlines the same from one drawing to the next.
  float antsPhaseForCycle(double) const override { return 0; }
  void clearMovePreviewPictures() override { ++previewClears; }
  void createLine(WexoPoint from, WexoPoint to) override { lines.push_back({from.x, from.y, to.x, to.y}); }
  void createPath(const std::string& d, bool select) override { paths.emplace_back(d, select); }
  void brushStroke(const std::vector<WexoPoint>& points) override { strokes.push_back(points); }
  // Pencil strokes join the brush strokes in one list, but only they add times and zooms. The
  // three lists line up by index only while no brush stroke is mixed in.
  void pencilStroke(const std::vector<WexoPoint>& points, const std::vector<double>& times, double z) override {
    strokes.push_back(points);
    strokeTimes.push_back(times);
    strokeZooms.push_back(z);
  }
  std::string_view currentTool() const override { return tool; }
  // Both widths start at 0, which the eraser tool reads as a request for its default.
  double brushWidth(bool spray) const override { return spray ? sprayWidth : eraserWidth; }
  double strokeSeconds() const override { return clock; }
  LiveInfoBox& liveInfo() override { return live; }
  // The box is kept as origin and size, so corners (10,20) and (40,60) are stored as 10, 20, 30,
  // 40. zoomToBox stores the two corners as they are, although it uses the same struct.
  void createShape(std::string_view kind, const svgscene::Rect& box) override {
    made.push_back({std::string(kind), box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0});
  }
  void createPolygon(std::string_view kind, WexoPoint centre, double radius, double rotation) override {
    made.push_back({std::string(kind), centre.x, centre.y, radius, rotation});
  }
  // Dialog requests go into the same list as finished shapes and are told apart by the "dialog "
  // prefix on the kind.
  void shapeDialog(std::string_view kind, WexoPoint at) override {
    made.push_back({"dialog " + std::string(kind), at.x, at.y, 0, 0});
  }
  void zoomToBox(const svgscene::Rect& box) override { zooms.push_back({"box", box.x0, box.y0, box.x1, box.y1}); }
  void zoomClick(bool out, WexoPoint view) override { zooms.push_back({out ? "out" : "in", view.x, view.y, 0, 0}); }
  void selectTool(std::string_view tool) override { chosen.emplace_back(tool); }
  void panBy(WexoPoint delta) override { pans.push_back(delta); }
  void measured(WexoPoint from, WexoPoint to, double distance, double angle) override {
    measures.push_back({from.x, from.y, to.x, to.y, distance, angle});
  }

  // A pointer report at a view point, the world point being the same.
  static ToolPointer at(double x, double y, bool shift = false, bool alt = false) {
    return {{x, y}, {x, y}, shift, alt};
  }

  WexoSnapConfig snap;
  double zoom = 1;
  bool scene = true;
  bool buttonDown = true;
  bool attached = true;
  bool allImages = false;
  svgscene::Rect inkBox;
  mutable int inkBoxReads = 0;
  int previewClears = 0;
  int renders = 0;
  int fullRedraws = 0;
  int animationChanges = 0;
  std::vector<std::vector<double>> lines;
  std::vector<std::pair<std::string, bool>> paths;
  std::vector<std::vector<WexoPoint>> strokes;
  std::vector<std::vector<double>> strokeTimes;
  std::vector<double> strokeZooms;
  std::string tool = "eraser";
  double sprayWidth = 0;
  double eraserWidth = 0;
  double clock = 0;
  // What the shape tools handed on: a kind and four numbers (a box, or a
  // centre, radius and rotation; a dialog's point).
  struct Made {
    std::string kind;
    double a, b, c, d;
    // The defaulted comparison matches the doubles exactly, so expected values have to be ones the
    // tool reaches without rounding.
    bool operator==(const Made&) const = default;
  };
  std::vector<Made> made;
  std::vector<std::vector<double>> measures;
  std::vector<Made> zooms;
  std::vector<std::string> chosen;
  std::vector<WexoPoint> pans;
  // (active, x, y, width, height) of each live measurement sent.
  std::vector<std::vector<double>> measurements;
  // The last two arguments of the sink are left out of the record. The lambda holds this, so a
  // copy of it would go on writing into the canvas that made it.
  LiveInfoBox::Sink sink = [this](bool active, double x, double y, double w, double h, double, bool) {
    measurements.push_back({active ? 1.0 : 0.0, x, y, w, h});
  };
  // Takes the address of sink, so it has to stay declared after it: members are built in the order
  // of declaration.
  LiveInfoBox live{&sink};
};

}  // namespace skiabridge::testing
