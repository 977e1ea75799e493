#pragma once

// The pointer side of path edit for the direct-selection tool: a press on a
// path enters path edit and grabs the anchor or handle under the pointer,
// or all its anchors for a drag of the whole path; in path edit a press
// picks a grip (Shift adds or removes an anchor, Alt toggles its segment's
// type on a click), the move grip, the edited path's outline (a click adds
// an anchor there, a drag moves the path), another path (Shift makes it a
// companion) or starts an anchor marquee; a click on empty canvas leaves.
// A drag previews in a scratch transaction that is always rolled back; the
// release commits one undo step. Main thread only.

#include <cairo.h>

#include <optional>
#include <string>
#include <string_view>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "vector-engine/scene/transaction.h"

namespace skiabridge {

class PathEditGesture;

// The tool chosen next goes on with the leaving tool's path edit when it
// edits points too: direct selection and the anchor tools always, the
// Scale, Rotate, Shear and Reflect tools while anchors are selected. True
// when the session was handed over.
bool hand_over_path_edit(CanvasTool& from, CanvasTool& to, std::string_view tool);

class PathEditGesture {
 public:
  explicit PathEditGesture(ToolRoles canvas) : canvas_(canvas) {}
  ~PathEditGesture();
  PathEditGesture(const PathEditGesture&) = delete;
  PathEditGesture& operator=(const PathEditGesture&) = delete;

  // False when the press is not path edit's: it goes on as a selection press.
  bool pointerDown(const ToolPointer& pointer);
  // True while a press of path edit is held.
  bool pressed() const { return pressed_; }
  void pointerDragged(const ToolPointer& pointer);
  void pointerUp(const ToolPointer& pointer);
  // Leaves path edit, reselecting the edited paths; true when it was on.
  bool leave(bool reselect);
  // The scene changed by undo, redo or an edit from elsewhere: the session
  // reads the paths again, or leaves when the edited one went. A press in
  // flight keeps its drafts.
  void followScene();
  // Alt on an anchor: arms the convert-anchor gesture on it (entering path
  // edit on its path); false when no anchor is under the pointer.
  bool convertPress(const ToolPointer& pointer);
  // Alt on a control handle of the edited path (the pen): grabs it; false
  // when none is under the pointer.
  bool handlePress(const ToolPointer& pointer);
  // Starts path edit on a path, or on a basic shape converted to one, with
  // nothing grabbed (a double click); false when the leaf cannot be edited.
  bool enterOn(std::uint64_t leaf);
  void drawOverlay(cairo_t* cr);
  // The arrow keys: the selected anchors move by a world offset.
  bool nudge(double dx, double dy);
  // Delete and Forward Delete: the selected anchors go, closed paths open.
  bool deleteSelected();
  // Object > Path > Round Selected Corners and Average on the selected anchors.
  bool roundCorners(double radius);
  bool average(const std::string& axis);
  // Object > Path > Smooth, Join and Reorient Path on the selected anchors;
  // false when the row could not act here.
  bool smooth();
  bool join();
  bool reorient();
  // Exactly two anchors of the edited path are selected and a join would
  // connect them: open ends, of one subpath or of two.
  bool canJoin() const;
  PathEditReport report() const;
  // The move grip of the edited paths lies under a view point.
  bool moveGripAt(WexoPoint view) const;

  // The transform tools on the selected anchors: the press takes the paths
  // as they are, each update previews a world matrix in the scene, the
  // release commits one step ("Scale points", …; false when nothing was
  // written) or drops the preview.
  void beginPointsTransform();
  void previewPointsTransform(const svgscene::Mat3& world);
  bool commitPointsTransform(const svgscene::Mat3& world, const std::string& kind);
  void cancelPointsTransform();

  // Goes on with the session another tool held; that tool's gesture is
  // dropped and it holds no session any more.
  void adopt(PathEditGesture& from);

  PathEditSession& session() { return session_; }
  const PathEditSession& session() const { return session_; }

 private:
  PEView view() const;
  void dropPreview();
  // The path of a leaf path edit can take: itself, or a basic shape turned
  // into one (its own "Convert to Path" step); 0 for anything else.
  std::uint64_t editablePath(std::uint64_t leaf);
  // Enters on a path and arms the press as the first press of path edit.
  bool enterArming(svgscene::Scene& scene, std::uint64_t leaf, const ToolPointer& pointer);
  bool pressAnchor(std::int32_t seg, const ToolPointer& pointer);
  bool pressHandle(std::int32_t seg, std::int32_t num, const ToolPointer& pointer);
  void armMoveAll(const ToolPointer& pointer);
  bool symmetricAt(std::int32_t seg, std::int32_t num) const;

  ToolRoles canvas_;
  PathEditSession session_;
  std::optional<svgscene::Transaction> preview_;
  bool pressed_ = false;
  WexoPoint downView_;
  // A press on the edited path's outline: where a click adds an anchor.
  std::optional<WexoPoint> addOnClick_;
};

}  // namespace skiabridge
