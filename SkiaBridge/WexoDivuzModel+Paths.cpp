// The paths scene of a raster document and the commands on its path list:
// build and write-back, the bridge between scene commits and History steps,
// path creation, shape layers, attribute, save, rename, duplicate, delete,
// clipping path and vector masks.

#include <algorithm>
#include <cassert>
#include <limits>

#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/set_error.h"
#include "raster-engine/history/clipping_flatness_change.h"
#include "raster-engine/history/paths_scene_step.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"
#include "raster-engine/layers/vector_masks.h"
#include "raster-engine/paths/path_records.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/geometry/id_allocator.h"

namespace skiabridge {

namespace {

constexpr std::size_t kAppend = std::numeric_limits<std::size_t>::max();

svgscene::Node path_record_node(const photodoc::PathRecord& record) {
  return svgscene::make_element("path", {{"id", record.id},
                                         {"data-bq-name", record.name},
                                         {"data-bq-kind", record.kind},
                                         {"d", record.data}});
}

WexoDivuzPathInfo path_info(const photodoc::PathRecord& record, const std::string& activeId) {
  WexoDivuzPathInfo info;
  info.pathId = record.id;
  info.name = record.name.empty() ? record.id : record.name;
  info.isWorkPath = photodoc::is_work_path(record);
  info.isSaved = photodoc::is_saved_path(record);
  info.isClipping = photodoc::is_clipping_path(record);
  info.isVectorMask = photodoc::is_vector_mask_path(record);
  info.vectorMaskLayerId = photodoc::vector_mask_owner(record);
  info.isActive = !activeId.empty() && record.id == activeId;
  info.pathData = record.data;
  return info;
}

// Commits a transaction that changed something; rolls back one that did not,
// so it records no step.
void commit_or_roll_back(svgscene::Scene& scene, svgscene::Transaction& txn) {
  if (txn.changes.changes.empty()) {
    txn.rollback();
  } else {
    scene.commit(txn);
  }
}

}  // namespace

void WexoDivuzModel::rebuildPathsScene() {
  // The canvas observes the old scene: it lets go before the scene does. A
  // canvas showing another document keeps that document's scene.
  std::shared_ptr<WexoDivuzCanvas> view = boundView_.lock();
  if (canvasShowsDocument(view)) view->divuzSetPathsScene(nullptr);
  if (paths_ && pathsObserver_) {
    auto& observers = paths_->observers;
    observers.erase(std::remove(observers.begin(), observers.end(), pathsObserver_.get()), observers.end());
  }
  pathsObserver_.reset();
  paths_.reset();
  wexoActivePathId_.clear();
  if (!doc_) return;
  if (doc_->paths_svg.empty()) doc_->paths_svg = photodoc::empty_paths_scene();
  paths_ = std::make_unique<svgscene::Scene>(svgscene::parse_svg(doc_->paths_svg));
  pathsObserver_ = std::make_unique<WexoPathsUndoBridge>(weak_from_this(), paths_.get());
  paths_->observers.push_back(pathsObserver_.get());

  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc_->paths_svg);
  // Paths are renumbered when a file is read: a vector mask naming no path
  // would stay invisible and be lost on the next save.
  doc_->layers.for_each([&](photodoc::Layer& layer) {
    if (layer.vectorMaskPathId && photodoc::find_path_record(records, *layer.vectorMaskPathId) == nullptr) {
      layer.vectorMaskPathId.reset();
      layer.vectorMaskEnabled = true;
    }
  });
  if (const photodoc::PathRecord* work = photodoc::find_work_path(records)) {
    wexoActivePathId_ = work->id;
  } else if (!records.empty()) {
    wexoActivePathId_ = records.front().id;
  }
}

std::uint64_t WexoDivuzModel::pathsRootNodeId() const {
  if (!paths_) return 0;
  const svgscene::Node* root = paths_->svg_root();
  return root ? root->id : 0;
}

