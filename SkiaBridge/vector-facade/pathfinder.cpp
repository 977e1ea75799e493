// Pathfinder: operands, their outlines and fill rules, and the boolean
// operations that combine them into one path or break them into pieces.

#include "SkiaBridge/vector-facade/pathfinder.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include "SkiaBridge/master/master_measures.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/effects/path_refit.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_booleans.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

using svgscene::ElementKind;
using svgscene::is_shape_kind;
using svgscene::Mat3;
using svgscene::Node;
using svgscene::NodeType;
using svgscene::PathData;

namespace {

// Carried from an operand to the path that replaces it, in this order.
constexpr std::array<std::string_view, 9> kPaintProperties = {
    "fill",           "fill-opacity",     "stroke",          "stroke-width", "stroke-opacity",
    "stroke-dasharray", "stroke-linecap", "stroke-linejoin", "opacity"};

// The tolerance of the curve refit of every result.
constexpr double kRefitTolerance = 0.1;

// Operation codes handed through combine() to path_boolean, so the numbers have to match what that
// function expects.
constexpr int kUnite = 0;
constexpr int kMinus = 1;
constexpr int kIntersect = 2;
constexpr int kExclude = 3;

bool is_element(const Node& node) { return node.type == NodeType::element; }
bool is_container(const Node& node) { return node.kind == ElementKind::svg || node.kind == ElementKind::g; }

// Pictures and the like have a box but no outline to combine.
PathData own_outline(const Node& node) {
  return is_shape_kind(node.kind) ? svgscene::shape_path(node) : PathData{};
}

// An outline together with the fill rule it must be read with, since operands of one union can
// differ in that rule.
struct Flagged {
  PathData path;
  bool even_odd = false;
};

// The order of the two paths matters for kMinus, which takes b away from a. Each path brings its
// own fill rule.
PathData combine(const PathData& a, const PathData& b, int code, bool a_even_odd, bool b_even_odd) {
  return svgscene::path_boolean(a, b, code, a_even_odd, b_even_odd);
}

// Balanced pairwise union, so that many operands cost log n passes.
PathData union_all(std::vector<Flagged> items) {
  // An empty list gives an empty path, and this check also protects the front() at the end.
  if (items.empty()) return {};
  while (items.size() > 1) {
    std::vector<Flagged> next;
    next.reserve(items.size() / 2 + 1);
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
      // Each pair is read with its own fill rules. The union that comes out is marked as not
      // even-odd for the next pass.
      next.push_back({combine(items[i].path, items[i + 1].path, kUnite, items[i].even_odd, items[i + 1].even_odd),
                      false});
    }
    // An odd item out moves to the next pass unchanged, so five items become three, then two, then
    // one.
    if (items.size() % 2 == 1) next.push_back(std::move(items.back()));
    items = std::move(next);
  }
  return std::move(items.front().path);
}

// The node's outline in its own coordinates and whether a union already
// resolved its fill rule.
PathData operand_path(const Node& node, bool* resolved) {
  *resolved = false;
  PathData path = own_outline(node);
  // A shape's own outline wins. Only a group or svg without one goes on to gather the outlines
  // below it, and any other element ends here with an empty path.
  if (!path.segments.empty() || !is_container(node)) return path;
  WexoOutlines outlines;
  // Starting from the identity matrix keeps the gathered outlines in the group's own space.
  // collectOperands applies the group's world transform afterwards.
  wexo_collect_outlines(node, Mat3{}, wexo_effective_paint(node, WexoPaintAttrs{}), outlines);
  if (outlines.paths.empty()) return {};
  std::vector<Flagged> items;
  items.reserve(outlines.paths.size());
  for (std::size_t i = 0; i < outlines.paths.size(); ++i) {
    items.push_back({std::move(outlines.paths[i]), outlines.even_odd[i]});
  }
  path = union_all(std::move(items));
  *resolved = !path.segments.empty();
  return path;
}

// Turns a boolean result into the text of a d attribute, with its curves refitted. An empty path
// gives an empty string, which callers take as "no result". The tolerance counts in the
// coordinates the path has at this point, so callers map the path into its final space first.
std::string result_text(const PathData& path) {
  if (path.segments.empty()) return {};
  return svgscene::refit_path_data(svgscene::write_path_data(path), kRefitTolerance);
}

using AttrList = std::vector<std::pair<std::string, std::string>>;

