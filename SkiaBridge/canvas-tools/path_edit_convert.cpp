// The convert-anchor gesture of path edit: a press on an anchor with Alt
// (direct selection or the pen) arms it; dragging away pulls out a pair of
// symmetric handles, previewed as the drag goes, and a click pulls the
// anchor's handles into it. Each release is one "Convert Anchor Point" step.

#include <cmath>

#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "vector-engine/geometry/anchor_edits.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace skiabridge {

namespace {

using svgscene::Point;

// How near an anchor a press converts it (view points), and how far the
// pointer leaves it before the drag pulls handles.
constexpr double kConvertPick = 12;
constexpr double kConvertDrag = 3;

bool has_anchor_grip(const std::vector<PEGrip>& grips, std::int32_t seg) {
  for (const PEGrip& g : grips) {
    if (!g.ctrl && g.seg == seg) return true;
  }
  return false;
}

}  // namespace

// Tries the edited path's anchors first, then the companions', and last the picked element, which
// must be a path and need not be in path edit. A hit on a handle of the edited path doesn't count.
bool PathEditSession::penConvertTargetAtView(const svgscene::Scene& scene, const PEView& view, Point at,
                                             std::uint64_t picked, std::uint64_t* node, std::int32_t* seg) const {
  std::int32_t s = -1, num = 0;
  bool ctrl = false;
  if (pathEdit && peGripHitAtView(view, at, &s, &ctrl, &num) && !ctrl) {
    *node = pathEditNode;
    *seg = s;
    return true;
  }
  if (pathEdit && peCompanionAnchorHitAtView(view, at, node, seg)) return true;
  const svgscene::Node* n = picked ? scene.find(picked) : nullptr;
  if (!n || n->type != svgscene::NodeType::element || n->kind != svgscene::ElementKind::path) return false;
  std::vector<PEGrip> grips;
  std::vector<PELine> lines;
  pe_build_grips(svgscene::tokenize_path_cmds(n->attr("d")), grips, lines);
  const svgscene::Mat3 abs = svgscene::world_transform(scene.root, picked);
  // The camera yields device pixels, so the view point is scaled to match: with a backing of 2,
  // (100, 50) becomes (200, 100) and the reach 24.
  const Point device{at.x * view.backing, at.y * view.backing};
  double best = kConvertPick * view.backing;
  bool found = false;
  for (const PEGrip& g : grips) {
    if (g.ctrl) continue;
    const Point p = view.camera.apply(abs.apply({g.x, g.y}));
    const double d = std::hypot(p.x - device.x, p.y - device.y);
    // With <=, the later of two anchors at the same distance wins.
    if (d <= best) {
      best = d;
      *seg = g.seg;
      found = true;
    }
  }
  if (found) *node = picked;
  return found;
}

// Makes the node the edited path, by promoting a companion or entering path edit, before arming.
// True doesn't prove that the gesture is armed: a seg without an anchor grip also returns true,
// with penConvert left as it was.
bool PathEditSession::penConvertArm(const svgscene::Scene& scene, std::uint64_t node, std::int32_t seg) {
  const bool here = pathEdit && pathEditNode == node;
  if (!here && !pePromoteCompanionNode(node)) enterPathEditNode(scene, node);
  if (!pathEdit || pathEditNode != node) return false;
  if (seg < 0 || static_cast<std::size_t>(seg) >= peRaw.size() || !has_anchor_grip(peGrips, seg)) return true;
  penConvert = true;
  penConvertSeg = seg;
  penConvertMoved = false;
  const std::vector<AbsSeg> abs = pe_abs_segs(peRaw);
  penConvertAnchor = {abs[static_cast<std::size_t>(seg)].x, abs[static_cast<std::size_t>(seg)].y};
  penConvertHx = penConvertHy = 0;
  peSelected = {seg};
  for (PECompanion& c : peCo) c.selected.clear();
  peDraft = peRaw;
  return true;
}

bool PathEditSession::updatePenConvertDrag(Point world, bool shift, double zoom) {
  if (!penConvert) return false;
  const Point a = peAbs.apply(penConvertAnchor);
  const double x = world.x - a.x, y = world.y - a.y;
  if (!penConvertMoved) {
    const double z = zoom > 0 ? zoom : 1;
    // The travel is measured in view points: at zoom 2, a world move of 1 is 2 points and still a
    // click, while 2 is 4 points and pulls handles. Once passed, the threshold isn't tested again,
    // so the drag may return close to the anchor.
    if ((x * z) * (x * z) + (y * z) * (y * z) < kConvertDrag * kConvertDrag) return false;
    penConvertMoved = true;
  }
  if (shift) {
    const double len = std::hypot(x, y);
    // The direction is rounded to 45 degrees in world space and the length kept: a pull of (10,
    // 8), about 39 degrees, becomes roughly (9.06, 9.06).
    const double turn = std::round(std::atan2(y, x) / (M_PI / 4)) * (M_PI / 4);
    world = {a.x + len * std::cos(turn), a.y + len * std::sin(turn)};
  }
  const Point local = peInv.apply(world);
  penConvertHx = local.x - penConvertAnchor.x;
  penConvertHy = local.y - penConvertAnchor.y;
  // Each preview starts from peRaw, not from the last draft, so pulls don't add up.
  const std::string d = svgscene::convert_anchor_drag(pe_print_path_data(peRaw), penConvertSeg, penConvertHx,
                                                      penConvertHy);
  if (d.empty()) return false;
  peDraft = svgscene::tokenize_path_cmds(d);
  rebuildPEGripsFrom(peDraft);
  return true;
}

bool PathEditSession::finishPenConvertDrag(svgscene::Scene& scene, const std::vector<std::uint64_t>& selectionAfter) {
  if (!penConvert) return false;
  // The gesture's values are copied before the flags are cleared, and the draft and grips go back
  // to peRaw, so the preview is gone even when nothing is committed.
  const bool moved = penConvertMoved;
  const std::int32_t seg = penConvertSeg;
  const double hx = penConvertHx, hy = penConvertHy;
  penConvert = penConvertMoved = false;
  peDraft = peRaw;
  rebuildPEGripsFrom(peRaw);
  const std::string raw = pe_print_path_data(peRaw);
  const std::string d = moved ? svgscene::convert_anchor_drag(raw, seg, hx, hy) : svgscene::make_corner_anchor(raw, seg);
  return !d.empty() && commitMasterPathD(scene, d, "Convert Anchor Point", selectionAfter);
}

}  // namespace skiabridge