std::uint64_t WexoDivuzModel::pathsNodeIdFor(const std::string& pathId) const {
  if (!paths_ || pathId.empty()) return 0;
  const svgscene::Node* root = paths_->find(pathsRootNodeId());
  if (!root) return 0;
  for (const svgscene::Node& child : root->children) {
    if (child.type == svgscene::NodeType::element && child.kind == svgscene::ElementKind::path &&
        child.attr("id") == pathId) {
      return child.id;
    }
  }
  return 0;
}

void WexoDivuzModel::pathsSceneDidChange() {
  if (!doc_ || !paths_) return;
  doc_->paths_svg = paths_->to_xml();
  doc_->clipping_path.clear();
  for (const photodoc::PathRecord& record : photodoc::parse_paths_scene(doc_->paths_svg)) {
    if (photodoc::is_clipping_path(record)) {
      doc_->clipping_path = record.name.empty() ? record.id : record.name;
      break;
    }
  }
  std::shared_ptr<WexoDivuzCanvas> view = boundView_.lock();
  if (canvasShowsDocument(view)) view->divuzDocumentDidChangeStructure();
  notify();
}

void WexoDivuzModel::pathsSceneDidCommit(const std::string& label) {
  pathsSceneDidChange();
  if (!doc_ || !paths_ || history_->open) return;
  photodoc::History::Step* step = history_->begin(label.empty() ? "Path" : label);
  if (step == nullptr) return;
  std::weak_ptr<WexoDivuzModel> weak = weak_from_this();
  step->add(std::make_unique<photodoc::PathsSceneStep>(
      [weak] {
        if (auto model = weak.lock()) model->pathsSceneUndo();
      },
      [weak] {
        if (auto model = weak.lock()) model->pathsSceneRedo();
      },
      doc_->paths_svg.size(), photodoc::IRect{0, 0, doc_->height, doc_->width}));
  history_->end_step();
}

void WexoDivuzModel::pathsSceneUndo() {
  if (!paths_) return;
  // Only History steps undo the scene: a scene with nothing to undo here
  // means the two stacks went out of step.
  assert(paths_->position > 0);
  paths_->undo();
}

void WexoDivuzModel::pathsSceneRedo() {
  if (!paths_) return;
  assert(paths_->position < paths_->history.size());
  paths_->redo();
}

bool WexoDivuzModel::runPathsStep(const std::string& label, const std::function<bool(photodoc::PixelTx&)>& raster,
                                  const std::function<bool(svgscene::Transaction&)>& scene) {
  if (!doc_ || !paths_ || history_->open) return false;
  photodoc::PixelTx tx(*history_, *doc_, label);
  if (!tx.is_open()) return false;
  if (raster && !raster(tx)) {
    tx.rollback();
    return false;
  }
  const bool rasterChanged = history_->open && !history_->open->records.empty();
  svgscene::Transaction txn = paths_->begin(label);
  if (scene && !scene(txn)) {
    txn.rollback();
    tx.rollback();
    return false;
  }
  if (txn.changes.changes.empty()) {
    txn.rollback();
    if (!rasterChanged) {
      tx.rollback();
      return false;
    }
  } else {
    // The bridge writes the text back; the open step keeps it from
    // recording a step of its own.
    paths_->commit(txn);
    std::weak_ptr<WexoDivuzModel> weak = weak_from_this();
    tx.add(std::make_unique<photodoc::PathsSceneStep>(
        [weak] {
          if (auto model = weak.lock()) model->pathsSceneUndo();
        },
        [weak] {
          if (auto model = weak.lock()) model->pathsSceneRedo();
        },
        doc_->paths_svg.size(), photodoc::IRect{0, 0, doc_->height, doc_->width}));
    tx.mark_dirty(0, photodoc::IRect{0, 0, doc_->height, doc_->width});
  }
  tx.commit();
  return true;
}

bool WexoDivuzModel::createRulerGuide(const std::string& orientation, double coord) {
  if (!doc_ || orientation.empty() || !paths_) return false;
  const svgscene::Node* root = paths_->svg_root();
  if (!root) return false;
  const double width = root->num_attr("width", doc_->width);
  const double height = root->num_attr("height", doc_->height);
  auto ids = std::make_shared<svgscene::IdAllocator>(*paths_);
  return svgscene::create_guide(*paths_, orientation, [ids] { return ids->next(); }, coord, width, height) != 0;
}