AttrList paint_pairs(const Node& node, bool drop_stroke) {
  AttrList pairs;
  for (const std::string_view property : kPaintProperties) {
    if (drop_stroke && (property == "stroke" || property == "stroke-width")) continue;
    // Properties without a value are left out, so the new path gets no empty attributes.
    std::string value = wexo_paint_style_value(node, property);
    if (!value.empty()) pairs.emplace_back(std::string(property), std::move(value));
  }
  return pairs;
}

// A single selected group with enough members stands for its members.
void expand_group(const svgscene::Scene& scene, std::vector<std::uint64_t>& ids) {
  // Applies only to a lone id. A group with fewer than two usable members stays in the list as one
  // id, and the callers then stop because they need two operands.
  if (ids.size() != 1) return;
  const Node* node = scene.find(ids.front());
  if (node == nullptr) return;
  const std::vector<const Node*> members = wexo_pathfinder_members(*node);
  if (members.size() < 2) return;
  ids.clear();
  for (const Node* member : members) ids.push_back(member->id);
}

}  // namespace

// Collects the direct children that can act as operands, in document order. Groups inside stay
// whole and count as one member each. A node that is not a group or svg gives an empty list.
std::vector<const Node*> wexo_pathfinder_members(const Node& node) {
  std::vector<const Node*> members;
  if (!is_element(node) || !is_container(node)) return members;
  // A clipped or masked group is not taken apart, because its members would be combined by their
  // full outlines, without the clip or mask that limits what is seen.
  if (!style_value(node, "clip-path").empty() || !style_value(node, "mask").empty()) return members;
  for (const Node& child : node.children) {
    // Tested before each push, so the list never grows beyond the limit and later children are
    // left out.
    if (members.size() >= kMaxPathfinderMembers) break;
    if (!is_element(child) || style_value(child, "display") == "none" || !wexo_has_outline(child)) continue;
    members.push_back(&child);
  }
  return members;
}

// Searches the subtree with its own stack and stops at the first shape with a non-empty outline.
// The order of the visit does not matter, as only a yes or no is wanted.
bool wexo_has_outline(const Node& node) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* current = stack.back();
    stack.pop_back();
    if (!is_element(*current)) continue;
    if (!own_outline(*current).segments.empty()) return true;
    if (!is_container(*current)) continue;
    for (const Node& child : current->children) stack.push_back(&child);
  }
  return false;
}

// Answers the node's own value or, for a group without one, that of the first shape below it in
// document order. This gives a group used as an operand a paint to hand to its result.
std::string wexo_paint_style_value(const Node& node, std::string_view property) {
  std::string value = style_value(node, property);
  if (!value.empty() || !is_container(node)) return value;
  std::vector<const Node*> stack;
  // Children are pushed in reverse so that the first child is popped first, which keeps the walk
  // in document order.
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* current = stack.back();
    stack.pop_back();
    if (!is_element(*current)) continue;
    // The search ends at the first shape even if its value is empty; later shapes are not asked.
    if (is_shape_kind(current->kind)) return style_value(*current, property);
    for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) stack.push_back(&*it);
  }
  return {};
}

svgscene::Scene* VectorPathfinder::master() const { return session_.masterScene(); }

std::vector<VectorPathfinder::Operand> VectorPathfinder::collectOperands(const std::vector<std::string>& nids,
                                                                          std::size_t* id_count) const {
  // The master is used without a check here, so callers must have made sure that there is one.
  std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  expand_group(*master(), ids);
  // Counts the ids after a group was expanded but before nested or repeated ones fall away. Divide
  // uses it to insist on exactly two.
  if (id_count != nullptr) *id_count = ids.size();
  if (ids.size() < 2) return {};
  // The set absorbs duplicate ids, and the walk below settles the order, so the order of the nids
  // has no effect.
  const std::unordered_set<std::uint64_t> wanted(ids.begin(), ids.end());
  // Paint order, and nothing below an operand: a selected group and its
  // selected child would otherwise count the child twice.
  std::vector<const Node*> found;
  std::vector<const Node*> stack{&master()->root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (is_element(*node) && wanted.count(node->id) != 0) {
      found.push_back(node);
      continue;
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
  }
  // Can happen with two ids: a selected group and its own child leave only the group.
  if (found.size() < 2) return {};
  std::vector<Operand> operands;
  operands.reserve(found.size());
  for (const Node* node : found) {
    bool resolved = false;
    PathData outline = operand_path(*node, &resolved);
    // One operand without an outline cancels the whole command instead of being skipped.
    if (outline.segments.empty()) return {};
    // World coordinates make operands with different parents and transforms comparable. Callers
    // map the results back.
    outline.transform(svgscene::world_transform(*master(), node->id));
    // The fill rule is read from the node only while its outline is still unresolved; after a
    // union the node's own rule no longer applies.
    operands.push_back({node->id, std::move(outline), !resolved && style_value(*node, "fill-rule") == "evenodd"});
  }
  return operands;
}

// Combines all operands into a single path that takes the place of one of them, the reference. An
// op that is missing or unknown gives an empty list before anything is touched.
std::vector<std::string> VectorPathfinder::pathfinder(const std::vector<std::string>& nids,
                                                      std::optional<std::string_view> op) {
  if (master() == nullptr) return {};
  const std::string_view name = op.value_or("");
  int code = 0;
  if (name == "unite") {
    code = kUnite;
  } else if (name == "subtract" || name == "subtract_back") {
    code = kMinus;
  } else if (name == "intersect") {
    code = kIntersect;
  } else if (name == "exclude") {
    code = kExclude;
  } else {
    return {};
  }
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    std::vector<Operand> operands = collectOperands(nids, nullptr);
    if (operands.size() < 2) return {};
    // Operands run from lowest to topmost. Subtract keeps the lowest and its place in the stack;
    // the other operations keep the topmost.
    const Operand& reference = name == "subtract" ? operands.front() : operands.back();
    const std::uint64_t reference_id = reference.id;
    Mat3 into;
    // The result is written in the reference's own coordinates, which needs the inverse of its
    // world matrix. Without an inverse the command stops before any change.
    if (!wexo_invert_mat(svgscene::world_transform(*master(), reference_id), &into)) return {};
    for (Operand& operand : operands) operand.outline.transform(into);

    PathData combined;
    if (name == "unite" && operands.size() >= 3) {
      std::vector<Flagged> items;
      // The outlines are moved out here; from now on only the operands' ids are read.
      for (Operand& operand : operands) items.push_back({std::move(operand.outline), operand.even_odd});
      combined = union_all(std::move(items));
    } else {
      std::vector<const Operand*> order;
      for (const Operand& operand : operands) order.push_back(&operand);
      // With A, B and C from bottom to top, subtract computes A minus B minus C, while
      // subtract_back computes C minus B minus A.
      if (name == "subtract_back") std::reverse(order.begin(), order.end());
      combined = combine(order[0]->outline, order[1]->outline, code, order[0]->even_odd, order[1]->even_odd);
      for (std::size_t i = 2; i < order.size() && !combined.segments.empty(); ++i) {
        // The running result goes in as not even-odd; only the next operand brings its own rule.
        combined = combine(combined, order[i]->outline, code, false, order[i]->even_odd);
      }
    }
    const std::string text = result_text(combined);
    // Intersecting shapes that do not overlap ends here, before a transaction is opened, so the
    // document keeps all its operands.
    if (text.empty()) return {};

    svgscene::IdAllocator allocator(*master());
    svgscene::Transaction tx = master()->begin("Pathfinder " + std::string(name));
    const Node* ref = master()->find(reference_id);
    if (ref == nullptr) return {};
    std::uint64_t result = reference_id;
    // A reference that is already a path keeps its element and its other attributes; only the
    // outline and its fill rule change.
    if (svgscene::local_name(ref->tag) == "path") {
      tx.set_attr(reference_id, "d", text);
      tx.set_attr(reference_id, "fill-rule", "evenodd");
    } else {
      std::uint64_t parent = 0;
      std::size_t index = 0;
      // The position itself is not used. The lookup only rules out a reference that has no parent.
      if (!master()->find_parent_index(reference_id, &parent, &index)) return {};
      // Any other kind of element, such as a rectangle or a group, is replaced by a new path. Its
      // paint is copied first, and its transform too, because the outline is in the coordinates
      // under that transform.
      AttrList attrs = paint_pairs(*ref, false);
      const std::string transform = ref->attr("transform");
      if (!transform.empty()) attrs.emplace_back("transform", transform);
      attrs.emplace_back("id", allocator.next());
      attrs.emplace_back("d", text);
      attrs.emplace_back("fill-rule", "evenodd");
      attrs.emplace_back("style", "pointer-events:inherit");
      result = tx.replace(reference_id, svgscene::make_element("path", attrs));
      if (result == 0) return {};
    }
    // The reference lives on as the result, so only the other operands are removed.
    std::vector<std::uint64_t> gone;
    for (const Operand& operand : operands) {
      if (operand.id != reference_id) gone.push_back(operand.id);
    }
    tx.remove_each(gone);
    tx.set_selection({result});
    if (tx.changes.changes.empty()) return {};
    master()->commit(tx);
    const std::vector<std::string> answer = nids_array(*master(), {result});
    if (answer.empty() || answer.front().empty()) return {};
    return answer;
  });
}

namespace {

// One output path before it is inserted. The source is an index into the operands, and through it
// the piece finds its paint and its place. The outline stays in world coordinates until insertion.
struct Piece {
  std::size_t source = 0;
  PathData outline;
  bool drop_stroke = false;
};

// Drops empty outlines, such as the overlap of two shapes that do not touch, so an empty list of
// pieces means there is nothing to do.
void add_piece(std::vector<Piece>& pieces, std::size_t source, PathData outline, bool drop_stroke) {
  if (outline.segments.empty()) return;
  pieces.push_back({source, std::move(outline), drop_stroke});
}

}  // namespace

// Breaks the operands into several paths, each painted like the operand it came from, and then
// removes the operands. The pieces are worked out completely before the transaction begins.
std::vector<std::string> VectorPathfinder::pathfinderEx(const std::vector<std::string>& nids,
                                                        std::optional<std::string_view> op) {
  if (master() == nullptr) return {};
  const std::string_view name = op.value_or("");
  if (name != "divide" && name != "crop" && name != "trim" && name != "merge") return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    std::size_t id_count = 0;
    const std::vector<Operand> operands = collectOperands(nids, &id_count);
    // Divide needs exactly two ids and two operands. Three ids of which one is a child of another
    // are refused, although only two operands remain.
    if (operands.size() < 2 || (name == "divide" && (id_count != 2 || operands.size() != 2))) return {};
    // Both lists run parallel to the operands and are filled before the transaction changes
    // anything.
    std::vector<AttrList> paints;
    std::vector<std::string> fills;
    for (const Operand& operand : operands) {
      const Node* node = master()->find(operand.id);
      paints.push_back(node != nullptr ? paint_pairs(*node, false) : AttrList{});
      fills.push_back(node != nullptr ? wexo_paint_style_value(*node, "fill") : std::string());
    }

    std::vector<Piece> pieces;
    // Cuts away from each operand whatever lies above it. With three operands, the first loses the
    // union of the second and third, the second loses the third, and the third stays whole. The
    // pieces lose their stroke.
    auto trim_pieces = [&] {
      for (std::size_t u = 0; u < operands.size(); ++u) {
        const Operand& self = operands[u];
        PathData cover;
        bool cover_even_odd = false;
        const std::size_t above = operands.size() - u - 1;
        if (above == 1) {
          cover = operands[u + 1].outline;
          cover_even_odd = operands[u + 1].even_odd;
        } else if (above > 1) {
          cover = combine(operands[u + 1].outline, operands[u + 2].outline, kUnite, operands[u + 1].even_odd,
                          operands[u + 2].even_odd);
          // Starts at u + 3 because the two operands directly above are already joined. The cover
          // so far counts as not even-odd.
          for (std::size_t k = u + 3; k < operands.size(); ++k) {
            cover = combine(cover, operands[k].outline, kUnite, false, operands[k].even_odd);
          }
        }
        PathData piece = cover.segments.empty()
                             ? self.outline
                             : combine(self.outline, cover, kMinus, self.even_odd, cover_even_odd);
        add_piece(pieces, u, std::move(piece), true);
      }
    };
    if (name == "divide") {
      const Operand& a = operands[0];
      const Operand& b = operands[1];
      // Gives up to three pieces: the lower shape without the upper, the upper without the lower,
      // and the overlap, which takes the paint of the upper shape.
      add_piece(pieces, 0, combine(a.outline, b.outline, kMinus, a.even_odd, b.even_odd), false);
      add_piece(pieces, 1, combine(b.outline, a.outline, kMinus, b.even_odd, a.even_odd), false);
      add_piece(pieces, 1, combine(a.outline, b.outline, kIntersect, a.even_odd, b.even_odd), false);
    } else if (name == "crop") {
      // The topmost operand only cuts. It adds no piece of its own and is removed with the others
      // at the end.
      const Operand& cutter = operands.back();
      for (std::size_t j = 0; j + 1 < operands.size(); ++j) {
        add_piece(pieces, j,
                  combine(operands[j].outline, cutter.outline, kIntersect, operands[j].even_odd, cutter.even_odd),
                  false);
      }
    } else if (name == "trim") {
      trim_pieces();
    } else {
      trim_pieces();
      std::vector<Piece> merged;
      std::vector<std::string> merged_fills;
      for (Piece& piece : pieces) {
        // Merge trims first, then joins pieces whose fill text is exactly equal, whether or not
        // they touch. With fills a, b, a the first and third become one piece, which keeps the
        // source, and so the paint and place, of the first.
        const std::string& fill = fills[piece.source];
        std::size_t group = 0;
        while (group < merged_fills.size() && merged_fills[group] != fill) ++group;
        // The search ran to the end without a match, so this fill opens a new group.
        if (group == merged.size()) {
          merged_fills.push_back(fill);
          merged.push_back({piece.source, std::move(piece.outline), true});
        } else {
          merged[group].outline = combine(merged[group].outline, piece.outline, kUnite, false, false);
        }
      }
      pieces.clear();
      for (Piece& piece : merged) add_piece(pieces, piece.source, std::move(piece.outline), true);
    }
    if (pieces.empty()) return {};

    svgscene::IdAllocator allocator(*master());
    svgscene::Transaction tx = master()->begin("Pathfinder " + std::string(name));
    std::vector<std::uint64_t> inserted;
    // The sources must still be in the scene during this loop, since each piece finds its parent
    // and index through its source. They are removed only afterwards.
    for (Piece& piece : pieces) {
      const std::uint64_t source = operands[piece.source].id;
      std::uint64_t parent = 0;
      std::size_t index = 0;
      if (!master()->find_parent_index(source, &parent, &index)) continue;
      Mat3 into;
      // The new path carries no transform of its own, so its outline has to be in the coordinates
      // of the parent it goes into.
      if (wexo_invert_mat(svgscene::world_transform(*master(), parent), &into)) piece.outline.transform(into);
      const std::string text = result_text(piece.outline);
      if (text.empty()) continue;
      AttrList attrs;
      for (const auto& pair : paints[piece.source]) {
        if (piece.drop_stroke && (pair.first == "stroke" || pair.first == "stroke-width")) continue;
        attrs.push_back(pair);
      }
      attrs.emplace_back("id", allocator.next());
      attrs.emplace_back("d", text);
      attrs.emplace_back("fill-rule", "evenodd");
      attrs.emplace_back("style", "pointer-events:inherit");
      // Inserted at the index of its source, so the piece takes over that place in the paint
      // order.
      const std::uint64_t id = tx.insert(parent, index, svgscene::make_element("path", attrs));
      if (id != 0) inserted.push_back(id);
    }
    // If no piece made it into the scene, the transaction is not committed and the operands stay.
    if (inserted.empty()) return {};
    std::vector<std::uint64_t> gone;
    for (const Operand& operand : operands) gone.push_back(operand.id);
    tx.remove_each(gone);
    tx.set_selection(inserted);
    master()->commit(tx);
    return nids_array(*master(), inserted);
  });
}

// Tells from the current selection what the commands would have to work with, without changing
// anything. Selected nodes that are not elements or have no nid are not counted.
VectorPathfinder::OperandsReport VectorPathfinder::operands() const {
  if (master() == nullptr) return {};
  return wexo_guarded<OperandsReport>({}, [&]() -> OperandsReport {
    std::vector<const Node*> candidates;
    for (const std::uint64_t id : master()->selection) {
      const Node* node = master()->find(id);
      if (node != nullptr && is_element(*node) && !node->attr(kNidAttr).empty()) candidates.push_back(node);
    }
    if (candidates.size() == 1) {
      // Uses the same member list and the same minimum of two as expand_group, so the report
      // matches what a command does with a single selected group.
      const std::size_t members = wexo_pathfinder_members(*candidates.front()).size();
      if (members >= 2) return {members, members, true};
    }
    OperandsReport report;
    report.total = candidates.size();
    // The total counts every candidate, this one only those with an outline. Three selected
    // elements of which one is a picture give a total of 3 and 2 here, if the other two are shapes
    // with an outline.
    for (const Node* node : candidates) report.boolable += wexo_has_outline(*node) ? 1 : 0;
    return report;
  });
}

}  // namespace skiabridge
