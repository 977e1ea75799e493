/*
 * Routes each press to one of several gestures and keeps the later drag and release with it.
 * pointerDown() tries the candidates in a fixed order: text brackets, thread squares, guides, path
 * edit, cage grips, double clicks, then picking, which arms a move or starts a marquee.
 * pointerDragged() and pointerUp() ask which gesture is active and hand over to it, or handle
 * guide, move and marquee here. Choices that depend on whether a drag follows are noted at the
 * press in members such as narrowOnUp_ and settled at the release. isolation_ outlives single
 * gestures and decides at which group level presses select.
 */
#include "SkiaBridge/canvas-tools/select_tool.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/canvas-tools/tool_picking.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas-tools/tool_points.h"
#include "SkiaBridge/canvas-tools/vector_cursor.h"

namespace skiabridge {

namespace {

bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A release this close to its press (view points) is a click.
constexpr double kClickDistance = 3;
// How near a moved edge comes to a smart guide, or a moved point to an
// anchor, before it snaps (view points).
constexpr double kSmartGuideTolerance = 8;
constexpr double kPointSnapTolerance = 6;

}  // namespace

SelectTool::SelectTool(ToolRoles canvas)
    : CanvasTool(canvas), marquee_(canvas), move_(canvas), resize_(canvas), rotate_(canvas), pathEdit_(canvas) {}

bool SelectTool::gestureOpen() const { return pathEdit_.session().active() || threads_.armed(); }

void SelectTool::finishKey() {
  // One key press ends one mode: with thread loading armed, a running path edit stays open for the
  // next key.
  if (threads_.armed()) {
    threads_.exit();
    return;
  }
  pathEdit_.leave(true);
}

PathEditReport SelectTool::pathEdit() const { return pathEdit_.report(); }

void SelectTool::select(std::vector<std::uint64_t> ids) { canvas_.selection.setSelectedIds(std::move(ids), true); }

// objectPath() runs from the leaf outwards. With the path {5, 3, 1} and isolation group 1, the
// press selects 3, the entry just before the group. A press outside the group, or on nothing, ends
// the isolation and selects the outermost object.
std::uint64_t SelectTool::pressTarget(std::uint64_t leaf, std::uint64_t top) {
  if (isolation_ != 0 && leaf != 0) {
    const std::vector<std::uint64_t> path = canvas_.picking.objectPath(leaf);
    const auto group = std::find(path.begin(), path.end(), isolation_);
    if (group != path.end() && group != path.begin()) return *(group - 1);
  }
  isolation_ = 0;
  return top;
}

// Steps through the objects under the point and wraps round. With hits {9, 4, 2}, anchor 4 selects
// 2, while anchor 2, or one not under the point, selects 9. Without hits the selection and the
// isolation stay as they are.
bool SelectTool::cycleBehind(WexoPoint world, std::uint64_t anchor) {
  const std::vector<std::uint64_t> hits = canvas_.picking.hitsAt(world);
  if (hits.empty()) return false;
  auto at = std::find(hits.begin(), hits.end(), anchor);
  const std::uint64_t next = at == hits.end() || at + 1 == hits.end() ? hits.front() : *(at + 1);
  isolation_ = 0;
  select({next});
  return true;
}

void SelectTool::armMove(const ToolPointer& pointer) {
  delta_ = {};
  // A Shift press can have removed the last selected object, and then there is nothing to move.
  if (!canvas_.selection.selectedIds().empty()) move_.pointerDown(pointer);
}

// Goes one group deeper per double click. For the path {5, 3, 1} with leaf 5, the first enters 1,
// the second enters 3, and the third finds the leaf directly inside the group and tries path edit
// on it. An isolation group that is not on the path is ignored and the outermost group is entered.
// False lets the caller treat the press as a click.
bool SelectTool::doubleClick(const ToolPointer& pointer) {
  const std::uint64_t leaf = canvas_.picking.hitAt(pointer.world, false, false);
  if (leaf == 0) return false;
  const std::vector<std::uint64_t> path = canvas_.picking.objectPath(leaf);
  std::uint64_t enter = 0;
  const auto group = isolation_ != 0 ? std::find(path.begin(), path.end(), isolation_) : path.end();
  if (group != path.end()) {
    if (group != path.begin() && *(group - 1) != leaf) enter = *(group - 1);
  } else if (!path.empty() && path.back() != leaf) {
    enter = path.back();
  }
  // A leaf already reached opens no group: a path or basic shape goes into
  // path edit, anything else goes on as a click.
  if (enter == 0) return pathEdit_.enterOn(leaf);
  isolation_ = enter;
  select({enter});
  armMove(pointer);
  canvas_.view.renderNow();
  return true;
}

bool SelectTool::pointerDown(const ToolPointer& pointer) {
  if (!canvas_.view.sceneShown()) return false;
  // The brackets of a selected text on a path come before everything else.
  if (brackets_.pointerDown(pointer)) return true;
  // An overflow square arms thread loading; armed, the press threads.
  if (!pathEdit_.session().active() && threads_.pointerDown(pointer)) return true;
  downView_ = pointer.view;
  downWorld_ = pointer.world;
  // Notes left from an earlier press would otherwise act on this press's release.
  narrowOnUp_ = shiftToggleOnUp_ = 0;
  behindArmed_ = false;
  behindFrom_ = 0;
  delta_ = {};
  double coord = 0;
  if (canvas_.view.guideAt(pointer.view, &guideId_, &guideKind_, &coord)) {
    // The guide dialog is not built: a double click on a guide does nothing.
    if (pointer.clicks >= 2) return true;
    guide_ = true;
    // The starting coordinate is kept beside the moving one so that the release can tell whether
    // the guide moved at all.
    guideFrom_ = guideCoord_ = coord;
    canvas_.view.showGuideAt(guideId_, guideKind_, coord);
    return true;
  }
  // Direct selection edits a path's points, and so does either tool while a
  // path edit a double click started runs.
  const bool editing = pathEdit_.session().active();
  if ((editing || (canvas_.selection.directSelection() && pointer.clicks == 1)) && pathEdit_.pointerDown(pointer)) return true;
  if (std::string dir; pointer.clicks == 1) {
    // Grip 3 is the centre, 1 starts a resize and 2 a rotation. Anything else, and the centre with
    // Shift or Ctrl, falls through to picking.
    const int grip = canvas_.selection.cageGripAt(pointer.view, &dir);
    // The centre grip moves the selection as it is; Shift and Ctrl pick.
    if (grip == 3 && !pointer.shift && !pointer.ctrl) {
      direct_ = false;
      armMove(pointer);
      canvas_.view.renderNow();
      return true;
    }
    if (grip == 1) resize_.begin(pointer, std::move(dir));
    if (grip == 2) rotate_.begin(pointer, std::move(dir));
    if (grip == 1 || grip == 2) return true;
  }
  // A double click on text edits it in place.
  if (pointer.clicks >= 2 && !pointer.alt && canvas_.selection.beginTextEditAt(pointer.world)) return true;
  // Alt-double-click: the frame's Area Type Options, or a linked image's original.
  if (pointer.clicks >= 2 && pointer.alt &&
      (canvas_.selection.areaTypeOptionsAt(pointer.world) || canvas_.selection.editOriginalAt(pointer.world)))
    return true;
  if (pointer.clicks >= 2 && doubleClick(pointer)) return true;
  const std::vector<std::uint64_t>& selected = canvas_.selection.selectedIds();
  const std::uint64_t first = selected.empty() ? 0 : selected.front();
  if (pointer.alt && pointer.shift && pointer.clicks == 1) {
    cycleBehind(pointer.world, first);
    canvas_.view.renderNow();
    return true;
  }
  if (pointer.ctrl && !pointer.shift && !pointer.alt && pointer.clicks == 1) {
    behindArmed_ = true;
    // The object selected before this press is remembered, because the selection is about to
    // change and the release has to step on from the old one.
    behindFrom_ = first;
  }
  direct_ = canvas_.selection.directSelection();
  const std::uint64_t leaf = canvas_.picking.hitAt(pointer.world, false, !direct_);
  const std::uint64_t top = direct_ ? leaf : canvas_.picking.hitAt(pointer.world, true, true);
  // Nothing hit gives 0, which leads to the marquee below.
  const std::uint64_t target = top == 0 ? 0 : direct_ ? leaf : pressTarget(leaf, top);
  if (target != 0) {
    std::vector<std::uint64_t> next = selected;
    // Direct selection settles Shift at the press, adding or removing the leaf at once. For whole
    // objects, a press on one already selected changes nothing yet, so a drag can still move the
    // entire selection; the release narrows or removes if no drag came.
    if (direct_) {
      if (pointer.shift && contains(next, target)) {
        next.erase(std::find(next.begin(), next.end(), target));
      } else if (pointer.shift) {
        next.push_back(target);
      } else if (!contains(next, target)) {
        next = {target};
      }
    } else if (contains(next, target)) {
      (pointer.shift ? shiftToggleOnUp_ : narrowOnUp_) = target;
    } else if (pointer.shift) {
      next.push_back(target);
    } else {
      next = {target};
    }
    select(std::move(next));
    armMove(pointer);
  } else {
    // With Shift the marquee adds to the present selection, otherwise it starts from nothing and
    // also leaves the isolation group.
    marqueeBase_ = pointer.shift ? selected : std::vector<std::uint64_t>();
    if (!pointer.shift) {
      isolation_ = 0;
      select({});
    }
    marquee_.set(true, pointer.world, pointer.world);
  }
  canvas_.view.renderNow();
  return true;
}

std::vector<std::uint64_t> SelectTool::marqueeSelection(WexoPoint to) const {
  // The kept ids come first and hits already among them are skipped, so no hit is added twice.
  // Adding both corners as points makes the rectangle valid whichever way the marquee is dragged.
  std::vector<std::uint64_t> ids = marqueeBase_;
  svgscene::Rect rect;
  rect.add_point(marquee_.start().x, marquee_.start().y);
  rect.add_point(to.x, to.y);
  for (std::uint64_t id : canvas_.picking.objectsInRect(rect)) {
    if (!contains(ids, id)) ids.push_back(id);
  }
  return ids;
}

void SelectTool::pointerDragged(const ToolPointer& pointer) {
  // Gestures that own the press are asked first, in the same order as in pointerUp(), so a drag
  // and its release reach the same one.
  if (threads_.dragging()) {
    threads_.pointerDragged(pointer);
    return;
  }
  if (brackets_.active()) {
    brackets_.pointerDragged(pointer);
    return;
  }
  if (pathEdit_.pressed()) {
    pathEdit_.pointerDragged(pointer);
    return;
  }
  const bool nearPress =
      std::hypot(pointer.view.x - downView_.x, pointer.view.y - downView_.y) < kClickDistance;
  if (resize_.resizing()) return resize_.pointerDragged(pointer);
  if (rotate_.rotating()) return rotate_.pointerDragged(pointer);
  if (guide_) {
    // A vertical guide follows the pointer's x, others its y, in whole units.
    guideCoord_ = round_half_away(guideKind_ == "v" ? pointer.world.x : pointer.world.y);
    canvas_.view.showGuideAt(guideId_, guideKind_, guideCoord_);
    canvas_.view.presentFromCache();
    return;
  }
  if (move_.pending()) {
    // Within 3 view points the press is still a click. After the move has begun, coming back near
    // the press no longer stops it.
    if (!move_.moved() && nearPress) return;
    // Snap candidates are gathered once, when the drag first counts as a move, and reused for the
    // rest of it.
    if (!move_.moved()) snap_.prepare(canvas_.selection.moveSnapCandidates(downWorld_));
    WexoPoint to = pointer.shift ? constrained_to_45(downWorld_, pointer.world) : pointer.world;
    WexoPoint delta{to.x - downWorld_.x, to.y - downWorld_.y};
    const WexoSnapConfig& grid = canvas_.view.snapConfig();
    const bool gridded = pointer.ctrl || grid.enabled;
    // Tolerances are view points whatever the zoom and backing scale.
    const double perUnit = canvas_.view.viewPointsPerUnit() > 0 ? canvas_.view.viewPointsPerUnit() : 1;
    // At 2 view points per unit the guide tolerance of 8 becomes 4 world units. Shift or a grid
    // turns both kinds of snapping off, so they do not compete for the same offset.
    delta = snap_.apply(canvas_.selection.selectionBox(), delta, !pointer.shift && !gridded, kSmartGuideTolerance / perUnit,
                        !pointer.shift && !gridded, kPointSnapTolerance / perUnit);
    if (gridded) {
      const double step = pointer.ctrl ? 10 : grid.step;
      const double origin = pointer.ctrl ? 0 : grid.origin;
      const svgscene::Rect box = canvas_.selection.selectionBox();
      if (!box.empty() && step > 0) {
        // The box's corner lands on the grid, not the offset. With step 10, origin 0, x0 13 and an
        // offset of 4, 17 rounds to 20 and the offset becomes 7.
        delta.x = origin + step * round_half_away((box.x0 + delta.x - origin) / step) - box.x0;
        delta.y = origin + step * round_half_away((box.y0 + delta.y - origin) / step) - box.y0;
      }
    }
    // The release commits delta_, while move_ gets the same offset to show, so the two must stay
    // equal.
    delta_ = delta;
    move_.setDragMoved(true, delta);
    return;
  }
  if (marquee_.shown()) {
    // Near the press the selection goes back to its starting set, so a tiny marquee does not pick
    // what lies under it.
    if (nearPress) {
      canvas_.selection.setSelectedIds(marqueeBase_, false);
    } else {
      canvas_.selection.setSelectedIds(marqueeSelection(pointer.world), false);
    }
    marquee_.set(true, marquee_.start(), pointer.world);
    canvas_.view.presentFromCache();
  }
}

void SelectTool::endMoveGesture() {
  snap_.clear();
  narrowOnUp_ = shiftToggleOnUp_ = 0;
  behindArmed_ = false;
  behindFrom_ = 0;
  delta_ = {};
  move_.end();
}

void SelectTool::pointerUp(const ToolPointer& pointer) {
  if (threads_.dragging()) {
    threads_.pointerUp(pointer);
    return;
  }
  if (brackets_.active()) {
    brackets_.pointerUp();
    return;
  }
  if (pathEdit_.pressed()) {
    pathEdit_.pointerUp(pointer);
    return;
  }
  if (resize_.resizing()) return resize_.pointerUp(pointer);
  if (rotate_.rotating()) return rotate_.pointerUp(pointer);
  if (guide_) {
    guide_ = false;
    // A guide dropped on the whole unit it came from is not moved.
    if (round_half_away(guideCoord_) != round_half_away(guideFrom_)) canvas_.view.moveGuide(guideId_, guideCoord_);
    canvas_.view.showGuideAt({}, {}, 0);
    canvas_.view.presentFromCache();
    return;
  }
  if (move_.pending()) {
    if (move_.moved()) {
      // Copied first, because endMoveGesture() zeroes delta_ before the commit needs it.
      const WexoPoint delta = delta_;
      endMoveGesture();
      canvas_.selection.commitMove(delta, pointer.alt);
    } else {
      std::vector<std::uint64_t> ids = canvas_.selection.selectedIds();
      // One of three click actions runs at most. Each needs its modifier in the same state as at
      // the press, so letting go of Ctrl or Shift early drops the action, and the last two also
      // need the object still selected.
      if (behindArmed_ && pointer.ctrl) {
        cycleBehind(downWorld_, behindFrom_);
      } else if (narrowOnUp_ != 0 && !pointer.shift && contains(ids, narrowOnUp_)) {
        select({narrowOnUp_});
      } else if (shiftToggleOnUp_ != 0 && pointer.shift && contains(ids, shiftToggleOnUp_)) {
        ids.erase(std::find(ids.begin(), ids.end(), shiftToggleOnUp_));
        select(std::move(ids));
      }
      endMoveGesture();
    }
    canvas_.view.renderNow();
    return;
  }
  if (marquee_.shown()) {
    const bool click = std::hypot(pointer.view.x - downView_.x, pointer.view.y - downView_.y) < kClickDistance;
    // The ids must be worked out before the marquee is cancelled and marqueeBase_ cleared, as
    // marqueeSelection() reads both.
    std::vector<std::uint64_t> ids = click ? marqueeBase_ : marqueeSelection(pointer.world);
    // A plain click on empty canvas deselects and leaves the group; with Shift the earlier
    // selection survives.
    if (click && !pointer.shift) {
      ids.clear();
      isolation_ = 0;
    }
    marquee_.cancel();
    marqueeBase_.clear();
    behindArmed_ = false;
    behindFrom_ = 0;
    canvas_.view.markFullRedraw();
    select(std::move(ids));
    canvas_.view.renderNow();
  }
}

bool SelectTool::cancel() {
  threads_.exit();
  brackets_.cancel();
  // Path edit is left here rather than in the return expression, so that it ends whatever the
  // marquee answers.
  const bool leftPathEdit = pathEdit_.leave(true);
  snap_.clear();
  move_.cancel();
  resize_.cancel();
  rotate_.cancel();
  if (guide_) {
    guide_ = false;
    canvas_.view.showGuideAt({}, {}, 0);
  }
  // The marquee stands on the left because its cancel() must run even when path edit was left;
  // swapped, the short circuit would skip it.
  return marquee_.cancel() || leftPathEdit;
}

void SelectTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  // Thread marks give way while the selection is being moved, and the snap lines below appear just
  // for that time.
  if (!move_.moved()) threads_.draw(cr, camera);
  brackets_.draw(cr, camera);
  marquee_.drawOverlay(cr, camera);
  pathEdit_.drawOverlay(cr);
  resize_.drawOverlay(cr, camera);
  rotate_.drawOverlay(cr, camera);
  if (move_.moved()) snap_.draw(cr, camera, canvas_.view.pageBox(), canvas_.view.backingScale());
}

