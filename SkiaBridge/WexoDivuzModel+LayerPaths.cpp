// The paths side of the layer commands that copy and remove layers: a copy
// of a shape layer gets its own path, a deleted one takes its path along,
// each in the command's one step.

#include <algorithm>

#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/set_error.h"
#include "raster-engine/history/paths_scene_step.h"
#include "raster-engine/layers/vector_masks.h"
#include "raster-engine/paths/path_records.h"
#include "vector-engine/geometry/element_rewrite.h"

namespace skiabridge {

namespace {

// Keeps vector mask paths in step with layers that are copied or deleted. Both commands refuse to
// start inside an open history step, open one pixel transaction, let a caller's body change the
// layers, then change the paths scene in a nested transaction of its own. The paths change is
// committed first and added to the pixel transaction as a step, so one undo covers layers and
// paths together. A failure rolls back what is open, and the screen is recomposited after the
// commit, when paths have changed.
constexpr std::string_view kShapePathSuffix = " Shape Path";

// The history can outlive the model, so the step holds a weak pointer: it neither keeps the model
// alive nor touches it once gone, and undo or redo then does nothing. The size of the paths text
// is read when the step is built, and the rectangle covers the whole canvas in top, left, bottom,
// right order.
std::unique_ptr<photodoc::PathsSceneStep> paths_step(const std::weak_ptr<WexoDivuzModel>& weak,
                                                     const photodoc::DivuzDocument& doc) {
  return std::make_unique<photodoc::PathsSceneStep>(
      [weak] {
        if (auto model = weak.lock()) model->pathsSceneUndo();
      },
      [weak] {
        if (auto model = weak.lock()) model->pathsSceneRedo();
      },
      doc.paths_svg.size(), photodoc::IRect{0, 0, doc.height, doc.width});
}

// Keeps generated names tied to their layer. With the new layer "Box copy", "Box Shape Path"
// becomes "Box copy Shape Path", a user's "Heart" becomes "Heart copy", and an unnamed path
// becomes "Box copy Vector Mask".
std::string copy_path_name(const std::string& source, const std::string& layer) {
  if (source.ends_with(kShapePathSuffix)) return layer + std::string(kShapePathSuffix);
  if (!source.empty()) return source + " copy";
  return layer + " Vector Mask";
}

}  // namespace

std::uint64_t WexoDivuzModel::wexoDuplicateInOneStep(const std::string& label, std::int64_t dx, std::int64_t dy,
                                                     const DuplicateBody& body, const std::string& fallback,
                                                     std::string* error) {
  if (!requireDocument(error)) return 0;
  // The transaction below opens a step of its own, and the copy has to be undoable as exactly that
  // step, so it can't start within another one.
  if (history_->open) {
    platform::set_error(error, "a History step is already open");
    return 0;
  }
  photodoc::PixelTx tx(*history_, *doc_, label);
  if (!tx.is_open()) {
    platform::set_error(error, fallback);
    return 0;
  }
  // Noted before the body runs, so that a change in the length of the paths text can later stand
  // for added paths.
  const std::size_t before = doc_->paths_svg.size();
  std::vector<std::uint64_t> made;
  std::string message;
  // The body makes the layers, lists their ids in made, and returns the id to hand back, with 0
  // meaning failure. Layers it leaves out of made go on sharing their source's path.
  const std::uint64_t result = body(tx, made, &message);
  if (result == 0) {
    tx.rollback();
    platform::set_error(error, message.empty() ? fallback : message);
    return 0;
  }
  // Runs inside the same transaction, so a path that can't be copied also takes back the layers
  // the body has just made.
  if (!wexoGiveOwnVectorMaskPathsTo(made, tx, label, dx, dy)) {
    tx.rollback();
    platform::set_error(error, "the shape path could not be copied");
    return 0;
  }
  const bool pathsChanged = doc_->paths_svg.size() != before;
  tx.commit();
  // Comes after the commit, so the redraw sees the finished document, and is skipped when no paths
  // were added.
  if (pathsChanged) placeRecomposite();
  return result;
}

bool WexoDivuzModel::wexoGiveOwnVectorMaskPathsTo(const std::vector<std::uint64_t>& newIds, photodoc::PixelTx& tx,
                                                  const std::string& label, std::int64_t dx, std::int64_t dy) {
  // Having nothing to do counts as success: no paths scene, no masked layers or no root node must
  // not cancel the duplicate.
  if (!doc_ || !paths_) return true;
  const std::vector<photodoc::Layer*> layers = photodoc::layer_ops::vector_masked_layers_under(*doc_, newIds);
  const std::uint64_t root = pathsRootNodeId();
  if (layers.empty() || root == 0) return true;
  // A working list, extended as copies are made, because the next free id is worked out from it.
  std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc_->paths_svg);
  svgscene::Transaction txn = paths_->begin(label);
  std::string lastId;
  for (photodoc::Layer* layer : layers) {
    const photodoc::PathRecord* found = photodoc::find_path_record(records, *layer->vectorMaskPathId);
    // A layer whose path is missing from the scene is passed over and keeps its old reference.
    if (found == nullptr) continue;
    // Copies the source's data into a new record at once. found points into records, and the
    // push_back at the end of the loop may move that storage.
    photodoc::PathRecord record{photodoc::next_path_id(records), copy_path_name(found->name, layer->name),
                                photodoc::vector_mask_kind(layer->id), found->data};
    // The child count is used as the insert position, which puts the copy after the existing
    // paths.
    const svgscene::Node* rootNode = paths_->find(root);
    const std::uint64_t node = txn.insert(root, rootNode ? rootNode->children.size() : 0,
                                          svgscene::make_element("path", {{"id", record.id},
                                                                          {"data-bq-name", record.name},
                                                                          {"data-bq-kind", record.kind},
                                                                          {"d", record.data}}));
    // Rolls back just the paths transaction. Layers handled earlier in the loop already point at
    // new ids, so the caller must roll back its pixel transaction on false.
    if (node == 0) {
      txn.rollback();
      return false;
    }
    // A copy made in place skips the rewrite, so an empty result below means a real failure and
    // not a move of zero.
    if (dx != 0 || dy != 0) {
      const svgscene::RewriteResult moved = svgscene::translate_node(paths_->root, txn, node, static_cast<double>(dx),
                                                                     static_cast<double>(dy));
      if (moved.rewritten.empty()) {
        txn.rollback();
        return false;
      }
    }
    layer->vectorMaskPathId = record.id;
    lastId = record.id;
    // Added before the next turn so that two copies in one command can't receive the same id. The
    // record is moved from here, which is why its id is read above.
    records.push_back(std::move(record));
  }
  // Reached when every masked layer was passed over. Rolling back avoids an empty paths step in
  // the history.
  if (txn.changes.changes.empty()) {
    txn.rollback();
    return true;
  }
  paths_->commit(txn);
  tx.add(paths_step(weak_from_this(), *doc_));
  tx.mark_dirty(0, photodoc::IRect{0, 0, doc_->height, doc_->width});
  // With several copies the last one becomes the active path.
  if (!lastId.empty()) wexoActivePathId_ = lastId;
  return true;
}

