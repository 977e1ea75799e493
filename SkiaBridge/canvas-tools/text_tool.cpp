/*
 * Places, reopens and edits text under several tool names. A press goes first to the running edit
 * session, then to text under the pointer, and otherwise arms a gesture that the release turns
 * into a point text or an area frame; the path variant does its work on the press. New text gets a
 * session before the commit is announced and the view rendered. Key, press, drag, undo, cancel and
 * draw handling call followScene before they look at the session.
 */
#include "SkiaBridge/canvas-tools/text_tool.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_picking.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_text_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/master/text_rules.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_links.h"

namespace skiabridge {

namespace {

// View points the pointer travels before a press becomes a drag.
constexpr double kTextDragSlop = 4;
// The frame an area tool's click makes, world units.
constexpr double kClickFrameWidth = 200;
// Added to the press point, so a click at (10, 20) makes a frame from (10, 20) to (210, 120).
constexpr double kClickFrameHeight = 100;

// The view's own engine goes first, and the shared one serves when the view has none.
svgscene::TextEngine* text_tool_engine(ToolRoles canvas) {
  svgscene::TextEngine* own = canvas.view.textEngine();
  return own ? own : wexo_shared_text_engine();
}

// The names between which a switch keeps this tool object and its session.
bool text_tool_name(std::string_view name) {
  return name == "text" || name == "textparagraph" || name == "textparagraphskia" || name == "textpath";
}

}  // namespace

TextTool::TextTool(ToolRoles canvas, std::string_view name) : CanvasTool(canvas), name_(name), session_(canvas) {}

TextTool::~TextTool() = default;

bool TextTool::carriesOverTo(std::string_view tool) const { return text_tool_name(tool); }

void TextTool::carriedOverTo(std::string_view tool) {
  name_ = std::string(tool);
  // The session is left running; only the half-made gesture and its held keys are dropped. The new
  // name decides what the next press does.
  armed_ = moved_ = selecting_ = false;
  earlyKeys_.clear();
}

bool TextTool::cancel() {
  session_.followScene();
  // Read before the reset below, which would make the answer false.
  const bool had = session_.active() || armed_;
  armed_ = moved_ = selecting_ = false;
  earlyKeys_.clear();
  session_.end();
  return had;
}

bool TextTool::keyDown(const VectorKeyEvent& event) {
  session_.followScene();
  if (holdsEarlyKey(event)) {
    // Held keys wait in the order typed until typeEarlyKeys passes them to the session after the
    // release.
    earlyKeys_.push_back(event);
    return true;
  }
  return session_.keyDown(event);
}

// Asks the same questions as keyDown but stores nothing.
bool TextTool::takesKey(const VectorKeyEvent& event) const { return holdsEarlyKey(event) || session_.takesKey(event); }

void TextTool::typeEarlyKeys() {
  // The member is emptied before any key is replayed. Without a session the keys are dropped
  // rather than kept for a later text.
  std::vector<VectorKeyEvent> keys = std::move(earlyKeys_);
  earlyKeys_.clear();
  if (!session_.active()) return;
  for (const VectorKeyEvent& key : keys) session_.keyDown(key);
}

bool TextTool::consumeUndo(bool) {
  session_.followScene();
  // The open burst becomes its own step first, so undo takes back the
  // typing; a composition still open is part of that typing.
  session_.commitPendingMarkedText();
  session_.sealBurst();
  // Only prepares the history; false leaves the undo itself to the caller.
  return false;
}

std::string_view TextTool::cursor() const { return session_.active() ? "ibeam" : std::string_view(); }

bool TextTool::editTextAt(WexoPoint world) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  svgscene::TextEngine* engine = text_tool_engine(canvas_);
  if (!scene || !engine) return false;
  const std::uint64_t hit = te_text_hit_at_world(*scene, *engine, {world.x, world.y});
  if (hit == 0) return false;
  // A hit on the text being edited keeps its session. Another text ends the old session first,
  // while a miss returns earlier and leaves it running.
  if (session_.active() && session_.node() == hit) return true;
  session_.end();
  return session_.begin(hit, world, true);
}

bool TextTool::reopenTypeLayerAt(WexoPoint world) {
  session_.followScene();
  if (session_.active()) session_.end();
  const std::uint64_t node = canvas_.text.reopenTypeLayerAt(world);
  if (node == 0) return false;
  canvas_.paths.masterCommitted();
  const bool editing = session_.begin(node, world, true);
  canvas_.view.renderNow();
  // False can also follow a successful reopen, when the session did not start on the node.
  return editing;
}

bool TextTool::pointerDown(const ToolPointer& p) {
  session_.followScene();
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene) return false;
  armed_ = moved_ = selecting_ = false;
  if (session_.active() && session_.worldOnEditedText(p.world)) {
    // Only a single press sets `selecting_`, so moving the pointer after a double or triple click
    // does not disturb the word or paragraph selected.
    if (p.clicks >= 3) {
      session_.selectParagraphAt(p.world);
    } else if (p.clicks == 2) {
      session_.selectWordAt(p.world);
    } else {
      session_.setCaret(session_.caretAtWorld(p.world), p.shift);
      selecting_ = true;
    }
    return true;
  }
  // A press beside the edited text ends the edit before anything else.
  if (session_.active()) session_.end();
  // Keys held for an earlier gesture must not end up in the text this press leads to.
  earlyKeys_.clear();
  // `armed_` stays false on this route, so the release creates nothing more.
  if (name_ == "textpath") {
    typeOnPathClick(p.world);
    return true;
  }
  if (editTextAt(p.world) || (name_ != "textpath" && reopenTypeLayerAt(p.world))) {
    // Lets the press that opened the text go on as a drag selection.
    selecting_ = true;
    return true;
  }
  armed_ = true;
  // The view point measures the drag distance independently of zoom; the world point places the
  // text.
  startView_ = p.view;
  start_ = current_ = p.world;
  return true;
}

