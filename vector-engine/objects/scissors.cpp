/*
 * Splits the outline of one element at a given point and puts the pieces back into the scene. The
 * cut is computed on path text and all refusals are settled before the transaction opens, so a
 * refused cut leaves the scene untouched. A path keeps its node and gets a new "d"; another shape
 * is replaced, and its new node id is what gets selected.
 */
#include "vector-engine/objects/scissors.h"

#include "vector-engine/geometry/detached_nodes.h"
#include "vector-engine/geometry/node_tree.h"
#include "vector-engine/geometry/path_cutting.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/objects/element_frames.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

ScissorResult scissor_begin(Scene& scene, std::uint64_t id, int segment, const IdSource& next_id, double t,
                            double zoom) {
  ScissorResult result;
  const Node* node = scene.find(id);
  if (node == nullptr || node->type != NodeType::element) return result;
  const bool is_path = local_name(node->tag) == "path";
  const std::string d = is_path ? node->attr("d") : shape_to_path_data(*node, viewport_frame(scene, id));
  if (d.empty()) return result;
  const PathCut cut = cut_path_data(d, segment, t, zoom);
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!cut.ok || !scene.find_parent_index(id, &parent, &index)) return result;

  // Copied before any edit, because the second piece is built after the original may have been
  // replaced.
  Node piece_template = *node;
  if (!is_path) retag_as_path(piece_template);
  auto fresh_piece = [&piece_template](const std::string& data) {
    Node piece = piece_template;
    clear_ids(piece);
    erase_attr_in_place(piece, "data-wexo-nid");
    put_attr_in_place(piece, "d", data);
    return piece;
  };

  Transaction tx = scene.begin("Cut path");
  std::uint64_t kept = id;
  if (is_path) {
    tx.set_attr(id, "d", cut.first);
  } else {
    kept = tx.replace(id, fresh_piece(cut.first));
  }
  if (!cut.second.empty()) {
    Node piece = fresh_piece(cut.second);
    // The element keeps its "id"; the new piece must not repeat it.
    if (next_id) {
      put_attr_in_place(piece, "id", next_id());
    } else {
      erase_attr_in_place(piece, "id");
    }
    result.piece = tx.insert(parent, index + 1, std::move(piece));
  }
  // No second piece came out of the cut, as when a closed subpath is merely opened. Otherwise the
  // order of the ids depends on cut.separate, which puts the new piece first.
  if (result.piece == 0) {
    result.ids = {kept};
  } else if (cut.separate) {
    result.ids = {result.piece, kept};
  } else {
    result.ids = {kept, result.piece};
  }
  tx.set_selection(result.ids);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