bool WexoDivuzModel::wexoDeleteInOneStep(const std::string& label, const std::vector<std::uint64_t>& roots,
                                         const DeleteBody& body, const std::string& fallback, std::string* error) {
  if (!requireDocument(error)) return false;
  // Refused for the same reason as duplicating: the deletion has to be one undo step of its own.
  if (history_->open) return platform::refuse(error, "a History step is already open");
  // Collected before anything goes: afterwards the layers are out of the tree.
  const std::vector<std::string> pathIds = photodoc::layer_ops::vector_mask_paths_under(*doc_, roots);
  photodoc::PixelTx tx(*history_, *doc_, label);
  if (!tx.is_open()) return platform::refuse(error, fallback);
  std::string message;
  // The layers go first. If the body refuses, the paths haven't been touched yet, so one rollback
  // is enough.
  if (!body(tx, &message)) {
    tx.rollback();
    return platform::refuse(error, message.empty() ? fallback : message);
  }
  bool pathsStep = false;
  if (!pathIds.empty() && paths_) {
    svgscene::Transaction txn = paths_->begin(label);
    for (const std::string& id : pathIds) {
      // An id with no node in the scene is skipped, so a stale reference doesn't stop the layer
      // from being deleted.
      if (const std::uint64_t node = pathsNodeIdFor(id)) txn.remove(node);
    }
    if (txn.changes.changes.empty()) {
      txn.rollback();
    } else {
      paths_->commit(txn);
      // Added after the paths commit and before the pixel commit, which closes the step that has
      // to contain it.
      tx.add(paths_step(weak_from_this(), *doc_));
      tx.mark_dirty(0, photodoc::IRect{0, 0, doc_->height, doc_->width});
      pathsStep = true;
      // The active path is cleared if its layer was deleted, so that later path commands don't
      // look up an id that is gone.
      if (std::find(pathIds.begin(), pathIds.end(), wexoActivePathId_) != pathIds.end()) wexoActivePathId_.clear();
    }
  }
  tx.commit();
  if (pathsStep) placeRecomposite();
  return true;
}

}  // namespace skiabridge
