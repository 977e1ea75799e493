// Transform previews and commits, Move and Transform Each.

#include <cmath>
#include <fstream>
#include <random>
#include <unordered_set>

#include "SkiaBridge/vector-facade/transform.h"

#include "SkiaBridge/master/master_measures.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/edit.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/clone_following.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/paint_adjustments.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/scene/changes.h"
#include "vector-engine/scene/node_lookup.h"

namespace skiabridge {

using svgscene::Mat3;
using svgscene::Node;
using svgscene::Rect;

namespace {

// Builds the matrix about the origin; transform_matrix moves it to the pivot. Scales arrive in
// percent, so 100 becomes 1, and the angle is negated because positive angles turn
// counter-clockwise on screen.
std::optional<Mat3> kind_matrix(std::string_view kind, std::string_view axis, double sx, double sy, double angle) {
  if (kind == "scale") return Mat3::scale(sx / 100, sy / 100);
  if (kind == "rotate") return Mat3::rotate(-angle);
  if (kind == "reflect") {
    if (axis == "horizontal") return Mat3::scale(1, -1);
    // Read from right to left: the mirror axis is turned onto the horizontal, the flip is made
    // there, and the axis is turned back. At angle 0 this equals the horizontal case; at 90 the
    // point (1, 0) lands on (-1, 0), the same as the left-right mirror below.
    if (axis == "free") return Mat3::rotate(-angle) * Mat3::scale(1, -1) * Mat3::rotate(angle);
    return Mat3::scale(-1, 1);
  }
  // An axis other than "vertical", the empty one included, slants horizontally.
  if (kind == "shear") return axis == "vertical" ? Mat3::skew_y(angle) : Mat3::skew_x(angle);
  return std::nullopt;
}

// The transform about the pivot; none for the identity and for unknown
// kinds.
std::optional<Mat3> transform_matrix(std::string_view kind, std::string_view axis, double sx, double sy, double angle,
                                     svgscene::Point pivot) {
  const std::optional<Mat3> k = kind_matrix(kind, axis, sx, sy, angle);
  if (!k) return std::nullopt;
  // The rightmost factor applies first: the pivot goes to the origin, the change is made, and the
  // pivot goes back. With a 200% scale about (10, 10), the point (15, 10) becomes (5, 0), then
  // (10, 0), then (20, 10), while the pivot itself stays put.
  const Mat3 m = Mat3::translate(pivot.x, pivot.y) * *k * Mat3::translate(-pivot.x, -pivot.y);
  if (m.is_identity()) return std::nullopt;
  return m;
}

// `world`, a change of the root's coordinates, put in front of each node's
// own transform: that place reads it in the node's parent's coordinates, so
// it goes there through the parent's matrix, and a node inside a turned or
// scaled group turns about the same world point as one on the page.
void prepend_world(svgscene::Scene& scene, svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids,
                   const Mat3& world) {
  for (const std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node == nullptr) continue;
    const Mat3 parent = svgscene::parent_world(scene, id);
    const std::optional<Mat3> inverse = svgscene::renderer::inverse_of(parent);
    // With parent P and world change W, the local matrix is P⁻¹·W·P, so P times it equals W·P.
    // Inside a group scaled by 2, a world move of 10 is written as a move of 5. A parent that has
    // no inverse, such as one scaled to zero, gets the world matrix unchanged.
    const Mat3 local = inverse ? *inverse * world * parent : world;
    if (local.is_identity()) continue;
    const std::string matrix = svgscene::format_matrix(local);
    const std::string old = node->attr("transform");
    // In an SVG transform list the leftmost entry applies last, so the new matrix acts on the
    // result of the old transform. The old text is kept as written instead of being multiplied in.
    tx.set_attr(id, "transform", old.empty() ? matrix : matrix + " " + old);
  }
}

// The anchor point of the elements' united bounds; none when they are empty.
std::optional<svgscene::Point> anchor_point(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids,
                                            std::int64_t anchor) {
  Rect box;
  // Elements inside listed ones add nothing to the union.
  for (const std::uint64_t id : wexo_top_level(scene, ids)) {
    if (const Node* node = scene.find(id)) box.unite(wexo_visual_bounds(scene, *node));
  }
  if (box.empty()) return std::nullopt;
  // The cast turns a negative anchor into a huge number, so one comparison catches both ends: -1
  // and 9 both become cell 4, the centre.
  const std::uint64_t cell = static_cast<std::uint64_t>(anchor) <= 8 ? static_cast<std::uint64_t>(anchor) : 4;
  const double row = static_cast<double>(cell / 3);
  const double column = static_cast<double>(cell % 3);
  // Row and column run from 0 to 2 and are halved into 0, ½ and 1 of the box. Cell 5 is row 1,
  // column 2: the right edge at half height.
  return svgscene::Point{box.x0 + column * (box.x1 - box.x0) / 2, box.y0 + row * (box.y1 - box.y0) / 2};
}

std::uint32_t random_seed() {
  std::uint32_t seed = 0;
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  // A failed open or a short read makes the stream false, and the seed then comes from the
  // standard library's random device.
  if (urandom.read(reinterpret_cast<char*>(&seed), sizeof seed)) return seed;
  return std::random_device{}();
}

// A number in [0, 1) from two outputs, low word first.
double unit_draw(std::mt19937& generator) {
  // The two draws are separate statements because C++ leaves the order of operands within one
  // expression open, and the low word must come first. A low word of 0 and a high word of 2^31
  // give 0.5.
  const double lo = generator();
  const double hi = generator();
  return (lo + hi * 4294967296.0) * 0x1p-64;
}

}  // namespace

