#include "SkiaBridge/WexoSkiaModel.h"

#include <cmath>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/arrangement.h"
#include "SkiaBridge/vector-facade/attributes.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/vector-facade/create.h"
#include "SkiaBridge/vector-facade/edit.h"
#include "SkiaBridge/vector-facade/geometry.h"
#include "SkiaBridge/vector-facade/guides.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/pathfinder.h"
#include "SkiaBridge/vector-facade/strokes.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "SkiaBridge/vector-facade/swatches.h"
#include "SkiaBridge/vector-facade/symbols.h"
#include "SkiaBridge/vector-facade/text.h"
#include "SkiaBridge/vector-facade/text_rules.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/text/font_values.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/typeface.h"
#include "vector-engine/text/webkit_compat_font_mgr.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::NodeType;

namespace {

// Path data in relative form, for the saved text.
void normalize_saved_paths(Node& root) {
  std::vector<Node*> stack{&root};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    if (node->type == NodeType::element) {
      for (svgscene::Attr& attr : node->attrs) {
        if (svgscene::local_name(attr.qname) != "d" || !attr.has_value || attr.value.empty()) continue;
        std::string relative = svgscene::relative_path_data(attr.value);
        if (relative.empty()) continue;
        wexo_assign_value(attr, relative);
      }
    }
    for (Node& child : node->children) stack.push_back(&child);
  }
}

bool is_object_tag(const Node& node) {
  static const std::unordered_set<std::string_view> kTags = {"path", "rect", "circle",  "ellipse", "line",
                                                             "polyline", "polygon", "text", "tspan", "image",
                                                             "use", "g", "a"};
  return kTags.count(svgscene::local_name(node.tag)) != 0;
}

// Pre-order with an inside-definitions flag that a "defs" element sets for
// its subtree.
template <class Visit>
void walk_with_defs_flag(Node& root, const Visit& visit) {
  std::vector<std::pair<Node*, bool>> stack{{&root, false}};
  while (!stack.empty()) {
    auto [node, in_defs] = stack.back();
    stack.pop_back();
    bool child_flag = in_defs;
    if (node->type == NodeType::element) {
      visit(*node, in_defs);
      child_flag = in_defs || svgscene::local_name(node->tag) == "defs";
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back({&*it, child_flag});
  }
}

}  // namespace

WexoSkiaModel::WexoSkiaModel()
    : create_(std::make_unique<VectorCreate>(*this)),
      edit_(std::make_unique<VectorEdit>(*this)),
      layers_(std::make_unique<VectorLayers>(*this)),
      transform_(std::make_unique<VectorTransform>(*this)),
      guides_(std::make_unique<VectorGuides>(*this)),
      structure_(std::make_unique<VectorStructure>(*this)),
      pathfinder_(std::make_unique<VectorPathfinder>(*this)),
      pathEdits_(std::make_unique<VectorPathEdits>(*this)),
      symbols_(std::make_unique<VectorSymbols>(*this)),
      strokes_(std::make_unique<VectorStrokes>(*this)),
      brushes_(std::make_unique<VectorBrushes>(*this)),
      clipboard_(std::make_unique<VectorClipboard>(*this)),
      text_(std::make_unique<VectorText>(*this)),
      attributes_(std::make_unique<VectorAttributes>(*this)),
      arrangement_(std::make_unique<VectorArrangement>(*this)),
      swatches_(std::make_unique<VectorSwatches>(*this)),
      paint_(std::make_unique<VectorPaint>(*this)),
      visibility_(std::make_unique<VectorVisibility>(*this)),
      geometry_(std::make_unique<VectorGeometry>(*this)) {}

WexoSkiaModel::~WexoSkiaModel() {
  // The preview refers into the master: end it while the master lives.
  transform_->closePreview();
}

// ---- paint defaults ----

void WexoSkiaModel::setCurrentShapePaint(std::optional<std::string_view> fill, std::optional<std::string_view> stroke) {
  create_->setCurrentShapePaint(fill, stroke);
}

void WexoSkiaModel::setCurrentTextPaint(std::optional<std::string_view> fill, std::optional<std::string_view> stroke) {
  create_->setCurrentTextPaint(fill, stroke);
}

void WexoSkiaModel::setCurrentShapeStrokeWidth(double width) { create_->setCurrentShapeStrokeWidth(width); }

std::optional<double> WexoSkiaModel::currentShapeStrokeWidth() const { return create_->currentShapeStrokeWidth(); }

void WexoSkiaModel::setCurrentTextFontFamily(std::string_view family) { create_->setCurrentTextFontFamily(family); }

const std::string& WexoSkiaModel::currentTextFontFamily() const { return create_->currentTextFontFamily(); }

void WexoSkiaModel::setCurrentTextFontSize(double size) { create_->setCurrentTextFontSize(size); }

std::optional<double> WexoSkiaModel::currentTextFontSize() const { return create_->currentTextFontSize(); }

WexoSkiaModel::Paint WexoSkiaModel::currentPaintForFamily(std::optional<std::string_view> family) const {
  return create_->currentPaintForFamily(family);
}

// ---- documents ----

std::optional<std::string> WexoSkiaModel::roundTripSVG(std::optional<std::string_view> svg) {
  if (!svg) return std::nullopt;
  return svgscene::to_xml(svgscene::parse_svg(*svg).root);
}

bool WexoSkiaModel::ingestSVG(std::optional<std::string_view> svg) { return layers_->ingestSideDocument(svg); }

bool WexoSkiaModel::loadMasterSVG(std::optional<std::string_view> svg) {
  if (!svg) return false;
  auto scene = std::make_unique<svgscene::Scene>(svgscene::parse_svg(*svg));
  // The preview belongs to the old scene: end it before that scene goes.
  transform_->closePreview();
  master_ = std::move(scene);
  ++masterGeneration_;
  svgscene::identify_layers(*master_, svgscene::id_source(svgscene::make_id_allocator(*master_)));
  master_->reset_undo();
  master_->clean_position = static_cast<std::int64_t>(master_->position);
  return true;
}

void WexoSkiaModel::discardMaster() {
  transform_->closePreview();
  master_.reset();
  ++masterGeneration_;
}

std::optional<std::string> WexoSkiaModel::serializeMaster() const {
  if (!master_) return std::nullopt;
  return master_->to_xml();
}

std::optional<std::string> WexoSkiaModel::serializeMasterForSave() {
  if (!master_) return std::nullopt;
  // A live preview is not part of the document.
  transform_->closePreview();
  Node copy = master_->root;
  wexo_strip_nids(copy);
  normalize_saved_paths(copy);
  return svgscene::to_xml(copy);
}

// ---- undo and dirty state ----

bool WexoSkiaModel::undo() {
  if (!master_ || master_->position == 0) return false;
  transform_->closePreview();
  master_->undo();
  return true;
}

bool WexoSkiaModel::redo() {
  if (!master_ || master_->position >= master_->history.size()) return false;
  transform_->closePreview();
  master_->redo();
  return true;
}

bool WexoSkiaModel::canUndo() const { return master_ && master_->position > 0; }

bool WexoSkiaModel::canRedo() const { return master_ && master_->position < master_->history.size(); }

std::string WexoSkiaModel::undoLabel() const {
  if (!master_ || master_->position == 0) return {};
  return master_->history[master_->position - 1].label;
}

std::string WexoSkiaModel::redoLabel() const {
  if (!master_ || master_->position >= master_->history.size()) return {};
  return master_->history[master_->position].label;
}

std::int64_t WexoSkiaModel::undoCursor() const { return master_ ? static_cast<std::int64_t>(master_->position) : 0; }

std::vector<std::string> WexoSkiaModel::undoStackLabels() const {
  std::vector<std::string> labels;
  if (!master_) return labels;
  for (const svgscene::ChangeSet& step : master_->history) labels.push_back(step.label);
  return labels;
}

bool WexoSkiaModel::isDirty() const {
  if (!master_) return false;
  return master_->clean_position < 0 || master_->clean_position != static_cast<std::int64_t>(master_->position);
}

void WexoSkiaModel::markClean() {
  if (master_) master_->clean_position = static_cast<std::int64_t>(master_->position);
}

void WexoSkiaModel::resetUndo() {
  if (!master_) return;
  transform_->closePreview();
  master_->reset_undo();
}

// ---- previews ----

bool WexoSkiaModel::hasPreview() const { return transform_->hasPreview(); }

void WexoSkiaModel::masterTransformClearPreview() { transform_->closePreview(); }

// ---- nids and element ids ----

void WexoSkiaModel::masterSeedUnmarkedNids() {
  if (!master_) return;
  std::int64_t counter = wexo_max_nid(master_->root, 0);
  counter = wexo_dedupe_nids(master_->root, counter);
  walk_with_defs_flag(master_->root, [&](Node& element, bool in_defs) {
    if (!element.attr(kNidAttr).empty()) return;
    const bool has_id = !element.attr("id").empty();
    if (!has_id && (in_defs || !is_object_tag(element))) return;
    wexo_write_nid(element, ++counter);
  });
}

std::int64_t WexoSkiaModel::masterEnsureElementIds() {
  if (!master_) return 0;
  svgscene::IdAllocator ids(*master_);
  std::int64_t count = 0;
  walk_with_defs_flag(master_->root, [&](Node& element, bool in_defs) {
    if (in_defs) return;
    const std::string_view local = svgscene::local_name(element.tag);
    if (local == "defs" || local == "tspan" || !is_object_tag(element)) return;
    if (!element.attr("id").empty()) return;
    const std::string fresh = ids.next();
    for (const svgscene::Attr& attr : element.attrs) {
      if (attr.qname == "id") return;
    }
    element.attrs.push_back(svgscene::make_attr("id", fresh));
    ++count;
  });
  return count;
}

// ---- scenes, selection ids, panel JSON, font axes ----

svgscene::Scene* WexoSkiaModel::wexoTextSceneForNids(const std::vector<std::string>& nids) const {
  auto holds_any = [&](const svgscene::Scene& scene) {
    const NidIndex index(scene.root);
    for (const std::string& nid : nids) {
      if (index.find(nid) != 0) return true;
    }
    return false;
  };
  if (master_ && holds_any(*master_)) return master_.get();
  if (std::shared_ptr<svgscene::Scene> text_scene = divuzTextScene_.lock(); text_scene && holds_any(*text_scene)) {
    return text_scene.get();
  }
  return master_.get();
}

std::vector<std::string> WexoSkiaModel::existingNids(const std::vector<std::uint64_t>& ids) const {
  std::vector<std::string> out;
  if (!master_) return out;
  for (const std::uint64_t id : ids) {
    const Node* node = master_->find(id);
    if (node == nullptr) continue;
    std::string nid = node->attr(kNidAttr);
    if (!nid.empty()) out.push_back(std::move(nid));
  }
  return out;
}

std::vector<std::string> WexoSkiaModel::masterSelectionNids() const {
  if (!master_) return {};
  return existingNids(master_->selection);
}

std::vector<std::uint64_t> WexoSkiaModel::masterNodeIdsForNids(const std::vector<std::string>& nids) const {
  if (!master_) return {};
  return wexo_node_ids_for_nids(*master_, nids);
}

std::optional<std::string> WexoSkiaModel::selectedPanelJSON(bool path_edit) const {
  if (!master_) return std::nullopt;
  return svgscene::selected_panel_json(*master_, master_->selection, path_edit);
}

std::optional<std::string> WexoSkiaModel::selectedPanelJSONForNids(const std::vector<std::string>& nids,
                                                                   bool path_edit) const {
  if (!master_) return std::nullopt;
  return svgscene::selected_panel_json(*master_, wexo_node_ids_for_nids(*master_, nids), path_edit);
}

std::vector<WexoSkiaModel::VariationAxis> WexoSkiaModel::fontVariationAxes(std::string_view family) {
  std::vector<VariationAxis> out;
  if (family.empty()) return out;
  svgscene::TextEngine* engine = wexo_shared_text_engine();
  if (engine == nullptr || !engine->font_mgr) return out;
  // Only the family itself: fontconfig answers some face for any name, and
  // a family that is not installed has no axes of its own.
  const svgscene::TypefaceRef face = engine->font_mgr->match_family_style(family, wexofont::FontStyle{});
  if (!face) return out;
  const std::vector<svgscene::VariationAxis> axes = face->variation_axes();
  out.reserve(axes.size());
  for (const svgscene::VariationAxis& axis : axes) {
    std::string tag = svgscene::axis_tag_string(axis.tag);
    if (tag.size() != 4) continue;
    out.push_back({std::move(tag), axis.min, axis.def, axis.max, axis.hidden});
  }
  return out;
}

bool WexoSkiaModel::masterCreateGuide(std::string_view orientation, double coord) {
  return guides_->createGuide(orientation, coord);
}
bool WexoSkiaModel::masterMoveGuideId(std::string_view id, double coord) { return guides_->moveGuide(id, coord); }
bool WexoSkiaModel::masterSetColorMode(std::string_view mode) { return guides_->setColorMode(mode); }
bool WexoSkiaModel::masterSetRulerOrigin(double x, double y) { return guides_->setRulerOrigin(x, y); }
std::pair<double, double> WexoSkiaModel::masterRulerOrigin() const {
  const VectorGuides::Point origin = guides_->rulerOrigin();
  return {origin.x, origin.y};
}

}  // namespace skiabridge
