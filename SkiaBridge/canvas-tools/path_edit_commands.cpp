// The commands of path edit on the selected anchors: round corners,
// smooth, segment type, clone, delete, move, average, open or close,
// reorient, join and the arrow-key nudge, each one undo step.

#include <algorithm>
#include <cmath>

#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "vector-engine/effects/path_smoothing.h"
#include "vector-engine/geometry/anchor_deletion.h"
#include "vector-engine/geometry/anchor_edits.h"
#include "vector-engine/geometry/corner_rounding.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/geometry/subpath_edits.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace skiabridge {

namespace {

std::vector<int> as_ints(const std::vector<std::int32_t>& segs) { return {segs.begin(), segs.end()}; }

// The marks that are anchors of the grips, each once, in order.
std::vector<std::int32_t> anchor_marks(const std::vector<int>& marks, const std::vector<PEGrip>& grips) {
  std::vector<std::int32_t> out;
  for (int m : marks) {
    const bool anchor = std::any_of(grips.begin(), grips.end(), [m](const PEGrip& g) { return !g.ctrl && g.seg == m; });
    if (anchor && std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
  }
  return out;
}

bool valid_seg(const std::vector<RawSeg>& raw, std::int32_t seg) {
  return seg >= 0 && static_cast<std::size_t>(seg) < raw.size();
}

// The linear part of a matrix applied to a vector.
svgscene::Point linear(const svgscene::Mat3& m, double dx, double dy) { return {m.a * dx + m.c * dy, m.b * dx + m.d * dy}; }

}  // namespace

// Writes the edited path and its companions in one transaction, so a single undo takes them all
// back. An empty d means the edited path has nothing to write; if no write reports a change, it
// rolls back and returns false. Raw commands and grips are rebuilt after the commit from the
// written text, because an edit may have renumbered the commands. Null marks leave the selected
// numbers as they are.
bool PathEditSession::commitPaths(svgscene::Scene& scene, const std::string& label, const std::string& d,
                                  const std::vector<int>* marks, const std::vector<CompanionEdit>& companions,
                                  const std::vector<std::uint64_t>& after) {
  svgscene::Transaction tx = scene.begin(label);
  const bool edited = !d.empty() && peSetEditedD(d, tx);
  bool any = edited;
  // set_attr stands before the ||, so it runs for each companion; with any in front, the first
  // success would skip the remaining writes.
  for (const CompanionEdit& e : companions) any = tx.set_attr(peCo[e.index].node, "d", e.d) || any;
  if (!any) {
    tx.rollback();
    return false;
  }
  tx.set_selection(after);
  scene.commit(tx);
  if (edited) {
    peRaw = svgscene::tokenize_path_cmds(d);
    peDraft = peRaw;
    rebuildPEGripsFrom(peRaw);
    if (marks) peSelected = anchor_marks(*marks, peGrips);
  }
  for (const CompanionEdit& e : companions) {
    PECompanion& c = peCo[e.index];
    c.raw = svgscene::tokenize_path_cmds(e.d);
    c.draft = c.raw;
    pe_build_grips(c.raw, c.grips, c.lines);
    if (marks) c.selected = anchor_marks(e.marks, c.grips);
  }
  return true;
}

// Gathers the rounded data of the edited path and of companions with a selection before anything
// is written. An empty result means that path has nothing to change, and if all are empty the
// answer is still true: false means only that path edit is off.
bool PathEditSession::filletSelectedCornersRadius(svgscene::Scene& scene, double radius,
                                                  const std::vector<std::uint64_t>& after) {
  if (!pathEdit) return false;
  std::string d;
  std::vector<int> marks;
  if (!peSelected.empty()) d = svgscene::fillet_corners(pe_print_path_data(peRaw), as_ints(peSelected), &marks, radius);
  std::vector<CompanionEdit> companions;
  for (std::size_t i = 0; i < peCo.size(); ++i) {
    if (peCo[i].selected.empty()) continue;
    CompanionEdit e{i, {}, {}};
    e.d = svgscene::fillet_corners(pe_print_path_data(peCo[i].raw), as_ints(peCo[i].selected), &e.marks, radius);
    if (!e.d.empty()) companions.push_back(std::move(e));
  }
  if (d.empty() && companions.empty()) return true;
  commitPaths(scene, "Round corners", d, &marks, companions, after);
  return true;
}

// Runs like the corner rounding, except that an empty selection over all paths gives false here.
bool PathEditSession::smoothSelectedAnchors(svgscene::Scene& scene, const std::vector<std::uint64_t>& after) {
  if (!pathEdit || peSelectedPointTotal() == 0) return false;
  std::string d;
  std::vector<int> marks;
  if (!peSelected.empty()) d = svgscene::smooth_anchors(pe_print_path_data(peRaw), as_ints(peSelected), &marks);
  std::vector<CompanionEdit> companions;
  for (std::size_t i = 0; i < peCo.size(); ++i) {
    if (peCo[i].selected.empty()) continue;
    CompanionEdit e{i, {}, {}};
    e.d = svgscene::smooth_anchors(pe_print_path_data(peCo[i].raw), as_ints(peCo[i].selected), &e.marks);
    if (!e.d.empty()) companions.push_back(std::move(e));
  }
  if (d.empty() && companions.empty()) return true;
  commitPaths(scene, "Smooth", d, &marks, companions, after);
  return true;
}

// Works on the edited path alone and leaves selected companion anchors as they are. Codes other
// than 0, 4 and 6 return true with nothing written.
bool PathEditSession::pathEditSetSegType(svgscene::Scene& scene, int code, const std::vector<std::uint64_t>& after) {
  if (!pathEdit) return false;
  if (peSelected.empty() || (code != 0 && code != 4 && code != 6)) return true;
  const std::string d = svgscene::set_segment_type(pe_print_path_data(peRaw), as_ints(peSelected), code);
  commitMasterPathD(scene, d, "Toggle Path Segment Type", after);
  return true;
}

bool PathEditSession::pathEditCloneSelectedNodes(svgscene::Scene& scene, const std::vector<std::uint64_t>& after) {
  if (!pathEdit) return false;
  if (peSelected.empty()) return true;
  const std::string d = svgscene::add_midpoint_anchors(pe_print_path_data(peRaw), as_ints(peSelected));
  commitMasterPathD(scene, d, "Clone path node(s)", after);
  return true;
}

// Goes through deleteAcrossPaths() as soon as one companion has a selection, since the direct way
// below writes only the edited path. removed turns true only where the deletion has also ended
// path edit; the return value says merely that path edit was on.
bool PathEditSession::pathEditDeleteSelectedNodes(svgscene::Scene& scene, const std::vector<std::uint64_t>& after,
                                                  bool* removed, bool breakClosed) {
  *removed = false;
  if (!pathEdit) return false;
  if (std::any_of(peCo.begin(), peCo.end(), [](const PECompanion& c) { return !c.selected.empty(); })) {
    return deleteAcrossPaths(scene, breakClosed, removed);
  }
  if (peSelected.empty()) return true;
  std::int32_t lowest = *std::min_element(peSelected.begin(), peSelected.end());
  // The ordinal is read while the segment numbers still fit peRaw. After the deletion it serves to
  // select an anchor by its count, as the numbers may have shifted.
  const std::int32_t ordinal = peAnchorOrdinalOfSeg(lowest);
  bool emptied = false;
  const std::string d = svgscene::delete_path_nodes(pe_print_path_data(peRaw), as_ints(peSelected), &emptied,
                                                     breakClosed ? 1 : 0);
  // When the deletion empties the path, the element itself goes, and path edit ends only after the
  // commit. If the transaction recorded no change, it is rolled back and the session stays open.
  if (emptied) {
    svgscene::Transaction tx = scene.begin("Delete Elements");
    tx.remove(editedElement());
    tx.set_selection({});
    if (tx.changes.changes.empty()) {
      tx.rollback();
      return true;
    }
    scene.commit(tx);
    exitPathEditReselect(scene, false);
    *removed = true;
    return true;
  }
  if (commitMasterPathD(scene, d, "Delete node", after)) {
    peSelected.clear();
    peSelectAnchorOrdinal(std::max(ordinal, 0));
  }
  return true;
}

// Works in three stages: new data is computed for each path with a selection, one transaction
// writes or removes those paths, and the session is rebuilt around what remains. Path edit ends
// only when the edited path is gone and no companion survives.
bool PathEditSession::deleteAcrossPaths(svgscene::Scene& scene, bool breakClosed, bool* removed) {
  const std::int32_t ordinal =
      peSelected.empty() ? -1 : peAnchorOrdinalOfSeg(*std::min_element(peSelected.begin(), peSelected.end()));
  const int breaking = breakClosed ? 1 : 0;
  bool editedEmptied = false;
  std::string d;
  if (!peSelected.empty()) {
    d = svgscene::delete_path_nodes(pe_print_path_data(peRaw), as_ints(peSelected), &editedEmptied, breaking);
  }
  struct Kept {
    std::uint64_t node = 0;
    bool emptied = false;
    std::string d;
  };
  std::vector<Kept> kept;
  for (const PECompanion& c : peCo) {
    if (c.selected.empty()) continue;
    Kept k{c.node, false, {}};
    k.d = svgscene::delete_path_nodes(pe_print_path_data(c.raw), as_ints(c.selected), &k.emptied, breaking);
    kept.push_back(std::move(k));
  }
  svgscene::Transaction tx = scene.begin("Delete node");
  if (!peSelected.empty()) {
    if (editedEmptied) {
      tx.remove(editedElement());
    } else if (!d.empty()) {
      peSetEditedD(d, tx);
    }
  }
  std::vector<std::uint64_t> emptied;
  for (const Kept& k : kept) {
    if (k.emptied) {
      emptied.push_back(k.node);
    } else if (!k.d.empty()) {
      tx.set_attr(k.node, "d", k.d);
    }
  }
  tx.remove_each(emptied);
  if (tx.changes.changes.empty()) {
    tx.rollback();
    return true;
  }
  tx.set_selection({});
  scene.commit(tx);
  std::vector<std::uint64_t> survivors;
  for (const PECompanion& c : peCo) {
    const bool emptied =
        std::any_of(kept.begin(), kept.end(), [&](const Kept& k) { return k.node == c.node && k.emptied; });
    if (!emptied && scene.find(c.node)) survivors.push_back(c.node);
  }
  // The edited path counts as gone when its own deletion emptied it, when there is no edited
  // element, or when the scene no longer holds it.
  const bool gone =
      (!peSelected.empty() && editedEmptied) || editedElement() == 0 || !scene.find(editedElement());
  if (gone && survivors.empty()) {
    exitPathEditReselect(scene, true);
    *removed = true;
    return true;
  }
  // The first survivor takes over as the edited path and leaves the companion list: of survivors
  // 12 and 15, path 12 is edited and 15 stays a companion. peSpineGroup is zeroed so that the
  // commands below come from the node's own d and not from the old spine.
  if (gone) {
    pathEditNode = survivors.front();
    peSpineGroup = 0;
    survivors.erase(survivors.begin());
  }
  if (peSpineGroup) {
    // The spine was stamped anew: its commands are the ones written.
    peRaw = svgscene::tokenize_path_cmds(peSpineInfo.spine);
    rebuildPEGripsFrom(peRaw);
  } else if (const svgscene::Node* node = scene.find(pathEditNode)) {
    peRaw = svgscene::tokenize_path_cmds(node->attr("d"));
    // The transform and its inverse must be renewed along with the commands, because pathEditNode
    // may now be another node.
    peAbs = svgscene::world_transform(scene.root, pathEditNode);
    peInv = pe_inverse(peAbs);
    rebuildPEGripsFrom(peRaw);
  }
  peDraft = peRaw;
  // The companions are built anew from the scene, as their commands and selections date from
  // before the deletion.
  peCo.clear();
  for (std::uint64_t id : survivors) peAddCompanionNode(scene, id);
  peSelected.clear();
  // The ordinal counted anchors of the old edited path, so it means nothing once another path has
  // taken over.
  if (!gone) peSelectAnchorOrdinal(ordinal);
  return true;
}

// Adds an anchor in the stretch whose middle lies nearest the point. That middle is halfway along
// the straight line between neighbouring anchors, not on the curve, and distances are in device
// pixels. With identity transforms, anchors (0, 0), (10, 0), (10, 10) and a point at (9, 6), the
// middles are (5, 0) and (10, 5), so the second stretch is split.
bool PathEditSession::addNodeAtWorld(svgscene::Scene& scene, const PEView& view, svgscene::Point world,
                                     const std::vector<std::uint64_t>& after) {
  if (!pathEdit) return false;
  std::vector<const PEGrip*> anchors;
  for (const PEGrip& g : peGrips) {
    if (!g.ctrl) anchors.push_back(&g);
  }
  if (anchors.size() < 2) return false;
  const svgscene::Point device = view.camera.apply(world);
  std::int32_t seg = -1;
  double best = 0;
  for (std::size_t i = 0; i + 1 < anchors.size(); ++i) {
    // A stretch is named by the command of its end anchor; command 0 has none before it and can't
    // end one.
    if (anchors[i + 1]->seg <= 0) continue;
    const svgscene::Point mid = view.camera.apply(
        peAbs.apply({(anchors[i]->x + anchors[i + 1]->x) / 2, (anchors[i]->y + anchors[i + 1]->y) / 2}));
    const double d = std::hypot(mid.x - device.x, mid.y - device.y);
    if (seg < 0 || d < best) {
      best = d;
      seg = anchors[i + 1]->seg;
    }
  }
  if (seg < 0) return false;
  const std::string d = svgscene::add_midpoint_anchors(pe_print_path_data(peRaw), {seg});
  const bool done = commitMasterPathD(scene, d, "Clone path node(s)", after);
  peSelected.clear();
  return done;
}

bool PathEditSession::cornerAnchorAtWorld(svgscene::Scene& scene, const PEView& view, svgscene::Point world,
                                          const std::vector<std::uint64_t>& after) {
  if (!pathEdit) return false;
  const std::int32_t seg = peNearestAnchorSeg(view, world);
  if (seg < 0) return false;
  const std::string d = svgscene::make_corner_anchor(pe_print_path_data(peRaw), seg);
  const bool done = commitMasterPathD(scene, d, "Convert Anchor Point", after);
  peSelected.clear();
  return done;
}

// dx and dy are in the path's own coordinates, unlike the nudge's world step: on a path scaled by
// 2, a dx of 5 comes to 10 in the world. The move is made on a copy, so peRaw isn't altered ahead
// of the commit.
bool PathEditSession::pathEditMoveSelectedPointsDx(svgscene::Scene& scene, double dx, double dy,
                                                   const std::vector<std::uint64_t>& after) {
  if (!pathEdit) return false;
  if ((dx == 0 && dy == 0) || peSelected.empty()) return true;
  std::vector<RawSeg> moved = peRaw;
  for (std::int32_t seg : peSelected) pe_move_anchor(moved, seg, dx, dy);
  commitMasterPathD(scene, svgscene::normalize_path_data(pe_print_path_data(moved)), "Move path point(s)", after);
  return true;
}

// Sets only the first selected anchor, turning the wanted position into an offset: from (10, 20)
// to (15, 20) it moves by (5, 0). Both positions are in the path's own coordinates.
bool PathEditSession::pathEditSetSelectedAnchorX(svgscene::Scene& scene, double x, double y,
                                                 const std::vector<std::uint64_t>& after) {
  if (!pathEdit) return false;
  if (peSelected.empty() || !valid_seg(peRaw, peSelected.front())) return true;
  const AbsSeg at = pe_abs_segs(peRaw)[static_cast<std::size_t>(peSelected.front())];
  if (at.x == x && at.y == y) return true;
  std::vector<RawSeg> moved = peRaw;
  pe_move_anchor(moved, peSelected.front(), x - at.x, y - at.y);
  commitMasterPathD(scene, svgscene::normalize_path_data(pe_print_path_data(moved)), "Move path point(s)", after);
  return true;
}

// The mean is taken in world coordinates, so that anchors of paths with different transforms meet
// in one place. "x" evens out x alone, "y" y alone, and any other axis both. Anchors at (0, 0) and
// (10, 4) have the mean (5, 2), so "x" moves them to (5, 0) and (5, 4). Fewer than two anchors
// return true with nothing written.
bool PathEditSession::pathEditAverageSelectedPoints(svgscene::Scene& scene, const std::string& axis,
                                                    const std::vector<std::uint64_t>& after) {
  if (!pathEdit) return false;
  const char mode = axis == "x" ? 'x' : axis == "y" ? 'y' : 'b';
  struct Entry {
    int owner;  // -1 the edited path, else the companion's index
    std::int32_t seg;
    svgscene::Point world;
  };
  std::vector<Entry> entries;
  const std::vector<AbsSeg> own = pe_abs_segs(peRaw);
  for (std::int32_t seg : peSelected) {
    if (!valid_seg(peRaw, seg)) continue;
    const AbsSeg& a = own[static_cast<std::size_t>(seg)];
    entries.push_back({-1, seg, peAbs.apply({a.x, a.y})});
  }
  for (std::size_t i = 0; i < peCo.size(); ++i) {
    const std::vector<AbsSeg> abs = pe_abs_segs(peCo[i].raw);
    for (std::int32_t seg : peCo[i].selected) {
      if (!valid_seg(peCo[i].raw, seg)) continue;
      const AbsSeg& a = abs[static_cast<std::size_t>(seg)];
      entries.push_back({static_cast<int>(i), seg, peCo[i].abs.apply({a.x, a.y})});
    }
  }
  if (entries.size() < 2) return true;
  svgscene::Point mean{0, 0};
  for (const Entry& e : entries) {
    mean.x += e.world.x / static_cast<double>(entries.size());
    mean.y += e.world.y / static_cast<double>(entries.size());
  }
  // Moves are gathered in one copy per path, so several anchors of a path end up in a single new
  // d.
  std::vector<RawSeg> edited = peRaw;
  bool edited_changed = false;
  std::vector<std::vector<RawSeg>> co(peCo.size());
  std::vector<bool> co_changed(peCo.size(), false);
  for (std::size_t i = 0; i < peCo.size(); ++i) co[i] = peCo[i].raw;
  for (const Entry& e : entries) {
    const svgscene::Point target{mode == 'y' ? e.world.x : mean.x, mode == 'x' ? e.world.y : mean.y};
    const svgscene::Mat3& inv = e.owner < 0 ? peInv : peCo[static_cast<std::size_t>(e.owner)].inv;
    // Target and present place both go through the inverse before the subtraction, which cancels
    // the translation and leaves an offset in the path's own coordinates. On a path scaled by 2, a
    // world move of 6 becomes 3.
    const svgscene::Point t = inv.apply(target), c = inv.apply(e.world);
    const double dx = t.x - c.x, dy = t.y - c.y;
    if (dx == 0 && dy == 0) continue;
    if (e.owner < 0) {
      pe_move_anchor(edited, e.seg, dx, dy);
      edited_changed = true;
    } else {
      pe_move_anchor(co[static_cast<std::size_t>(e.owner)], e.seg, dx, dy);
      co_changed[static_cast<std::size_t>(e.owner)] = true;
    }
  }
  std::vector<CompanionEdit> companions;
  for (std::size_t i = 0; i < peCo.size(); ++i) {
    if (co_changed[i]) companions.push_back({i, svgscene::normalize_path_data(pe_print_path_data(co[i])), {}});
  }
  if (!edited_changed && companions.empty()) return true;
  commitPaths(scene, "Average path points",
              edited_changed ? svgscene::normalize_path_data(pe_print_path_data(edited)) : std::string(), nullptr,
              companions, after);
  return true;
}

// Needs exactly one selected anchor, else it returns true with nothing done. out starts at -1,
// which valid_seg() refuses, so after a commit the selection stays empty unless
// open_close_subpath() names a command of the path.
bool PathEditSession::pathEditOpenCloseSubpath(svgscene::Scene& scene, const std::vector<std::uint64_t>& after) {
  if (!pathEdit) return false;
  if (peSelected.size() != 1) return true;
  int out = -1;
  const std::string d = svgscene::open_close_subpath(pe_print_path_data(peRaw), peSelected.front(), &out);
  if (commitMasterPathD(scene, d, "Toggle path open/close", after)) {
    peSelected.clear();
    if (valid_seg(peRaw, out)) peSelected.push_back(out);
  }
  return true;
}

// Gives the anchor a reorient would act on, or -1 for none. A selection in a companion rules it
// out, since the command rewrites only the edited path.
std::int32_t PathEditSession::pathEditReorientTargetSeg() const {
  if (!pathEdit || peSelected.empty()) return -1;
  for (const PECompanion& c : peCo) {
    if (!c.selected.empty()) return -1;
  }
  return svgscene::reorient_target(pe_print_path_data(peRaw), as_ints(peSelected));
}

bool PathEditSession::pathEditReorientSubpath(svgscene::Scene& scene, const std::vector<std::uint64_t>& after) {
  if (!pathEdit) return false;
  const std::int32_t target = pathEditReorientTargetSeg();
  if (target < 0) return true;
  int out = -1;
  const std::string d = svgscene::reorient_subpath(pe_print_path_data(peRaw), target, &out);
  if (commitMasterPathD(scene, d, "Reorient path", after)) {
    peSelected.clear();
    if (valid_seg(peRaw, out)) peSelected.push_back(out);
  }
  return true;
}

// Joins exactly two selected anchors of the edited path. False covers a wrong count as well as an
// edit that wasn't committed, and the selection is cleared only on success, as its numbers may no
// longer fit the path.
bool PathEditSession::pathEditJoinSelectedAnchors(svgscene::Scene& scene, const std::vector<std::uint64_t>& after) {
  if (!pathEdit || peSelected.size() != 2) return false;
  const std::string d = svgscene::join_anchors(pe_print_path_data(peRaw), peSelected[0], peSelected[1]);
  if (!commitMasterPathD(scene, d, "Join Paths", after)) return false;
  peSelected.clear();
  return true;
}

// count covers the edited path's selection only; x and y are its first anchor's, in the
// coordinates that pathEditSetSelectedAnchorX() takes.
PathEditSession::AnchorInfo PathEditSession::pathEditSelectedAnchorInfo() const {
  AnchorInfo info;
  if (!pathEdit || peSelected.empty()) return info;
  info.count = peSelected.size();
  if (valid_seg(peRaw, peSelected.front())) {
    const AbsSeg a = pe_abs_segs(peRaw)[static_cast<std::size_t>(peSelected.front())];
    info.x = a.x;
    info.y = a.y;
  }
  return info;
}

// Turns one world step into each path's own step through its inverse. Only the linear part is
// used, since a translation must not change a distance: a path scaled by 2 takes (0.5, 0) for a
// world step of (1, 0).
bool PathEditSession::nudgeSelectedNodesDx(svgscene::Scene& scene, double dx, double dy,
                                           const std::vector<std::uint64_t>& after) {
  if (!pathEdit || peSelectedPointTotal() == 0 || (dx == 0 && dy == 0)) return false;
  // The step is a world distance: a scaled path moves as far on screen as
  // an unscaled companion.
  const svgscene::Point own = linear(peInv, dx, dy);
  std::vector<RawSeg> moved = peRaw;
  for (std::int32_t seg : peSelected) pe_move_anchor(moved, seg, own.x, own.y);
  std::vector<CompanionEdit> companions;
  for (std::size_t i = 0; i < peCo.size(); ++i) {
    if (peCo[i].selected.empty()) continue;
    const svgscene::Point step = linear(peCo[i].inv, dx, dy);
    std::vector<RawSeg> c = peCo[i].raw;
    for (std::int32_t seg : peCo[i].selected) pe_move_anchor(c, seg, step.x, step.y);
    companions.push_back({i, svgscene::normalize_path_data(pe_print_path_data(c)), {}});
  }
  // An empty d makes commitPaths() leave the edited path alone when only companions have selected
  // anchors.
  const std::string d = peSelected.empty() ? std::string() : svgscene::normalize_path_data(pe_print_path_data(moved));
  return commitPaths(scene, "Move path point", d, nullptr, companions, after);
}

}  // namespace skiabridge