std::vector<WexoDivuzPathInfo> WexoDivuzModel::paths() const {
  std::vector<WexoDivuzPathInfo> out;
  if (!doc_) return out;
  for (const photodoc::PathRecord& record : photodoc::parse_paths_scene(doc_->paths_svg)) {
    out.push_back(path_info(record, wexoActivePathId_));
  }
  return out;
}

std::optional<WexoDivuzPathInfo> WexoDivuzModel::activePath() const {
  for (WexoDivuzPathInfo& info : paths()) {
    if (info.isActive) return info;
  }
  return std::nullopt;
}

std::string WexoDivuzModel::clippingPathName() const { return doc_ ? doc_->clipping_path : std::string(); }

double WexoDivuzModel::clippingFlatness() const { return doc_ ? doc_->clipping_flatness : 0.0; }

bool WexoDivuzModel::hasPaths() const { return doc_ && !photodoc::parse_paths_scene(doc_->paths_svg).empty(); }

std::string WexoDivuzModel::pathDataFor(const std::string& pathId) const {
  if (!doc_ || pathId.empty()) return {};
  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc_->paths_svg);
  const photodoc::PathRecord* record = photodoc::find_path_record(records, pathId);
  return record ? record->data : std::string();
}

std::string WexoDivuzModel::createPathWithData(const std::string& data, const std::string& kind,
                                               const std::string& name, const std::string& label) {
  const std::uint64_t root = pathsRootNodeId();
  if (!doc_ || !paths_ || data.empty() || root == 0) return {};
  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc_->paths_svg);
  photodoc::PathRecord record;
  record.kind = kind.empty() ? "saved" : kind;
  record.id = photodoc::next_path_id(records);
  record.name = !name.empty()                       ? name
                : photodoc::is_work_path(record)    ? std::string("Work Path")
                                                    : photodoc::unique_path_name(records, "Path");
  record.data = data;
  svgscene::Transaction txn = paths_->begin(label.empty() ? "New Path" : label);
  if (photodoc::is_work_path(record)) {
    // A document keeps one work path: the new one replaces it in this step.
    for (const photodoc::PathRecord& old : records) {
      if (!photodoc::is_work_path(old)) continue;
      if (const std::uint64_t node = pathsNodeIdFor(old.id)) txn.remove(node);
    }
  }
  if (txn.insert(root, kAppend, path_record_node(record)) == 0) {
    txn.rollback();
    return {};
  }
  paths_->commit(txn);
  wexoActivePathId_ = record.id;
  return record.id;
}

std::string WexoDivuzModel::createShapeLayerWithPathData(const std::string& data, std::int64_t fillRGB,
                                                         const std::string& label) {
  if (!doc_ || !paths_ || data.empty() || history_->open || pathsRootNodeId() == 0) return {};
  if (doc_->mode == photodoc::Mode::Bitmap || doc_->mode == photodoc::Mode::Indexed) return {};
  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc_->paths_svg);
  std::int32_t planes = 3;
  switch (doc_->mode) {
    case photodoc::Mode::Grayscale: planes = 1; break;
    case photodoc::Mode::CMYK: planes = 4; break;
    case photodoc::Mode::Multichannel: {
      const photodoc::Layer* active = activeLayer();
      planes = 1;
      if (active && active->is_pixel()) {
        planes = std::max<std::int32_t>(
            1, static_cast<std::int32_t>(static_cast<const photodoc::PixelLayer*>(active)->planes.size()));
      }
      break;
    }
    default: break;
  }
  auto layer = std::make_unique<photodoc::PixelLayer>();
  layer->name = photodoc::layer_ops::unique_layer_name(*doc_, "Shape");
  if (!layer->allocate_planes(photodoc::IRect{0, 0, doc_->height, doc_->width}, planes, true, 0, 0)) return {};
  if (doc_->depth == 16 && !layer->promote_to_deep()) return {};
  photodoc::PathRecord record{photodoc::next_path_id(records), layer->name + " Shape Path", "", data};
  layer->vectorMaskPathId = record.id;
  layer->vectorMaskEnabled = true;
  if (fillRGB >= 0) layer->shapeFill = static_cast<std::uint32_t>(fillRGB) & 0xFFFFFFu;

  std::uint64_t parent = 0;
  std::int32_t index = -1;
  placeInsertParent(&parent, &index);
  std::uint64_t layerId = 0;
  const bool made = runPathsStep(
      label.empty() ? "Pen" : label,
      [&](photodoc::PixelTx& tx) {
        layerId = photodoc::layer_ops::insert_in_tx(tx, std::move(layer), parent, index);
        if (layerId == 0 || doc_->layers.find(layerId) == nullptr) return false;
        photodoc::layer_ops::activate_in_tx(tx, *doc_, layerId);
        return true;
      },
      [&](svgscene::Transaction& txn) {
        record.kind = photodoc::vector_mask_kind(layerId);
        return txn.insert(pathsRootNodeId(), kAppend, path_record_node(record)) != 0;
      });
  if (!made) return {};
  wexoActivePathId_ = record.id;
  placeRecomposite();
  return record.id;
}

bool WexoDivuzModel::setPathAttribute(const std::string& pathId, const std::string& key, const std::string& value,
                                      const std::string& label) {
  const std::uint64_t node = pathsNodeIdFor(pathId);
  if (!paths_ || node == 0) return false;
  svgscene::Transaction txn = paths_->begin(label.empty() ? "Path" : label);
  txn.set_attr(node, key, value);
  commit_or_roll_back(*paths_, txn);
  return true;
}

bool WexoDivuzModel::savePath(const std::string& pathId, const std::string& name) {
  const std::uint64_t node = pathsNodeIdFor(pathId);
  if (!doc_ || !paths_ || node == 0) return false;
  const std::string newName =
      !name.empty() ? name : photodoc::unique_path_name(photodoc::parse_paths_scene(doc_->paths_svg), "Path");
  svgscene::Transaction txn = paths_->begin("Save Path");
  txn.set_attr(node, "data-bq-kind", std::string_view("saved"));
  txn.set_attr(node, "data-bq-name", newName);
  commit_or_roll_back(*paths_, txn);
  return true;
}

bool WexoDivuzModel::renamePath(const std::string& pathId, const std::string& name) {
  if (name.empty()) return false;
  return setPathAttribute(pathId, "data-bq-name", name, "Rename Path");
}

std::string WexoDivuzModel::duplicatePath(const std::string& pathId) {
  const std::string data = pathDataFor(pathId);
  if (data.empty()) return {};
  std::string name = "Path";
  for (const WexoDivuzPathInfo& info : paths()) {
    if (info.pathId == pathId) {
      name = info.name;
      break;
    }
  }
  if (!name.ends_with(" copy")) name += " copy";
  return createPathWithData(data, "saved", name, "Duplicate Path");
}

bool WexoDivuzModel::deletePath(const std::string& pathId) {
  const std::uint64_t node = pathsNodeIdFor(pathId);
  if (!paths_ || node == 0) return false;
  std::size_t dropped = 0;
  // One step with the vector masks that named the path, so one undo brings
  // both back and no mask is left pointing at nothing.
  const bool done = runPathsStep(
      "Delete Path",
      [&](photodoc::PixelTx& tx) {
        dropped = photodoc::layer_ops::drop_vector_masks_of_paths(*doc_, tx, {pathId});
        return true;
      },
      [&](svgscene::Transaction& txn) { return txn.remove(node); });
  if (!done) return false;
  if (wexoActivePathId_ == pathId) wexoActivePathId_.clear();
  if (dropped > 0) placeRecomposite();
  return true;
}

bool WexoDivuzModel::deletePaths(const std::vector<std::string>& pathIds) {
  if (!paths_ || !doc_ || pathIds.empty()) return false;
  if (pathIds.size() == 1) return deletePath(pathIds.front());
  if (history_->open) return false;
  std::vector<std::string> ids;
  std::vector<std::uint64_t> nodes;
  for (const std::string& id : pathIds) {
    const std::uint64_t node = pathsNodeIdFor(id);
    if (node == 0 || std::find(nodes.begin(), nodes.end(), node) != nodes.end()) continue;
    ids.push_back(id);
    nodes.push_back(node);
  }
  if (ids.empty()) return false;
  if (ids.size() == 1) return deletePath(ids.front());
  const bool done = runPathsStep(
      "Delete Paths",
      [&](photodoc::PixelTx& tx) {
        photodoc::layer_ops::drop_vector_masks_of_paths(*doc_, tx, ids);
        return true;
      },
      [&](svgscene::Transaction& txn) {
        for (std::uint64_t node : nodes) txn.remove(node);
        return true;
      });
  if (!done) return false;
  if (std::find(ids.begin(), ids.end(), wexoActivePathId_) != ids.end()) wexoActivePathId_.clear();
  placeRecomposite();
  return true;
}

bool WexoDivuzModel::setClippingPath(const std::string& pathId, double flatness) {
  if (!doc_ || !paths_) return false;
  const double before = doc_->clipping_flatness;
  const double after = std::max(flatness, 0.0);
  // The flatness is part of the step, so undo brings back the old one too.
  runPathsStep(
      "Clipping Path",
      [&](photodoc::PixelTx& tx) {
        if (after != before) tx.apply(std::make_unique<photodoc::ClippingFlatnessChange>(before, after));
        return true;
      },
      [&](svgscene::Transaction& txn) {
        for (const photodoc::PathRecord& record : photodoc::parse_paths_scene(doc_->paths_svg)) {
          const std::uint64_t node = pathsNodeIdFor(record.id);
          if (node == 0) continue;
          const bool chosen = !pathId.empty() && record.id == pathId;
          if (chosen && !photodoc::is_clipping_path(record)) {
            txn.set_attr(node, "data-bq-kind", std::string_view("clipping"));
          } else if (!chosen && photodoc::is_clipping_path(record)) {
            txn.set_attr(node, "data-bq-kind", std::string_view("saved"));
          }
        }
        return true;
      });
  // Without a step (one was open) the flatness is still taken.
  doc_->clipping_flatness = after;
  return true;
}

bool WexoDivuzModel::setVectorMask(std::uint64_t layerId, const std::string& pathId, const std::string& label,
                                   std::string* error) {
  if (!doc_) {
    platform::set_error(error, "There is no raster document.");
    return false;
  }
  std::string message;
  const bool ok = pathId.empty()
                      ? photodoc::layer_ops::delete_vector_mask(*doc_, *history_, layerId, &message)
                      : photodoc::layer_ops::set_vector_mask(*doc_, *history_, layerId, pathId,
                                                             label.empty() ? "Add Vector Mask" : label.c_str(),
                                                             &message);
  if (!ok) platform::set_error(error, message.empty() ? "The vector mask was refused." : message);
  return ok;
}

bool WexoDivuzModel::enableVectorMask(std::uint64_t layerId, bool enabled, std::string* error) {
  if (!doc_) {
    platform::set_error(error, "There is no raster document.");
    return false;
  }
  std::string message;
  const bool ok = photodoc::layer_ops::enable_vector_mask(*doc_, *history_, layerId, enabled, &message);
  if (!ok) platform::set_error(error, message.empty() ? "The vector mask was refused." : message);
  return ok;
}

void WexoDivuzModel::placeInsertParent(std::uint64_t* parent, std::int32_t* index) {
  std::uint64_t p = 0;
  std::int32_t i = -1;
  if (doc_) photodoc::layer_ops::insertion_point(*doc_, 0, p, i);
  if (parent) *parent = p;
  if (index) *index = i;
}

void WexoDivuzModel::placeRecomposite() {
  std::shared_ptr<WexoDivuzCanvas> view = boundView_.lock();
  if (canvasShowsDocument(view)) view->divuzDocumentDidChangeStructure();
  notify();
}

}  // namespace skiabridge