void TextTool::pointerDragged(const ToolPointer& p) {
  session_.followScene();
  if (selecting_ && session_.active()) {
    session_.setCaret(session_.caretAtWorld(p.world), true);
    return;
  }
  if (!armed_) return;
  current_ = p.world;
  // Moving 3 by 3 view points is about 4.24 and counts as a drag, 4 by 0 does not. Once set, the
  // flag stays even if the pointer comes back.
  if (std::hypot(p.view.x - startView_.x, p.view.y - startView_.y) > kTextDragSlop) moved_ = true;
  canvas_.view.markFullRedraw();
  canvas_.view.setNeedsRender();
}

void TextTool::pointerUp(const ToolPointer& p) {
  selecting_ = false;
  if (!armed_) return;
  const bool moved = moved_;
  // Cleared before the text is made, because creating it renders and drawOverlay would still find
  // a frame to draw.
  armed_ = moved_ = false;
  if (moved) current_ = p.world;
  // A drag makes a frame under the point tool too; a click makes one only under an area tool, at
  // the default size.
  if (areaTool() || moved) {
    const WexoPoint to = moved ? current_ : WexoPoint{start_.x + kClickFrameWidth, start_.y + kClickFrameHeight};
    createArea(start_, to);
  } else {
    createPoint(start_);
  }
  // Has to follow the creation, which starts the session that receives the keys.
  typeEarlyKeys();
}

void TextTool::createPoint(WexoPoint world) {
  const std::uint64_t node = canvas_.text.createTextAt(world);
  if (node == 0) return;
  // Only a session that really began adopts the new node; the commit is announced in either case.
  if (session_.begin(node, world, false)) session_.adoptCreated(node);
  canvas_.paths.masterCommitted();
  canvas_.view.renderNow();
}

void TextTool::createArea(WexoPoint from, WexoPoint to) {
  // Sorting the corners allows a drag in any direction: from (50, 80) to (10, 20) gives 10, 20,
  // 50, 80.
  svgscene::Rect box{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
  const std::uint64_t node = canvas_.text.createAreaText(box, name_ == "textparagraphskia");
  if (node != 0 && session_.begin(node, {box.x0, box.y0}, false)) session_.adoptCreated(node);
  canvas_.paths.masterCommitted();
  canvas_.view.renderNow();
}

void TextTool::typeOnPathClick(WexoPoint world) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  svgscene::TextEngine* engine = text_tool_engine(canvas_);
  if (!scene || !engine) return;
  std::uint64_t candidate = te_text_hit_at_world(*scene, *engine, {world.x, world.y});
  if (candidate != 0) {
    const svgscene::Node* text = scene->find(candidate);
    // Text that is not on a path does not count, so a click on it can still reach a path at the
    // same place.
    if (!text || !te_text_path_child(*text)) candidate = 0;
  }
  // The scissors' measure, a line counting as an open path.
  const ScissorTarget picked = canvas_.picking.scissorPickAt(world, true);
  const svgscene::Node* path = picked.found ? scene->find(picked.node) : nullptr;
  // Text already written along the path is edited, not doubled.
  if (candidate == 0 && path) candidate = canvas_.picking.textOnPathFor(path->attr("id"));
  if (candidate != 0) {
    // When the text cannot be edited it is at least selected.
    if (!session_.begin(candidate, world, true)) canvas_.selection.setSelectedIds({candidate}, true);
    canvas_.view.renderNow();
    return;
  }
  if (!path) {
    canvas_.view.renderNow();
    return;
  }
  const std::string nid = path->attr("data-wexo-nid");
  // createTextOnPath finds its path by this id, so a path without one is left alone.
  if (nid.empty()) return;
  const std::uint64_t node = canvas_.text.createTextOnPath(nid);
  if (node == 0) return;
  canvas_.paths.masterCommitted();
  // The new text opens wholly selected, unlike point text, which opens with a caret at the click.
  if (session_.begin(node, world, false)) session_.selectAll();
  canvas_.view.renderNow();
}

void TextTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  session_.followScene();
  // Frames show their ports under the point and area tools too.
  if (name_ != "textpath") ports_.draw(cr, camera, session_.active() ? session_.node() : 0);
  session_.draw(cr, camera);
  if (!armed_ || !moved_) return;
  // The frame a drag would make, dashed.
  const double s = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  double x0 = start_.x, y0 = start_.y, x1 = current_.x, y1 = current_.y;
  cairo_matrix_transform_point(&camera, &x0, &y0);
  cairo_matrix_transform_point(&camera, &x1, &y1);
  cairo_save(cr);
  cairo_new_path(cr);
  // Smallest corner and absolute size, since the drag may have run left or up.
  cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
  // Dashes grow with the backing scale like the line width: at scale 2 they are 8 on and 6 off,
  // with a line of 2.
  const double dash[] = {4 * s, 3 * s};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_width(cr, s);
  cairo_set_source_rgba(cr, 0x4F / 255.0, 0x80 / 255.0, 1, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge
