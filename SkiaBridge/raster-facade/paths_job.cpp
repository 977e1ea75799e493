// The paths scene of a raster document and everything done with its paths:
// build and write-back, the bridge between scene commits and History steps,
// path creation, shape layers, attribute, save, rename, duplicate, delete,
// clipping path and vector masks; the paths side of layer copy and delete;
// and the process-wide hooks through which the compositor draws vector masks
// and TIFF and PSD carry paths. Paths turned into pixels and back are in
// paths_job_pixels.cpp.

#include "SkiaBridge/raster-facade/paths_job.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include <cairo.h>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/ai_svg_answer.h"
#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/WexoPathsUndoBridge.h"
#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/edits/pattern.h"
#include "raster-engine/history/clipping_flatness_change.h"
#include "raster-engine/history/paths_scene_step.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"
#include "raster-engine/layers/vector_masks.h"
#include "raster-engine/paths/path_geometry.h"
#include "raster-engine/paths/path_records.h"
#include "raster-engine/selection/path_coverage.h"
#include "raster-engine/selection/selection_commands.h"
#include "raster-engine/selection/selection_outlines.h"
#include "vector-engine/scene/svg_writer.h"
#include "raster-engine/selection/selection_state.h"
#include "raster-formats/psd/image_resources.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/export/css_flattening.h"
#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_tree.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_rewrite.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

constexpr std::size_t kAppend = std::numeric_limits<std::size_t>::max();
// createShapeLayerWithPathData spells the same ending out when it names a shape path. The two
// texts must stay equal, or copy_path_name no longer recognises shape paths and names their copies
// as ordinary ones.
constexpr std::string_view kShapePathSuffix = " Shape Path";

constexpr const char* kNoDocument = "There is no raster document.";

// The stored form of a path record. nodeIdFor finds the element again by "id", while savePath and
// setClippingPath rewrite "data-bq-name" and "data-bq-kind", so a change to these attribute names
// must be made in those places too.
svgscene::Node path_record_node(const photodoc::PathRecord& record) {
  return svgscene::make_element("path", {{"id", record.id},
                                         {"data-bq-name", record.name},
                                         {"data-bq-kind", record.kind},
                                         {"d", record.data}});
}

// A path without a name is listed under its id. With no active path, activeId is empty and must
// not match a record whose own id is empty, hence the extra test for isActive.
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
  // set_attr, insert and remove collect their work in txn.changes, so an empty list means that
  // there is nothing to undo.
  if (txn.changes.changes.empty()) {
    txn.rollback();
  } else {
    scene.commit(txn);
  }
}

// The History's record of a scene commit: undo and redo reach the scene
// through the model, which may be gone by then.
std::unique_ptr<photodoc::PathsSceneStep> paths_step(const std::weak_ptr<RasterSession>& weak,
                                                     const photodoc::DivuzDocument& doc) {
  // The step holds no path content, just two callbacks that move the scene's own history by one
  // place, so one scene commit must be matched by exactly one such step. Build it after the
  // commit: it takes the size of paths_svg, which is new only once the commit has been written
  // back.
  return std::make_unique<photodoc::PathsSceneStep>(
      [weak] {
        if (auto model = weak.lock()) model->pathsJob().sceneUndo();
      },
      [weak] {
        if (auto model = weak.lock()) model->pathsJob().sceneRedo();
      },
      doc.paths_svg.size(), photodoc::IRect{0, 0, doc.height, doc.width});
}

// Names the copy of a vector mask path. For a layer "Shape 2", the source "Shape 1 Shape Path"
// gives "Shape 2 Shape Path", "Logo" gives "Logo copy", and an unnamed source gives "Shape 2
// Vector Mask".
std::string copy_path_name(const std::string& source, const std::string& layer) {
  if (source.ends_with(kShapePathSuffix)) return layer + std::string(kShapePathSuffix);
  if (!source.empty()) return source + " copy";
  return layer + " Vector Mask";
}

// Adds the outline to cr and leaves the filling to the caller. It works from the scene text alone,
// so the compositor needs no session. An unknown id or unreadable path data returns false before
// cr is touched.
bool append_vector_mask_path(std::string_view paths_svg, std::string_view path_id, cairo_t* cr) {
  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(paths_svg);
  const photodoc::PathRecord* record = photodoc::find_path_record(records, path_id);
  svgscene::PathData path;
  if (record == nullptr || !photodoc::path_from_path_data(record->data, &path)) return false;
  // Under the winding rule, overlapping subpaths drawn in the same direction fill as one area, and
  // a hole needs a subpath that runs the other way.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  svgscene::append_cairo_path(cr, path);
  return true;
}

std::vector<phototiff::ResourcePath> export_paths(const std::string& paths_svg) {
  return photodoc::records_to_path_resources(photodoc::parse_paths_scene(paths_svg));
}

// No records give an empty string, not an empty scene. documentAdopted puts the empty scene in
// when the document is taken over.
std::string import_paths(const std::vector<phototiff::ResourcePath>& paths, const std::string& clipping_path_name) {
  const std::vector<photodoc::PathRecord> records = photodoc::path_resources_to_records(paths, clipping_path_name);
  return records.empty() ? std::string() : photodoc::paths_scene_markup(records);
}

}  // namespace

PathsJob::PathsJob(RasterSession& session) : session_(session) {}

PathsJob::~PathsJob() = default;

photodoc::DivuzDocument* PathsJob::document() const { return session_.divuzDocument(); }

photodoc::History& PathsJob::history() const { return session_.history(); }

// The hooks are plain functions that take the scene text and hold no session, so installing them
// again from another session sets the same functions.
void PathsJob::installHooks() {
  photodoc::set_vector_mask_paths(append_vector_mask_path);
  phototiff::set_path_hooks(export_paths, import_paths);
}

// ---- The scene and its History bridge ----

void PathsJob::documentAdopted() {
  // The canvas observes the old scene: it lets go before the scene does. A
  // canvas showing another document keeps that document's scene.
  std::shared_ptr<WexoDivuzCanvas> view = session_.boundView();
  if (session_.canvasShowsDocument(view)) view->divuzSetPathsScene(nullptr);
  // The scene keeps a bare pointer to the bridge, so the bridge has to leave the observer list
  // before it is destroyed.
  if (scene_ && undoBridge_) {
    auto& observers = scene_->observers;
    observers.erase(std::remove(observers.begin(), observers.end(), undoBridge_.get()), observers.end());
  }
  // The bridge was given a bare pointer to the scene, so it goes first.
  undoBridge_.reset();
  scene_.reset();
  activePathId_.clear();
  photodoc::DivuzDocument* const doc = document();
  if (!doc) return;
  // A document without paths still needs a root element: the insert commands here give up when
  // rootNodeId returns 0.
  if (doc->paths_svg.empty()) doc->paths_svg = photodoc::empty_paths_scene();
  scene_ = std::make_unique<svgscene::Scene>(svgscene::parse_svg(doc->paths_svg));
  // The bridge gets a weak pointer to the session, so it does not keep the session alive, and it
  // must be registered before the first commit or that commit would not reach paths_svg or the
  // History.
  undoBridge_ = std::make_unique<WexoPathsUndoBridge>(session_.weak_from_this(), scene_.get());
  scene_->observers.push_back(undoBridge_.get());

  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc->paths_svg);
  // Paths are renumbered when a file is read: a vector mask naming no path
  // would stay invisible and be lost on the next save.
  doc->layers.for_each([&](photodoc::Layer& layer) {
    if (layer.vectorMaskPathId && photodoc::find_path_record(records, *layer.vectorMaskPathId) == nullptr) {
      layer.vectorMaskPathId.reset();
      layer.vectorMaskEnabled = true;
    }
  });
  // The work path is preferred as the active path, then the first in the list. With no paths, the
  // id stays empty as cleared above.
  if (const photodoc::PathRecord* work = photodoc::find_work_path(records)) {
    activePathId_ = work->id;
  } else if (!records.empty()) {
    activePathId_ = records.front().id;
  }
}

// 0 means that there is no scene or no root, and callers test for it before they insert.
std::uint64_t PathsJob::rootNodeId() const {
  if (!scene_) return 0;
  const svgscene::Node* root = scene_->svg_root();
  return root ? root->id : 0;
}

// Searches the direct children of the root and no deeper, so a path inside a group is not found
// and gives 0. With two equal ids the first one wins. An empty id is refused at once, since it
// would otherwise match a path element that has no id.
std::uint64_t PathsJob::nodeIdFor(const std::string& pathId) const {
  if (!scene_ || pathId.empty()) return 0;
  const svgscene::Node* root = scene_->find(rootNodeId());
  if (!root) return 0;
  for (const svgscene::Node& child : root->children) {
    if (child.type == svgscene::NodeType::element && child.kind == svgscene::ElementKind::path &&
        child.attr("id") == pathId) {
      return child.id;
    }
  }
  return 0;
}

// Brings the document's copies up to date with the scene. The path list, the parsed cache and the
// compositor hook read paths_svg rather than the scene, so after a commit they are stale until
// this has run.
void PathsJob::sceneDidChange() {
  photodoc::DivuzDocument* const doc = document();
  if (!doc || !scene_) return;
  doc->paths_svg = scene_->to_xml();
  // Cleared first, so that the name also goes when no clipping path is left, for instance after an
  // undo. If several paths had that kind, the first would give the name.
  doc->clipping_path.clear();
  for (const photodoc::PathRecord& record : photodoc::parse_paths_scene(doc->paths_svg)) {
    if (photodoc::is_clipping_path(record)) {
      doc->clipping_path = record.name.empty() ? record.id : record.name;
      break;
    }
  }
  std::shared_ptr<WexoDivuzCanvas> view = session_.boundView();
  if (session_.canvasShowsDocument(view)) view->divuzDocumentDidChangeStructure();
  session_.notify();
}

// Gives a scene commit made on its own, such as createPathWithData's, a History step of its own.
// While a step is open it just writes the text back, because whoever opened that step adds the
// paths step; recording here as well would make one commit undo twice.
void PathsJob::sceneDidCommit(const std::string& label) {
  sceneDidChange();
  photodoc::DivuzDocument* const doc = document();
  if (!doc || !scene_ || history().open) return;
  photodoc::History::Step* step = history().begin(label.empty() ? "Path" : label);
  if (step == nullptr) return;
  // The step is added, not run: the scene already holds the change.
  step->add(paths_step(session_.weak_from_this(), *doc));
  history().end_step();
}

void PathsJob::sceneUndo() {
  if (!scene_) return;
  // Only History steps undo the scene: a scene with nothing to undo here
  // means the two stacks went out of step.
  assert(scene_->position > 0);
  // Moves the scene's own history back by one commit. The active path id is not restored with it,
  // so it can name a path that the undo has taken away.
  scene_->undo();
}

void PathsJob::sceneRedo() {
  if (!scene_) return;
  // position counts the commits now in force. When it equals the size of the history, nothing is
  // left to redo.
  assert(scene_->position < scene_->history.size());
  scene_->redo();
}

// Runs a raster change and a scene change as one History step. The raster part goes first, so the
// scene part can use what it produced, such as the id of a new layer. Either function may be
// empty. If one of them returns false, or neither changes anything, all is rolled back and the
// result is false. It also refuses to run inside a step that is already open.
bool PathsJob::runStep(const std::string& label, const std::function<bool(photodoc::PixelTx&)>& raster,
                       const std::function<bool(svgscene::Transaction&)>& scene) {
  photodoc::DivuzDocument* const doc = document();
  if (!doc || !scene_ || history().open) return false;
  photodoc::PixelTx tx(history(), *doc, label);
  if (!tx.is_open()) return false;
  if (raster && !raster(tx)) {
    tx.rollback();
    return false;
  }
  // Read before the scene part starts, so it tells whether the raster part alone recorded
  // anything.
  const bool rasterChanged = history().open && !history().open->records.empty();
  svgscene::Transaction txn = scene_->begin(label);
  if (scene && !scene(txn)) {
    // The scene is rolled back before the raster part, in the reverse order of the changes.
    txn.rollback();
    tx.rollback();
    return false;
  }
  // An untouched scene gets no paths step, since there is no scene commit for an undo to take
  // back. The step then survives on its raster records alone, or is dropped if there are none.
  if (txn.changes.changes.empty()) {
    txn.rollback();
    if (!rasterChanged) {
      tx.rollback();
      return false;
    }
  } else {
    // The bridge writes the text back; the open step keeps it from
    // recording a step of its own.
    scene_->commit(txn);
    tx.add(paths_step(session_.weak_from_this(), *doc));
    tx.mark_dirty(0, photodoc::IRect{0, 0, doc->height, doc->width});
  }
  // From here one undo takes back both parts together.
  tx.commit();
  return true;
}

bool PathsJob::createRulerGuide(const std::string& orientation, double coord) {
  photodoc::DivuzDocument* const doc = document();
  if (!doc || orientation.empty() || !scene_) return false;
  const svgscene::Node* root = scene_->svg_root();
  if (!root) return false;
  // The guide's extent follows the size written on the scene root, and the document's size stands
  // in where the root has no such attribute.
  const double width = root->num_attr("width", doc->width);
  const double height = root->num_attr("height", doc->height);
  // Held by a shared pointer so that copies of the callback draw on one run of ids and cannot hand
  // out the same id twice.
  auto ids = std::make_shared<svgscene::IdAllocator>(*scene_);
  return svgscene::create_guide(*scene_, orientation, [ids] { return ids->next(); }, coord, width, height) != 0;
}

// ---- Whole-document geometry ----

namespace {

// Here x' = a*x + c*y + e and y' = b*x + d*y + f. With b and c zero the map scales, mirrors or
// shifts without turning. The comparison is exact: a right angle worked out with sine and cosine
// can leave a value near 6e-17 instead of 0, and then neither this test nor the next one holds.
bool axis_aligned(const svgscene::Mat3& m) { return m.b == 0 && m.c == 0; }
bool quarter_turned(const svgscene::Mat3& m) { return m.a == 0 && m.d == 0; }

// The path data moved by `m`; the letters stay as written when the map
// keeps the axes. Empty when the data cannot be read.
std::string mapped_path_data(const std::string& data, const svgscene::Mat3& m) {
  if (axis_aligned(m)) return svgscene::scale_path_data(data, m);
  const svgscene::PathData path = svgscene::parse_path_data(data);
  // Unreadable data gives an empty string, which followGeometry takes as a sign to leave the path
  // alone.
  if (path.segments.empty()) return {};
  return svgscene::write_path_data(svgscene::transform_path(path, m));
}

// Where the guide at `position` goes and whether it turns vertical. Guides
// stay level under a turn by an angle: they move as the canvas centre does,
// like the document's own guides.
std::pair<double, bool> mapped_guide(double position, bool vertical, const svgscene::Mat3& m,
                                     svgscene::Point centreShift) {
  // With a = 2 and e = 10, a vertical guide at 100 moves to 2 * 100 + 10 = 210 and stays vertical.
  if (axis_aligned(m)) return {vertical ? m.a * position + m.e : m.d * position + m.f, vertical};
  // A quarter turn swaps the axes. For b = 1, c = -1, e = 600, f = 0, a vertical guide at 100
  // becomes horizontal at 100, and a horizontal one at 30 becomes vertical at -30 + 600 = 570.
  if (quarter_turned(m)) return {vertical ? m.b * position + m.f : m.c * position + m.e, !vertical};
  return {position + (vertical ? centreShift.x : centreShift.y), vertical};
}

// The element kinds that followGeometry moves. Other children of the root are passed over and keep
// their attributes.
bool drawn_kind(svgscene::ElementKind kind) {
  using svgscene::ElementKind;
  return svgscene::is_shape_kind(kind) || kind == ElementKind::g || kind == ElementKind::text ||
         kind == ElementKind::image || kind == ElementKind::use;
}

}  // namespace

photodoc::geometry_ops::StepFollower PathsJob::geometryFollower() {
  // The follower holds a bare pointer to this object, so it must not be called after the PathsJob
  // is gone.
  return [this](const svgscene::Mat3& map, const photodoc::IRect& oldCanvas, photodoc::PixelTx& tx,
                std::string& message) { return followGeometry(map, oldCanvas, tx, message); };
}

// Moves paths, guides and other overlay elements along with the image, inside the step the caller
// has opened. It neither commits nor rolls back tx, so on false the caller has to undo the step.
// Having nothing to move counts as success.
bool PathsJob::followGeometry(const svgscene::Mat3& map, const photodoc::IRect& oldCanvas, photodoc::PixelTx& tx,
                              std::string& message) {
  photodoc::DivuzDocument* const doc = document();
  const std::uint64_t root = rootNodeId();
  if (!doc || !scene_ || root == 0 || map.is_identity()) return true;
  // A single infinite or NaN term would spread into the coordinates written below, so the map is
  // refused before the scene transaction begins.
  if (!std::isfinite(map.a) || !std::isfinite(map.b) || !std::isfinite(map.c) || !std::isfinite(map.d) ||
      !std::isfinite(map.e) || !std::isfinite(map.f)) {
    message = "The paths could not be moved with the image.";
    return false;
  }
  // The centre comes from the old canvas, because map takes old coordinates to new ones. For an
  // 800 by 600 canvas it is (400, 300); if the map sends that to (300, 400), the shift is (-100,
  // 100). It serves the guides under a turn that is not a quarter turn.
  const svgscene::Point oldCentre{oldCanvas.width() / 2.0, oldCanvas.height() / 2.0};
  const svgscene::Point newCentre = map.apply(oldCentre);
  const svgscene::Point shift{newCentre.x - oldCentre.x, newCentre.y - oldCentre.y};

  if (!tx.is_open()) return false;
  svgscene::Transaction txn = scene_->begin("Image Geometry");
  const svgscene::Node* rootNode = scene_->find(root);
  // The loop changes attributes and nothing else. Adding or removing children here would disturb
  // the list it is walking.
  for (const svgscene::Node& child : rootNode->children) {
    if (child.type != svgscene::NodeType::element) continue;
    if (svgscene::is_guides_layer(child)) {
      for (const svgscene::Node& guide : child.children) {
        const std::string orientation = guide.type == svgscene::NodeType::element ? guide.attr("data-wexo-guide") : "";
        if (orientation != "v" && orientation != "h") continue;
        const bool vertical = orientation == "v";
        const auto [position, nowVertical] =
            mapped_guide(guide.num_attr(vertical ? "x1" : "y1", 0), vertical, map, shift);
        // A pattern to copy from, which is never inserted. It is laid out for the document's
        // present size, so the guide also gets the right length after a crop or a turn.
        svgscene::Node placed =
            svgscene::make_guide_element(nowVertical ? "v" : "h", guide.attr("id"), position, doc->width, doc->height);
        // Both end points and the orientation are written, because a guide that changes direction
        // needs all five. The node and its id stay the same.
        for (const char* name : {"x1", "y1", "x2", "y2", "data-wexo-guide"}) {
          txn.set_attr(guide.id, name, placed.attr(name));
        }
      }
      // The guides have been placed one by one; a transform on their layer would move them a
      // second time.
      continue;
    }
    if (!drawn_kind(child.kind)) continue;
    const std::string transform = child.attr("transform");
    // A path without a transform takes the map into its own data, which keeps "d" in image
    // coordinates. The other drawn elements get the map as a transform instead.
    if (child.kind == svgscene::ElementKind::path && transform.empty()) {
      const std::string data = mapped_path_data(child.attr("d"), map);
      // A path whose data cannot be read draws nothing: it stays as it is.
      if (!data.empty()) txn.set_attr(child.id, "d", data);
      continue;
    }
    // In an SVG transform list the rightmost entry acts first, so the map is written in front to
    // act last. With an old shift of 10 and a map that doubles, x = 5 becomes (5 + 10) * 2 = 30;
    // the other order would give 5 * 2 + 10 = 20.
    const std::string before = transform.empty() ? std::string() : " " + transform;
    txn.set_attr(child.id, "transform", svgscene::format_matrix(map) + before);
  }
  if (txn.changes.changes.empty()) {
    txn.rollback();
    return true;
  }
  // The bridge writes the text back; the open step keeps it from recording
  // a step of its own.
  scene_->commit(txn);
  tx.add(paths_step(session_.weak_from_this(), *doc));
  return true;
}

// ---- The overlay as AI artwork ----

bool PathsJob::applyAISVG(const std::string& svg, bool replace, const std::string& label) {
  // Adds the elements of an SVG text to the overlay, or puts them in place of what is there. It
  // commits directly rather than through runStep, so the History step comes from sceneDidCommit.
  const std::uint64_t root = rootNodeId();
  // The length is checked before the text is flattened and parsed, so an oversized answer costs
  // nothing more.
  if (!document() || !scene_ || svg.empty() || root == 0 || svg.size() > kMaxAISVGBytes) return false;
  // Style rules are flattened first because the style sheet is not carried over: the elements are
  // lifted out of their document one by one.
  svgscene::Document parsed = svgscene::parse_svg(svgexport::flatten_css(svg).text);
  const svgscene::Node* container = &parsed.root;
  // The elements are taken from inside the first nested svg element, so that the wrapper itself
  // does not end up in the overlay. Without one, the children of the parsed root are used.
  // local_name also lets a prefixed tag such as "svg:svg" match.
  for (const svgscene::Node& child : parsed.root.children) {
    if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) == "svg") {
      container = &child;
      break;
    }
  }
  std::vector<svgscene::Node> elements;
  for (const svgscene::Node& child : container->children) {
    if (child.type == svgscene::NodeType::element) elements.push_back(child);
  }
  if (elements.empty()) return false;
  sanitise_ai_elements(elements, *scene_);
  svgscene::Transaction txn = scene_->begin(label.empty() ? "AI" : label);
  if (replace) {
    // The ids are gathered before anything is removed, since removal changes the child list. All
    // children of the root go, guides and stored paths included.
    std::vector<std::uint64_t> old;
    if (const svgscene::Node* node = scene_->find(root)) {
      for (const svgscene::Node& child : node->children) old.push_back(child.id);
    }
    for (const std::uint64_t id : old) txn.remove(id);
  }
  for (svgscene::Node& element : elements) {
    // The elements come from a separate parse with its own node ids, which could clash with those
    // of this scene.
    svgscene::clear_ids(element);
    // One refused insert abandons the whole change. The rollback also brings back what replace has
    // removed.
    if (txn.insert(root, kAppend, std::move(element)) == 0) {
      txn.rollback();
      return false;
    }
  }
  if (txn.changes.changes.empty()) {
    txn.rollback();
    return false;
  }
  scene_->commit(txn);
  return true;
}

// ---- The path list ----

std::vector<WexoDivuzPathInfo> PathsJob::list() const {
  std::vector<WexoDivuzPathInfo> out;
  const photodoc::DivuzDocument* doc = document();
  if (!doc) return out;
  // The list is read from the document's text, not from the live scene, so it shows the state of
  // the last write-back.
  for (const photodoc::PathRecord& record : photodoc::parse_paths_scene(doc->paths_svg)) {
    out.push_back(path_info(record, activePathId_));
  }
  return out;
}

// Gives nothing when no path is active, and also when the active id names a path that no longer
// exists, because the list is searched afresh.
std::optional<WexoDivuzPathInfo> PathsJob::activePath() const {
  for (WexoDivuzPathInfo& info : list()) {
    if (info.isActive) return info;
  }
  return std::nullopt;
}

std::string PathsJob::clippingPathName() const {
  const photodoc::DivuzDocument* doc = document();
  return doc ? doc->clipping_path : std::string();
}

double PathsJob::clippingFlatness() const {
  const photodoc::DivuzDocument* doc = document();
  return doc ? doc->clipping_flatness : 0.0;
}

bool PathsJob::hasPaths() const {
  const photodoc::DivuzDocument* doc = document();
  return doc && !photodoc::parse_paths_scene(doc->paths_svg).empty();
}

std::string PathsJob::aiContextSVG() const {
  const photodoc::DivuzDocument* doc = document();
  if (!doc) return {};
  // Columns are the width and rows the height, so the viewBox matches the image's pixel
  // coordinates.
  const std::string w = std::to_string(session_.cols());
  const std::string h = std::to_string(session_.rows());
  std::string out = "<svg width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                    "\" xmlns=\"http://www.w3.org/2000/svg\">";
  const std::uint64_t root = rootNodeId();
  // The whole overlay is written out, guides as well as paths. Without a scene the result is an
  // empty svg of the document's size.
  if (const svgscene::Node* node = scene_ && root != 0 ? scene_->find(root) : nullptr)
    for (const svgscene::Node& child : node->children) out += svgscene::to_xml(child);
  out += "</svg>";
  return out;
}

// An unknown id and a path without data both give an empty string. duplicatePath relies on this to
// refuse either one.
std::string PathsJob::pathDataFor(const std::string& pathId) const {
  const photodoc::DivuzDocument* doc = document();
  if (!doc || pathId.empty()) return {};
  const photodoc::PathRecord* record = photodoc::find_path_record(parsedPaths(), pathId);
  return record ? record->data : std::string();
}

// Parses the scene again only when the text differs from the one last parsed, so a write to
// paths_svg needs no separate reset of the cache. The returned reference shows new content after
// the next call that finds a changed text, so do not keep it, or a record pointer taken from it,
// across a commit.
const std::vector<photodoc::PathRecord>& PathsJob::parsedPaths() const {
  static const std::string kNone;
  const photodoc::DivuzDocument* doc = document();
  const std::string& text = doc ? doc->paths_svg : kNone;
  if (!parsedValid_ || parsedFrom_ != text) {
    parsed_ = photodoc::parse_paths_scene(text);
    parsedFrom_ = text;
    parsedValid_ = true;
  }
  return parsed_;
}

// ---- Path commands ----

std::string PathsJob::createPathWithData(const std::string& data, const std::string& kind, const std::string& name,
                                         const std::string& label) {
  // Adds a path and makes it the active one. The commit stands alone, so its History step comes
  // through the bridge. An empty result means that nothing was added.
  const std::uint64_t root = rootNodeId();
  const photodoc::DivuzDocument* doc = document();
  if (!doc || !scene_ || data.empty() || root == 0) return {};
  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc->paths_svg);
  photodoc::PathRecord record;
  record.kind = kind.empty() ? "saved" : kind;
  // The id is chosen while the old work path is still among the records, so a replacement does not
  // take over the id of the path it replaces.
  record.id = photodoc::next_path_id(records);
  // The kind has to be set before this point, because the default name depends on it: "Work Path"
  // for a work path, otherwise an unused name based on "Path".
  record.name = !name.empty()                       ? name
                : photodoc::is_work_path(record)    ? std::string("Work Path")
                                                    : photodoc::unique_path_name(records, "Path");
  record.data = data;
  svgscene::Transaction txn = scene_->begin(label.empty() ? "New Path" : label);
  if (photodoc::is_work_path(record)) {
    // A document keeps one work path: the new one replaces it in this step.
    for (const photodoc::PathRecord& old : records) {
      if (!photodoc::is_work_path(old)) continue;
      if (const std::uint64_t node = nodeIdFor(old.id)) txn.remove(node);
    }
  }
  if (txn.insert(root, kAppend, path_record_node(record)) == 0) {
    txn.rollback();
    return {};
  }
  scene_->commit(txn);
  activePathId_ = record.id;
  return record.id;
}

// Builds a new pixel layer the size of the document together with the path that masks it, as one
// History step. Bitmap and Indexed documents are refused. The result is the id of the path, not of
// the layer, and is empty on failure.
std::string PathsJob::createShapeLayerWithPathData(const std::string& data, std::int64_t fillRGB,
                                                   const std::string& label) {
  photodoc::DivuzDocument* const doc = document();
  if (!doc || !scene_ || data.empty() || history().open || rootNodeId() == 0) return {};
  if (doc->mode == photodoc::Mode::Bitmap || doc->mode == photodoc::Mode::Indexed) return {};
  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc->paths_svg);
  // The number of colour planes follows the document's mode, with three for modes not named below.
  std::int32_t planes = 3;
  switch (doc->mode) {
    case photodoc::Mode::Grayscale: planes = 1; break;
    case photodoc::Mode::CMYK: planes = 4; break;
    // The mode alone does not fix the count here, so the active pixel layer serves as the model.
    // Without one, a single plane is used.
    case photodoc::Mode::Multichannel: {
      const photodoc::Layer* active = session_.activeLayer();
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
  layer->name = photodoc::layer_ops::unique_layer_name(*doc, "Shape");
  if (!layer->allocate_planes(photodoc::IRect{0, 0, doc->height, doc->width}, planes, true, 0, 0)) return {};
  // The planes are allocated first and then promoted, so that a new layer in a 16-bit document has
  // the same depth as the document.
  if (doc->depth == 16 && !layer->promote_to_deep()) return {};
  // The kind stays empty for now: it contains the layer's id, which exists only after the layer
  // has been inserted. The scene part of the step fills it in.
  photodoc::PathRecord record{photodoc::next_path_id(records), layer->name + " Shape Path", "", data};
  layer->vectorMaskPathId = record.id;
  layer->vectorMaskEnabled = true;
  // A negative fillRGB means no shape fill. Otherwise the low 24 bits are kept, so 0x1FF8000 is
  // stored as 0xFF8000.
  if (fillRGB >= 0) layer->shapeFill = static_cast<std::uint32_t>(fillRGB) & 0xFFFFFFu;

  std::uint64_t parent = 0;
  std::int32_t index = -1;
  placeInsertParent(&parent, &index);
  std::uint64_t layerId = 0;
  const bool made = runStep(
      label.empty() ? "Pen" : label,
      [&](photodoc::PixelTx& tx) {
        // Ownership of the layer passes to the tree here, so the local pointer must not be used
        // afterwards.
        layerId = photodoc::layer_ops::insert_in_tx(tx, std::move(layer), parent, index);
        if (layerId == 0 || doc->layers.find(layerId) == nullptr) return false;
        photodoc::layer_ops::activate_in_tx(tx, *doc, layerId);
        return true;
      },
      [&](svgscene::Transaction& txn) {
        // runStep calls this after the raster part, so layerId is already set.
        record.kind = photodoc::vector_mask_kind(layerId);
        return txn.insert(rootNodeId(), kAppend, path_record_node(record)) != 0;
      });
  if (!made) return {};
  activePathId_ = record.id;
  // The write-back during the scene commit reached the canvas while the step was still open. This
  // call follows once the step is closed.
  placeRecomposite();
  return record.id;
}

// Returns true once the path is found, even if the transaction turned out empty and left no step.
// False means that there is no such path.
bool PathsJob::setPathAttribute(const std::string& pathId, const std::string& key, const std::string& value,
                                const std::string& label) {
  const std::uint64_t node = nodeIdFor(pathId);
  if (!scene_ || node == 0) return false;
  svgscene::Transaction txn = scene_->begin(label.empty() ? "Path" : label);
  txn.set_attr(node, key, value);
  commit_or_roll_back(*scene_, txn);
  return true;
}

bool PathsJob::savePath(const std::string& pathId, const std::string& name) {
  const std::uint64_t node = nodeIdFor(pathId);
  const photodoc::DivuzDocument* doc = document();
  if (!doc || !scene_ || node == 0) return false;
  // An empty name asks for the next unused one based on "Path".
  const std::string newName =
      !name.empty() ? name : photodoc::unique_path_name(photodoc::parse_paths_scene(doc->paths_svg), "Path");
  svgscene::Transaction txn = scene_->begin("Save Path");
  // The kind becomes "saved" whatever it was before. Both attributes share one transaction, so one
  // undo brings back the old kind and the old name.
  txn.set_attr(node, "data-bq-kind", std::string_view("saved"));
  txn.set_attr(node, "data-bq-name", newName);
  commit_or_roll_back(*scene_, txn);
  return true;
}

bool PathsJob::renamePath(const std::string& pathId, const std::string& name) {
  // An empty name is refused; path_info would show the path's id in its place.
  if (name.empty()) return false;
  return setPathAttribute(pathId, "data-bq-name", name, "Rename Path");
}

std::string PathsJob::duplicatePath(const std::string& pathId) {
  const std::string data = pathDataFor(pathId);
  if (data.empty()) return {};
  std::string name = "Path";
  // The listed name is used rather than the stored one, so the copy of an unnamed path is named
  // after its id.
  for (const WexoDivuzPathInfo& info : list()) {
    if (info.pathId == pathId) {
      name = info.name;
      break;
    }
  }
  // "Logo" gives "Logo copy", and copying that gives "Logo copy" again, so names can repeat and
  // the id is what tells paths apart.
  if (!name.ends_with(" copy")) name += " copy";
  // The copy is a saved path whatever the source was. With the kind of a work path it would
  // replace the original, since createPathWithData keeps one work path.
  return createPathWithData(data, "saved", name, "Duplicate Path");
}

bool PathsJob::deletePath(const std::string& pathId) {
  const std::uint64_t node = nodeIdFor(pathId);
  if (!scene_ || node == 0) return false;
  photodoc::DivuzDocument* const doc = document();
  std::size_t dropped = 0;
  // One step with the vector masks that named the path, so one undo brings
  // both back and no mask is left pointing at nothing.
  const bool done = runStep(
      "Delete Path",
      [&](photodoc::PixelTx& tx) {
        // Dropping no mask is no failure, as the path may not serve as one. The removal in the
        // scene part is then enough to make a step.
        dropped = photodoc::layer_ops::drop_vector_masks_of_paths(*doc, tx, {pathId});
        return true;
      },
      [&](svgscene::Transaction& txn) { return txn.remove(node); });
  if (!done) return false;
  // Done after the step has succeeded, so a refused deletion leaves the active path alone.
  if (activePathId_ == pathId) activePathId_.clear();
  if (dropped > 0) placeRecomposite();
  return true;
}

// Deletes several paths in one step. Unknown ids are skipped and repeated ones count once, so a
// list with "a" twice and one unknown id comes down to a single path and is handed to deletePath,
// which uses its own label.
bool PathsJob::deletePaths(const std::vector<std::string>& pathIds) {
  photodoc::DivuzDocument* const doc = document();
  if (!scene_ || !doc || pathIds.empty()) return false;
  if (pathIds.size() == 1) return deletePath(pathIds.front());
  if (history().open) return false;
  std::vector<std::string> ids;
  std::vector<std::uint64_t> nodes;
  for (const std::string& id : pathIds) {
    const std::uint64_t node = nodeIdFor(id);
    if (node == 0 || std::find(nodes.begin(), nodes.end(), node) != nodes.end()) continue;
    ids.push_back(id);
    nodes.push_back(node);
  }
  if (ids.empty()) return false;
  if (ids.size() == 1) return deletePath(ids.front());
  const bool done = runStep(
      "Delete Paths",
      [&](photodoc::PixelTx& tx) {
        photodoc::layer_ops::drop_vector_masks_of_paths(*doc, tx, ids);
        return true;
      },
      [&](svgscene::Transaction& txn) {
        for (std::uint64_t node : nodes) txn.remove(node);
        return true;
      });
  if (!done) return false;
  if (std::find(ids.begin(), ids.end(), activePathId_) != ids.end()) activePathId_.clear();
  placeRecomposite();
  return true;
}

bool PathsJob::setClippingPath(const std::string& pathId, double flatness) {
  photodoc::DivuzDocument* const doc = document();
  if (!doc || !scene_) return false;
  const double before = doc->clipping_flatness;
  // A negative flatness is taken as 0.
  const double after = std::max(flatness, 0.0);
  // The flatness is part of the step, so undo brings back the old one too.
  runStep(
      "Clipping Path",
      [&](photodoc::PixelTx& tx) {
        // An unchanged flatness is not recorded, so choosing the same path with the same flatness
        // leaves no empty step behind.
        if (after != before) tx.apply(std::make_unique<photodoc::ClippingFlatnessChange>(before, after));
        return true;
      },
      [&](svgscene::Transaction& txn) {
        // Makes the chosen path the clipping path and turns a previous one into a saved path. An
        // empty or unknown pathId therefore leaves the document without a clipping path.
        // sceneDidChange then derives the clipping path's name from these kinds.
        for (const photodoc::PathRecord& record : photodoc::parse_paths_scene(doc->paths_svg)) {
          const std::uint64_t node = nodeIdFor(record.id);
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
  doc->clipping_flatness = after;
  return true;
}

// An empty pathId takes the mask off the layer; otherwise the path is set as its mask. The layer
// operations receive the History themselves, so this does not go through runStep. The error text
// is written on failure only.
bool PathsJob::setVectorMask(std::uint64_t layerId, const std::string& pathId, const std::string& label,
                             std::string* error) {
  photodoc::DivuzDocument* const doc = document();
  if (!doc) {
    platform::set_error(error, kNoDocument);
    return false;
  }
  std::string message;
  const bool ok = pathId.empty()
                      ? photodoc::layer_ops::delete_vector_mask(*doc, history(), layerId, &message)
                      : photodoc::layer_ops::set_vector_mask(*doc, history(), layerId, pathId,
                                                             label.empty() ? "Add Vector Mask" : label.c_str(),
                                                             &message);
  if (!ok) platform::set_error(error, message.empty() ? "The vector mask was refused." : message);
  return ok;
}

// Creates a path and binds it to the layer as its vector mask in one step, so one undo removes
// both. It returns the path's id, or an empty string with the error set.
std::string PathsJob::createVectorMaskPath(std::uint64_t layerId, const std::string& data, const std::string& name,
                                           const std::string& label, std::string* error) {
  photodoc::DivuzDocument* const doc = document();
  if (!doc) {
    platform::set_error(error, kNoDocument);
    return {};
  }
  if (!scene_ || data.empty() || rootNodeId() == 0 || history().open) {
    platform::set_error(error, "the path could not be created");
    return {};
  }
  photodoc::PathRecord record;
  // The kind is "saved" here, whereas createShapeLayerWithPathData uses a kind that names the
  // layer.
  record.kind = "saved";
  record.id = photodoc::next_path_id(photodoc::parse_paths_scene(doc->paths_svg));
  record.name = name;
  record.data = data;
  std::string message;
  const bool made = runStep(
      label,
      [&](photodoc::PixelTx& tx) { return photodoc::layer_ops::bind_vector_mask(*doc, tx, layerId, record.id, &message); },
      [&](svgscene::Transaction& txn) { return txn.insert(rootNodeId(), kAppend, path_record_node(record)) != 0; });
  if (!made) {
    platform::set_error(error, message.empty() ? "The vector mask was refused." : message);
    return {};
  }
  activePathId_ = record.id;
  return record.id;
}

bool PathsJob::enableVectorMask(std::uint64_t layerId, bool enabled, std::string* error) {
  photodoc::DivuzDocument* const doc = document();
  if (!doc) {
    platform::set_error(error, kNoDocument);
    return false;
  }
  std::string message;
  const bool ok = photodoc::layer_ops::enable_vector_mask(*doc, history(), layerId, enabled, &message);
  if (!ok) platform::set_error(error, message.empty() ? "The vector mask was refused." : message);
  return ok;
}

// ---- Placement ----

void PathsJob::placeInsertParent(std::uint64_t* parent, std::int32_t* index) {
  // Without a document the caller gets parent 0 and index -1. Either output pointer may be null.
  std::uint64_t p = 0;
  std::int32_t i = -1;
  if (photodoc::DivuzDocument* doc = document()) photodoc::layer_ops::insertion_point(*doc, 0, p, i);
  if (parent) *parent = p;
  if (index) *index = i;
}

// Tells the canvas and the session's listeners that the structure has changed. A canvas showing
// another document is left alone.
void PathsJob::placeRecomposite() {
  std::shared_ptr<WexoDivuzCanvas> view = session_.boundView();
  if (session_.canvasShowsDocument(view)) view->divuzDocumentDidChangeStructure();
  session_.notify();
}

// ---- The paths side of layer copy and delete ----

std::uint64_t PathsJob::duplicateInOneStep(const std::string& label, std::int64_t dx, std::int64_t dy,
                                           const DuplicateBody& body, const std::string& fallback,
                                           std::string* error) {
  // Runs body to copy layers, then gives the copies vector mask paths of their own, all in one
  // step. body must put the ids of the new layers into made and return a nonzero result; 0 means
  // failure and rolls everything back.
  if (!session_.requireDocument(error)) return 0;
  photodoc::DivuzDocument* const doc = document();
  if (history().open) {
    platform::set_error(error, "a History step is already open");
    return 0;
  }
  photodoc::PixelTx tx(history(), *doc, label);
  if (!tx.is_open()) {
    platform::set_error(error, fallback);
    return 0;
  }
  // Comparing lengths is enough to notice new paths, because the copying below adds path elements
  // and removes none.
  const std::size_t before = doc->paths_svg.size();
  std::vector<std::uint64_t> made;
  std::string message;
  const std::uint64_t result = body(tx, made, &message);
  if (result == 0) {
    tx.rollback();
    platform::set_error(error, message.empty() ? fallback : message);
    return 0;
  }
  // Runs before the commit, so the copied paths belong to the same undo step as the copied layers.
  if (!giveOwnVectorMaskPathsTo(made, tx, label, dx, dy)) {
    tx.rollback();
    platform::set_error(error, "the shape path could not be copied");
    return 0;
  }
  const bool pathsChanged = doc->paths_svg.size() != before;
  tx.commit();
  if (pathsChanged) placeRecomposite();
  return result;
}

// A copied layer still names the path of its source, so editing one shape would change both. Here
// each such layer under newIds whose path is found gets its own copy of it, moved by dx and dy. It
// must run inside the caller's open step, and on false the caller rolls back tx.
bool PathsJob::giveOwnVectorMaskPathsTo(const std::vector<std::uint64_t>& newIds, photodoc::PixelTx& tx,
                                        const std::string& label, std::int64_t dx, std::int64_t dy) {
  photodoc::DivuzDocument* const doc = document();
  if (!doc || !scene_) return true;
  const std::vector<photodoc::Layer*> layers = photodoc::layer_ops::vector_masked_layers_under(*doc, newIds);
  const std::uint64_t root = rootNodeId();
  if (layers.empty() || root == 0) return true;
  std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc->paths_svg);
  svgscene::Transaction txn = scene_->begin(label);
  std::string lastId;
  for (photodoc::Layer* layer : layers) {
    const photodoc::PathRecord* found = photodoc::find_path_record(records, *layer->vectorMaskPathId);
    // A mask whose path is not in the scene has nothing to copy and keeps its id.
    if (found == nullptr) continue;
    // found points into records, so its values are copied into the new record before push_back
    // below can move the list in memory.
    photodoc::PathRecord record{photodoc::next_path_id(records), copy_path_name(found->name, layer->name),
                                photodoc::vector_mask_kind(layer->id), found->data};
    // Looked up again on each round, because the insert of the round before has changed the root's
    // children. Their count is the index that puts the new path last.
    const svgscene::Node* rootNode = scene_->find(root);
    const std::uint64_t node =
        txn.insert(root, rootNode ? rootNode->children.size() : 0, path_record_node(record));
    if (node == 0) {
      txn.rollback();
      return false;
    }
    if (dx != 0 || dy != 0) {
      // The shift goes through the same transaction as the insert, so one undo removes the path
      // and its move together. An empty rewritten list means that the path was not moved.
      const svgscene::RewriteResult moved = svgscene::translate_node(scene_->root, txn, node, static_cast<double>(dx),
                                                                     static_cast<double>(dy));
      if (moved.rewritten.empty()) {
        txn.rollback();
        return false;
      }
    }
    // Written without a record in tx: the layer was made in the step that is still open, so
    // undoing that step takes the layer away along with this id.
    layer->vectorMaskPathId = record.id;
    lastId = record.id;
    // paths_svg is not updated until the commit, so next_path_id would hand the following layer
    // the same id if the new record were not added here.
    records.push_back(std::move(record));
  }
  if (txn.changes.changes.empty()) {
    txn.rollback();
    return true;
  }
  scene_->commit(txn);
  tx.add(paths_step(session_.weak_from_this(), *doc));
  tx.mark_dirty(0, photodoc::IRect{0, 0, doc->height, doc->width});
  if (!lastId.empty()) activePathId_ = lastId;
  return true;
}

bool PathsJob::deleteInOneStep(const std::string& label, const std::vector<std::uint64_t>& roots,
                               const DeleteBody& body, const std::string& fallback, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument* const doc = document();
  if (history().open) return platform::refuse(error, "a History step is already open");
  // Collected before anything goes: afterwards the layers are out of the tree.
  const std::vector<std::string> pathIds = photodoc::layer_ops::vector_mask_paths_under(*doc, roots);
  photodoc::PixelTx tx(history(), *doc, label);
  if (!tx.is_open()) return platform::refuse(error, fallback);
  std::string message;
  // The layers go first. If body refuses, the scene has not been touched and rolling back tx is
  // enough.
  if (!body(tx, &message)) {
    tx.rollback();
    return platform::refuse(error, message.empty() ? fallback : message);
  }
  bool pathsStep = false;
  // Paths that masked the deleted layers go in the same step, so one undo brings back the layers
  // and their outlines.
  if (!pathIds.empty() && scene_) {
    svgscene::Transaction txn = scene_->begin(label);
    for (const std::string& id : pathIds) {
      // An id with no node in the scene is passed over and does not fail the deletion.
      if (const std::uint64_t node = nodeIdFor(id)) txn.remove(node);
    }
    if (txn.changes.changes.empty()) {
      txn.rollback();
    } else {
      scene_->commit(txn);
      tx.add(paths_step(session_.weak_from_this(), *doc));
      tx.mark_dirty(0, photodoc::IRect{0, 0, doc->height, doc->width});
      pathsStep = true;
      if (std::find(pathIds.begin(), pathIds.end(), activePathId_) != pathIds.end()) activePathId_.clear();
    }
  }
  tx.commit();
  // If no path was removed, no notification is sent from here.
  if (pathsStep) placeRecomposite();
  return true;
}

}  // namespace skiabridge