bool SelectTool::overlayAnimates() const { return marquee_.overlayAnimates(); }

}  // namespace skiabridge

namespace skiabridge {

std::string_view SelectTool::cursorAt(const ToolPointer& pointer) const {
  // During a move the cursor changes only once the drag has really begun with Alt held; an empty
  // result asks for no special cursor.
  if (move_.pending()) return pointer.alt && move_.moved() ? "duplicate" : std::string_view{};
  if (guide_ || marquee_.shown() || !canvas_.view.sceneShown()) return {};
  // What a press takes first: the cage's centre grip, the path edit's move
  // grip, a bracket of the text on a path, the cage's grips and rotate zones.
  const bool plain = !pointer.shift && !pointer.alt && !pointer.ctrl;
  std::string dir;
  const int grip = canvas_.selection.cageGripAt(pointer.view, &dir);
  // Modifiers make a press on the centre grip pick instead of move, so the move cursor needs a
  // plain pointer.
  if (grip == 3 && plain) return "move";
  if (plain && pathEdit_.moveGripAt(pointer.view)) return "move";
  if (!pointer.shift && !pointer.alt && brackets_.hitAtView(pointer.view) >= 0) return "text-on-path";
  if (grip != 3) {
    if (const std::string_view cage = cage_grip_cursor(grip, dir); !cage.empty()) return cage;
  }
  if (!pointer.alt) return {};
  // The press's own rule: the leaf for direct selection, else the object.
  const bool direct = canvas_.selection.directSelection();
  return canvas_.picking.hitAt(pointer.world, !direct, !direct) != 0 ? "duplicate" : std::string_view{};
}

}  // namespace skiabridge