svgscene::Scene* VectorTransform::master() const { return session_.masterScene(); }

void VectorTransform::closePreview() {
  // The rollback writes to the master, so it needs the scene to be present and the transaction to
  // be still open. The stored transaction is dropped in either case.
  if (previewTx_ && master() && previewTx_->open) previewTx_->rollback();
  previewTx_.reset();
}

bool VectorTransform::previewChangesAttributesOnly() const {
  if (!previewTx_ || !previewTx_->open) return false;
  // One change of another kind is enough to refuse. An open preview with no changes passes and
  // answers true.
  for (const std::unique_ptr<svgscene::Change>& change : previewTx_->changes.changes) {
    const svgscene::ChangeKind kind = change->kind();
    if (kind != svgscene::ChangeKind::set_attr && kind != svgscene::ChangeKind::set_attr_run &&
        kind != svgscene::ChangeKind::set_ordered_attrs) {
      return false;
    }
  }
  return true;
}

svgscene::IdSet VectorTransform::previewNodeIds() const {
  svgscene::IdSet ids;
  if (previewTx_ && previewTx_->open) previewTx_->changes.collect(ids);
  return ids;
}

// The recorded changes are undone against nodes looked up in the copy, while the transaction stays
// open on the master. Undoing is limited to attribute changes; for a preview with other kinds of
// change the copy is left untouched, still showing the preview.
void VectorTransform::removePreviewFrom(svgscene::Node& copy) {
  if (!previewChangesAttributesOnly()) return;
  svgscene::NodeLookup lookup(copy);
  previewTx_->changes.unapply(lookup);
}

int VectorTransform::commitPreview(std::string label) {
  // A transaction that is already closed, or whose scene is gone, is dropped here without a
  // rollback and reported as 0.
  if (!previewTx_ || !master() || !previewTx_->open) {
    previewTx_.reset();
    return 0;
  }
  // Read ahead of the commit, because the transaction is gone by the time the answer is formed.
  const bool empty = previewTx_->changes.changes.empty();
  master()->commit_preview(*previewTx_, std::move(label));
  previewTx_.reset();
  return empty ? 2 : 1;
}

// Expects closePreview to have run: a transaction still stored here would be replaced without the
// explicit rollback that closePreview makes. The new one is filled first and stored afterwards.
bool VectorTransform::openMatrixPreview(std::string label, const std::vector<std::uint64_t>& ids, const Mat3& matrix) {
  svgscene::Transaction tx = master()->begin(std::move(label), true);
  prependOnce(tx, ids, matrix);
  previewTx_.emplace(std::move(tx));
  return true;
}

void VectorTransform::prependOnce(svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids,
                                  const Mat3& matrix) {
  svgscene::Scene& scene = *master();
  // The first callback tells the clone handling which world matrix each listed element gets, here
  // the same for all; the second does the actual writing.
  svgscene::change_clones_once(
      scene, tx, ids, [&](std::size_t) { return matrix; }, [&] { prepend_world(scene, tx, ids, matrix); });
}

bool VectorTransform::commitTargets(svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids, bool copy,
                                  std::vector<std::uint64_t>* targets, std::vector<std::uint64_t>* result) {
  if (copy) {
    *targets = session_.edits().copySelection(tx, ids, result);
    // When the copy step names no particular copies to answer with, all of the copies are
    // answered.
    if (result->empty()) *result = *targets;
    return !targets->empty();
  }
  *targets = ids;
  // Partners are added before the reduction to top-level elements. In the other order, a partner
  // lying inside a listed group would move once with the group and once by itself. The answer
  // remains the elements the caller named, without the added partners.
  wexo_add_area_partners(*master(), *targets);
  *targets = wexo_top_level(*master(), *targets);
  *result = ids;
  return true;
}

bool VectorTransform::transformPreview(const std::vector<std::string>& nids, std::optional<std::string_view> kind,
                                           double sx, double sy, double angle, std::optional<std::string_view> axis,
                                           std::int64_t anchor) {
  if (!kind || !master()) return false;
  // Closed before anything is measured, so each preview starts from the committed geometry.
  // Otherwise the steps of a drag would build on each other, and a 200% scale previewed twice
  // would show 400%.
  closePreview();
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return false;
  // The pivot comes from the elements as named. Area partners join the targets only afterwards, so
  // they do not shift it.
  const std::optional<svgscene::Point> pivot = anchor_point(*master(), ids, anchor);
  if (!pivot) return false;
  const std::optional<Mat3> matrix = transform_matrix(*kind, axis.value_or(""), sx, sy, angle, *pivot);
  if (!matrix) return false;
  std::vector<std::uint64_t> targets = ids;
  wexo_add_area_partners(*master(), targets);
  return openMatrixPreview("transform-preview", wexo_top_level(*master(), targets), *matrix);
}

bool VectorTransform::movePreview(const std::vector<std::string>& nids, double dx, double dy) {
  if (!master()) return false;
  closePreview();
  // Tested after the old preview is closed: dragging back to the start removes the shown offset
  // and leaves no preview open.
  if (dx == 0 && dy == 0) return false;
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return false;
  std::vector<std::uint64_t> targets = ids;
  wexo_add_area_partners(*master(), targets);
  targets = wexo_top_level(*master(), targets);
  // As the move itself: a clone dragged with its original moves once.
  svgscene::Transaction tx = master()->begin("move-preview", true);
  svgscene::change_clones_last(*master(), targets, [&](std::size_t i, double carried_x, double carried_y) {
    // The carried amounts are the part of the move the element already gets through its original.
    // With dx 10 and 10 carried nothing is written; with 4 carried the element moves by the
    // remaining 6.
    if (dx == carried_x && dy == carried_y) return;
    prepend_world(*master(), tx, {targets[i]}, Mat3::translate(dx - carried_x, dy - carried_y));
  });
  previewTx_.emplace(std::move(tx));
  return true;
}

std::vector<std::string> VectorTransform::transformCommit(const std::vector<std::string>& nids,
                                                              std::optional<std::string_view> kind, double sx,
                                                              double sy, double angle,
                                                              std::optional<std::string_view> axis,
                                                              std::int64_t anchor, double pivot_x, double pivot_y,
                                                              bool has_pivot, bool copy,
                                                              std::optional<std::string_view> label) {
  if (!kind || !master()) return {};
  closePreview();
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return {};
  std::optional<svgscene::Point> pivot;
  // The given pivot is used only when the anchor is outside 0..8, negative values included through
  // the cast. A valid cell takes its point from the bounds even if a pivot was passed, and an
  // outside anchor without a pivot means the centre.
  if (static_cast<std::uint64_t>(anchor) >= 9 && has_pivot) {
    pivot = svgscene::Point{pivot_x, pivot_y};
  } else {
    pivot = anchor_point(*master(), ids, anchor);
  }
  if (!pivot) return {};

  svgscene::Transaction tx = master()->begin(label ? std::string(*label) : std::string("Transform"));
  // Area texts go with their frames, which keep the box the step gives them.
  tx.frames_placed = true;
  std::vector<std::uint64_t> targets;
  std::vector<std::uint64_t> result;
  if (!commitTargets(tx, ids, copy, &targets, &result)) return {};

  if (*kind == "scale") {
    // Empty at 100% by 100%, where the matrix is the identity. The clone handling then gets a
    // plain identity, and the loop below writes no matrices.
    const std::optional<Mat3> fallback = transform_matrix("scale", "", sx, sy, 0, *pivot);
    const double fx = sx / 100;
    const double fy = sy / 100;
    svgscene::Scene& scene = *master();
    // A rewrite happens only where nothing above is transformed, and the
    // matrix goes in through each parent: the world sees the fallback as it is.
    const auto world = [&](std::size_t) { return fallback ? *fallback : Mat3{}; };
    svgscene::change_clones_once(scene, tx, targets, world, [&] {
      std::vector<std::uint64_t> scaled;
      // One lookup for every target: a scan of the tree per target made a
      // large selection quadratic.
      const svgscene::ElementIdMap element_ids(scene.root);
      for (const std::uint64_t id : targets) {
        const svgscene::RewriteResult r =
            svgscene::scale_nodes(scene, element_ids, tx, {id}, fx, fy, pivot->x, pivot->y);
        // Rewritten elements are collected across all targets, so that stroke widths and patterns
        // are adjusted in one pass after the loop. Elements that take the matrix instead are not
        // in this list.
        scaled.insert(scaled.end(), r.rewritten.begin(), r.rewritten.end());
        // What the rewrite could not reach (the target, or members of a
        // group beside rewritten ones) takes the matrix, each once.
        if (!fallback) continue;
        // Reduced to the outermost elements, since a member below one that takes the matrix would
        // be scaled twice.
        prepend_world(scene, tx, wexo_top_level(scene, r.needs_transform), *fallback);
      }
      if (!scaled.empty() && svgscene::scale_strokes()) {
        // A stroke has one width, so it scales by the geometric mean of the two factors: 400% by
        // 100% gives √(4 · 1) = 2. The absolute value keeps the root defined when one factor is
        // negative, as in a mirroring scale.
        svgscene::scale_stroke_widths(scene.root, tx, scaled, std::sqrt(std::abs(fx * fy)));
      }
      if (!scaled.empty() && svgscene::transform_patterns()) {
        // The same scale about the pivot, built again here because the fallback may be empty.
        svgscene::transform_pattern_fills(
            scene.root, tx, scaled,
            Mat3::translate(pivot->x, pivot->y) * Mat3::scale(fx, fy) * Mat3::translate(-pivot->x, -pivot->y));
      }
    });
  } else {
    const std::optional<Mat3> matrix = transform_matrix(*kind, axis.value_or(""), sx, sy, angle, *pivot);
    if (matrix) {
      prependOnce(tx, targets, *matrix);
    } else if (!copy) {
      // Without a matrix there is nothing to change, so a plain transform ends here. A copy goes
      // on, and the duplicates are committed in place, untransformed.
      return {};
    }
  }
  tx.set_selection(result);
  if (tx.changes.changes.empty()) return {};
  master()->commit(tx);
  // The step is committed first, then nids are seeded, and only then are the nids for the answer
  // read.
  session_.masterSeedUnmarkedNids();
  return session_.existingNids(result);
}

std::vector<std::string> VectorTransform::moveSelection(const std::vector<std::string>& nids, double dx, double dy,
                                                            bool copy, std::optional<std::string_view> label) {
  if (!master()) return {};
  closePreview();
  // A zero move is refused only without copy; with it, the call duplicates the elements in place.
  if (!copy && dx == 0 && dy == 0) return {};
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return {};
  svgscene::Transaction tx = master()->begin(label ? std::string(*label) : std::string("Move"));
  tx.frames_placed = true;
  std::vector<std::uint64_t> targets;
  std::vector<std::uint64_t> result;
  if (!commitTargets(tx, ids, copy, &targets, &result)) return {};
  if (dx != 0 || dy != 0) {
    svgscene::RewriteResult moved;
    // The move records in `moved` what it rewrote, and the paint servers are shifted from that
    // record, so the two calls must keep this order.
    wexo_move_elements(*master(), tx, targets, dx, dy, moved);
    svgscene::translate_paint_servers(master()->root, tx, moved, dx, dy);
  }
  tx.set_selection(result);
  if (tx.changes.changes.empty()) return {};
  master()->commit(tx);
  session_.masterSeedUnmarkedNids();
  return session_.existingNids(result);
}

std::vector<std::string> VectorTransform::transformEach(const std::vector<std::string>& nids, double scale_h,
                                                            double scale_v, double move_h, double move_v,
                                                            double angle, bool random, bool copy) {
  if (!master()) return {};
  closePreview();
  const double sx = scale_h / 100;
  const double sy = scale_v / 100;
  // With `random` set, neutral values get past this test, but they draw neutral results: each
  // matrix is then the identity, no units are collected, and the call still answers nothing.
  if (sx == 1 && sy == 1 && move_h == 0 && move_v == 0 && angle == 0 && !random) return {};
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return {};
  svgscene::Transaction tx = master()->begin("Transform Each");
  std::vector<std::uint64_t> targets;
  if (copy) {
    std::vector<std::uint64_t> named;
    const std::vector<std::uint64_t> all = session_.edits().copySelection(tx, ids, &named);
    if (all.empty()) return {};
    targets = named.empty() ? all : named;
  } else {
    // Area partners are not added here, unlike in the other commits; the loop below pairs each
    // text with its frame so that both share one matrix.
    targets = wexo_top_level(*master(), ids);
  }

  std::mt19937 generator(random_seed());
  // Each target's matrix comes from its box before the step changes anything.
  // An area-text pair is one object: a member transformed with its partner
  // is not transformed again on its own.
  std::unordered_set<std::uint64_t> done;
  std::vector<std::vector<std::uint64_t>> units;
  std::vector<Mat3> matrices;
  svgscene::VisualMeasure measure(*master());
  for (const std::uint64_t id : targets) {
    const Node* node = master()->find(id);
    if (node == nullptr || done.count(id) != 0) continue;
    const Rect box = measure(*node);
    // A box flat in one direction, such as that of a straight line, still has a usable centre.
    // Only one without width and height is skipped.
    if (box.empty() || (box.x1 - box.x0 == 0 && box.y1 - box.y0 == 0)) continue;
    double mx = move_h;
    double my = move_v;
    double a = angle;
    double fx = sx;
    double fy = sy;
    if (random) {
      // The draw is stretched from 0..1 to -1..1, so a move or angle may go either way: with
      // move_h 10, a draw of 0.75 gives 5 and one of 0.25 gives -5.
      mx = move_h * (2 * unit_draw(generator) - 1);
      my = move_v * (2 * unit_draw(generator) - 1);
      a = angle * (2 * unit_draw(generator) - 1);
      // The factor falls between 1 and the one asked for, never on the other side of 1: at 150%, a
      // draw of 0.5 gives 1.25. Width and height are drawn separately, so proportions can change.
      fx = 1 + (sx - 1) * unit_draw(generator);
      fy = 1 + (sy - 1) * unit_draw(generator);
    }
    const double cx = box.x0 + (box.x1 - box.x0) * 0.5;
    const double cy = box.y0 + (box.y1 - box.y0) * 0.5;
    // Read from right to left: the centre goes to the origin, the element is scaled and then
    // turned, the centre goes back, and the move comes last. Being last, the move is neither
    // scaled nor turned.
    const Mat3 m = Mat3::translate(mx, my) * Mat3::translate(cx, cy) * Mat3::rotate(-a) * Mat3::scale(fx, fy) *
                   Mat3::translate(-cx, -cy);
    if (m.is_identity()) continue;
    std::vector<std::uint64_t> pair{id};
    // The partner joins with the same matrix even if it was not among the targets, so text and
    // frame turn about one centre. A partner already handled is left out.
    if (const Node* partner = area_text_partner(*master(), *node); partner != nullptr && done.count(partner->id) == 0) {
      pair.push_back(partner->id);
    }
    done.insert(pair.begin(), pair.end());
    // units[i] and matrices[i] belong together, so both lists must grow in step.
    units.push_back(std::move(pair));
    matrices.push_back(m);
  }
  if (units.empty()) return {};
  // A clone transformed with its original turns about its own centre, not
  // about its original's.
  svgscene::Scene& scene = *master();
  svgscene::change_clones_once(
      scene, tx, units, [&](std::size_t i) { return matrices[i]; },
      [&] {
        for (std::size_t i = 0; i < units.size(); ++i) prepend_world(scene, tx, units[i], matrices[i]);
      });
  // The selection and the answer hold all targets, including those skipped above for a pointlike
  // box or an identity matrix.
  tx.set_selection(targets);
  if (tx.changes.changes.empty()) return {};
  master()->commit(tx);
  session_.masterSeedUnmarkedNids();
  return session_.existingNids(targets);
}

}  // namespace skiabridge
